#include "platform/engine/Event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Engine::Event;

// Raises through a run see every change of the list made since the last raise, also by a
// handler during a raise, as plain raises do.
TEST(EventRun, RaisesThroughARunSeeEveryChangeOfTheList) {
    Event<int> event;
    Event<int>::Run run;
    std::vector<std::string> calls;
    int first = event.Add([&](int v) { calls.push_back("first " + std::to_string(v)); });
    event.Invoke(run, 1);
    int second = 0;
    second = event.Add([&](int v) {
        calls.push_back("second " + std::to_string(v));
        if (v == 3) event.Remove(first);  // during a raise: from the next raise on
    });
    event.Invoke(run, 2);
    event.Invoke(run, 3);
    event.Invoke(run, 4);
    event.Remove(second);
    event.Invoke(run, 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "second 2", "first 3", "second 3", "second 4"}));
    run.Reset();
    event.Invoke(run, 6);  // a reset run takes the list again
    EXPECT_EQ(calls.size(), 6u);
}

// A handler that removes itself, and the last owner of what it captured, from inside a raise of
// a run, while an inner raise of the same run takes the changed list: the running handler stays
// alive until the outermost raise ends, and nothing is kept after Reset.
TEST(EventRun, AHandlerRemovedDuringItsRaiseLivesUntilTheRaiseEnds) {
    Event<int> event;
    Event<int>::Run run;
    auto owned = std::make_shared<std::string>("alive");
    std::weak_ptr<std::string> watch = owned;
    std::string seen;
    int id = 0;
    id = event.Add([&, captured = owned](int depth) {
        if (depth > 0) return;
        event.Remove(id);  // the list drops this handler and `captured` with it
        event.Add([](int) {});
        event.Invoke(run, 1);  // takes the new list while this raise still walks the old one
        seen = *captured;      // still alive
    });
    owned.reset();
    event.Invoke(run, 0);
    EXPECT_EQ(seen, "alive");
    EXPECT_TRUE(watch.expired());  // released when the outermost raise ended

    // Reset lets go of the handlers the run took.
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> heldWatch = held;
    int heldId = event.Add([h = std::move(held)](int) {});
    event.Invoke(run, 2);
    event.Remove(heldId);
    EXPECT_FALSE(heldWatch.expired());  // the run still holds its list
    run.Reset();
    EXPECT_TRUE(heldWatch.expired());
}

}  // namespace
