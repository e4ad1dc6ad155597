// One channel set between two threads, each with its own Lua state entered under that state's
// lock: a fight-side writer and a main-side reader, with sequence numbers both ways.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "ChannelFixture.h"

using namespace Engine::Lua;

namespace {

// Turns a global Lua function into a C++ callable. The lock covers the lookup and conversion, and
// the pop leaves the stack as it was; the threads later call the result without taking a lock
// themselves.
std::function<bool()> StepFunction(LuaEnv& env, const char* name) {
    StateLock lock(env.core().get());
    lua_getglobal(env.L(), name);
    auto fn = Stack<std::function<bool()>>::Get(env.L(), -1);
    lua_pop(env.L(), 1);
    return fn;
}

// Input runs from main to fight, the other three channels from fight to main. The receive rings
// are small (a ring of 9 holds 6 values, since two slots are positions and one stays free), so
// 20000 frames and 30000 inputs wrap them many times. A lost, repeated or swapped value breaks a
// sequence and raises a Lua error.
TEST(ChannelStress, TwoThreadsDeliverEverythingInOrder) {
    LuaEnv mainEnv, fightEnv;
    PrepareChannelState(mainEnv);
    PrepareChannelState(fightEnv);

    // Each side pins the rings it owns; the set is created by the main scripts and handed over.
    mainEnv.DoString(R"(
        set = FightCSDataSet()
        set.inputData.send = Ring(40)
        set.worldData.receive = Ring(11)
        set.eventData.receive = Ring(29)
        set.transformData.receive = Ring(9)
        FRAMES, EVENTS, INPUTS = 20000, 3, 30000
    )");
    {
        auto r = mainEnv.DoString("return set");
        std::shared_ptr<FightCSDataSet> set;
        {
            // The inner scope releases the main state's lock before the fight state's is taken, so
            // this thread does not hold both here.
            StateLock lock(mainEnv.core().get());
            r[0].Push(mainEnv.L());
            set = Stack<std::shared_ptr<FightCSDataSet>>::Get(mainEnv.L(), -1);
            lua_pop(mainEnv.L(), 1);
        }
        StateLock lock(fightEnv.core().get());
        // Both scripts get the same C++ set through the shared pointer, which lets each side see
        // the other's rings.
        Stack<std::shared_ptr<FightCSDataSet>>::Push(fightEnv.L(), set);
        lua_setglobal(fightEnv.L(), "set");
    }
    // A commit moves everything in send and throws when receive is full, so the burst is limited
    // to the free space in receive minus what send still holds. Only this side fills those rings
    // and the main thread only empties them, so an outdated count errs on the small side. Events
    // count in threes: 26 free slots allow 8 frames.
    fightEnv.DoString(R"(
        set.inputData.receive = Ring(13)
        set.worldData.send = Ring(37)
        set.eventData.send = Ring(90)
        set.transformData.send = Ring(37)
        FRAMES, EVENTS, INPUTS = 20000, 3, 30000
        frames, nextInput, seed = 0, 1, 7

        -- Reads input up to the published position; writes a burst of frames (a world value and
        -- its events) that the receive rings have room for; commits.
        function FightStep()
            local r = set.inputData.receive
            local upTo = set:GetFightThreadWritePos()
            while r:GetReadPosition() ~= upTo do
                local x = r:ReadLong()
                if x ~= nextInput then error("input " .. x .. ", expected " .. nextInput) end
                nextInput = nextInput + 1
            end
            local world, events, transforms = set.worldData, set.eventData, set.transformData
            seed = (seed * 1103515245 + 12345) % 2147483648
            local burst = seed % 6
            local room = math.min(world.receive:HowManyCanWrite() - world.send:HowManyCanRead(),
                                  (events.receive:HowManyCanWrite() - events.send:HowManyCanRead()) // EVENTS,
                                  transforms.receive:HowManyCanWrite() - transforms.send:HowManyCanRead(),
                                  world.send:HowManyCanWrite(), events.send:HowManyCanWrite() // EVENTS,
                                  transforms.send:HowManyCanWrite(), FRAMES - frames)
            for _ = 1, math.min(burst, room) do
                frames = frames + 1
                world.send:WriteLong(frames)
                for j = 1, EVENTS do events.send:WriteLong(frames * 1000 + j) end
                transforms.send:WriteLong(-frames)
            end
            set:CommitToMainThread()
            return frames == FRAMES and nextInput > INPUTS
        end
    )");
    // A published world position promises that the three events of each frame up to it have
    // arrived, so a short event ring is an error and not a reason to wait. The step reports done
    // only once its send ring is empty, as main commits nothing after that.
    mainEnv.DoString(R"(
        seen, sent, transformsSeen = 0, 0, 0
        -- Reads world frames up to the published position, with all their events; reads the
        -- transform channel as far as its own write position goes; sends input.
        function MainStep()
            local transforms = set.transformData.receive
            while transforms:HowManyCanRead() > 0 do
                local x = transforms:ReadLong()
                if x ~= -(transformsSeen + 1) then error("transform " .. x .. " after " .. transformsSeen) end
                transformsSeen = transformsSeen + 1
            end
            local world, events = set.worldData.receive, set.eventData.receive
            local upTo = set:GetMainThreadWritePos()
            while world:GetReadPosition() ~= upTo do
                local f = world:ReadLong()
                if f ~= seen + 1 then error("frame " .. f .. " after " .. seen) end
                seen = f
                if events:HowManyCanRead() < EVENTS then error("events of frame " .. f .. " incomplete") end
                for j = 1, EVENTS do
                    local x = events:ReadLong()
                    if x ~= f * 1000 + j then error("event " .. x .. " in frame " .. f) end
                end
            end
            local input = set.inputData
            local n = math.min(input.send:HowManyCanWrite(), input.receive:HowManyCanWrite() - input.send:HowManyCanRead())
            for _ = 1, math.min(n, INPUTS - sent) do
                sent = sent + 1
                input.send:WriteLong(sent)
            end
            set:CommitToFightThread()
            return seen == FRAMES and transformsSeen == FRAMES and sent == INPUTS and input.send:HowManyCanRead() == 0
        end
    )");

    auto fightStep = StepFunction(fightEnv, "FightStep");
    auto mainStep = StepFunction(mainEnv, "MainStep");
    std::atomic<bool> fightDone{false}, stop{false};
    std::string fightError, mainError;
    // An exception that leaves a thread function ends the program, so errors are kept as text.
    // fightError is a plain string and is read only after the join.
    std::thread fight([&] {
        try {
            while (!stop.load() && !fightStep()) {
            }
            fightDone = true;
        } catch (const std::exception& e) {
            fightError = e.what();
            stop = true;
        }
    });
    // A guard against a hang, not a measure of speed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    bool mainDone = false;
    try {
        while (!stop.load() && !(mainDone && fightDone.load())) {
            // Once main is done, all frames have been seen and all input committed, so the fight
            // side needs no more main steps and this thread only waits.
            if (!mainDone) mainDone = mainStep();
            else std::this_thread::yield();
            if (std::chrono::steady_clock::now() > deadline) {
                mainError = "timed out";
                break;
            }
        }
    } catch (const std::exception& e) {
        mainError = e.what();
    }
    // After a timeout or a main-side error the fight loop could run on, and the join would then
    // not return without this.
    stop = true;
    fight.join();
    EXPECT_EQ(fightError, "");
    EXPECT_EQ(mainError, "");
    EXPECT_TRUE(mainDone);
    EXPECT_TRUE(fightDone.load());
    EXPECT_EQ(LuaTest::EvalBlock(mainEnv, "return seen .. ' ' .. transformsSeen .. ' ' .. sent"), "20000 20000 30000");
    // nextInput is the next value expected, one past the last one read.
    EXPECT_EQ(LuaTest::EvalBlock(fightEnv, "return frames .. ' ' .. (nextInput - 1)"), "20000 30000");
}

}  // namespace
