// The UI-thread queue and the string messages from the Java side to named engine objects.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Loop.h"
#include "platform/engine/PlatformLog.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/UiThread.h"

namespace {

using namespace Engine;
using namespace Engine::Java;

// A component that accepts one method name and stores what it gets. It returns false for other
// names, which tells the sender's side that this receiver did not take the message. Several can
// sit on one object, each with its own name.
class Inbox : public Behaviour, public JavaMessageReceiver {
public:
    explicit Inbox(std::string accepts = "Hello") : _accepts(std::move(accepts)) {}
    bool ReceiveJavaMessage(const std::string& method, const std::string& text) override {
        if (method != _accepts) return false;
        got.push_back(method + ":" + text);
        // Once false it stays false, so a single delivery on a wrong thread is enough to fail the
        // check.
        onMain = onMain && PlatformLog::IsMainThread();
        return true;
    }
    std::vector<std::string> got;
    bool onMain = true;

private:
    std::string _accepts;
};

class UiThreadAndMessagesTest : public ::testing::Test {
protected:
    // Makes the thread that runs the test the main thread, which is what Inbox compares with on
    // delivery.
    void SetUp() override { PlatformLog::SetMainThread(); }
    void TearDown() override { UiThread::WaitUntilIdle(); }
    LogCapture log;
};

TEST_F(UiThreadAndMessagesTest, UiThreadRunsRunnablesInOrderOnOneOtherThread) {
    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 50; ++i) {
        // The index is copied, as the loop variable changes while runnables are still waiting. The
        // vectors are used by reference and may be read only after the wait.
        UiThread::Post([&, i] {
            std::lock_guard lock(m);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    }
    UiThread::WaitUntilIdle();
    EXPECT_EQ(UiThread::Pending(), 0u);
    // Fatal, because the loops below index up to 49 and read the first thread id.
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    for (auto& t : threads) {
        EXPECT_EQ(t, threads[0]);
        EXPECT_NE(t, std::this_thread::get_id());
    }
    EXPECT_FALSE(UiThread::IsCurrent());
    // An empty runnable is refused when it is posted, not when its turn comes.
    EXPECT_THROW(UiThread::Post({}), std::invalid_argument);
}

TEST_F(UiThreadAndMessagesTest, AFailingRunnableIsLoggedAndTheQueueGoesOn) {
    std::atomic<bool> waitFailed{false};
    std::atomic<bool> after{false};
    UiThread::Post([] { throw std::runtime_error("boom on ui"); });
    // The exception is caught inside the runnable, so this one does not count as failed. That
    // leaves the first as the single failure expected below.
    UiThread::Post([&] {
        try {
            UiThread::WaitUntilIdle();
        } catch (const std::logic_error&) {
            waitFailed = true;
        }
    });
    UiThread::Post([&] { after = true; });
    // The failing runnable must not stop the thread, or the last one would not run.
    UiThread::WaitUntilIdle();
    EXPECT_TRUE(after);
    EXPECT_TRUE(waitFailed);  // waiting on the UI thread itself would never end
    EXPECT_EQ(UiThread::Failures(), 1u);
    EXPECT_TRUE(log.Contains(LogKind::Exception, "boom on ui"));
}

TEST_F(UiThreadAndMessagesTest, MessagesAreDeliveredInTheNextFrameOnTheMainThread) {
    auto go = SceneObject::New("Main");
    auto inbox = go->AddComponent<Inbox>();
    // Sits on the same object but accepts another name, so it shows that a message is not stored
    // by every receiver there.
    auto other = go->AddComponent<Inbox>("Other");

    JavaBridge::SendToObject("Main", "Hello", "first");
    // The join ends this send before the next one is posted, which makes the order of the three
    // messages certain.
    std::thread([] { JavaBridge::SendToObject("Main", "Hello", "from another thread"); }).join();
    UiThread::Post([] { JavaBridge::SendToObject("Main", "Hello", "from the ui thread"); });
    UiThread::WaitUntilIdle();
    EXPECT_TRUE(inbox->got.empty());  // never synchronously

    // Delivery happens here, in the order of sending, whichever thread a message came from.
    Loop::RunFrame(0.016f);
    EXPECT_EQ(inbox->got, (std::vector<std::string>{"Hello:first", "Hello:from another thread",
                                                    "Hello:from the ui thread"}));
    EXPECT_TRUE(inbox->onMain);
    EXPECT_TRUE(other->got.empty());
    // Sent messages are recorded apart from delivery and remain listed after the frame.
    EXPECT_EQ(JavaBridge::SentMessages().size(), 3u);
    EXPECT_EQ(JavaBridge::SentMessages()[0], (JavaMessage{"Main", "Hello", "first"}));
}

TEST_F(UiThreadAndMessagesTest, UndeliverableMessagesAreDroppedWithAWarning) {
    auto go = SceneObject::New("Main");
    auto inbox = go->AddComponent<Inbox>();
    // Two different ways to fail: no object has the name, or the object exists but none of its
    // receivers takes the method. Each has its own warning.
    JavaBridge::SendToObject("Nobody", "Hello", "x");
    JavaBridge::SendToObject("Main", "Unknown", "x");
    Loop::RunFrame(0.016f);
    EXPECT_TRUE(inbox->got.empty());
    EXPECT_TRUE(log.Contains(LogKind::Warning, "no object named \"Nobody\""));
    EXPECT_TRUE(log.Contains(LogKind::Warning, "\"Unknown\" has no receiver on \"Main\""));

    // Inactive objects are not found; a message of an ended session is not delivered.
    go->SetActive(false);
    JavaBridge::SendToObject("Main", "Hello", "while inactive");
    // The name is looked up during this frame, while the object is inactive, and the message is
    // dropped. Activating the object afterwards does not bring it back.
    Loop::RunFrame(0.016f);
    go->SetActive(true);
    JavaBridge::SendToObject("Main", "Hello", "old session");
    // The reset falls between sending and the frame, so the waiting message belongs to an ended
    // session although its receiver is active again.
    JavaBridge::ResetForTests();
    Loop::RunFrame(0.016f);
    EXPECT_TRUE(inbox->got.empty());
}

}  // namespace
