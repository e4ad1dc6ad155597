/*
 * Checks that a commit moves a channel's pending values from its send ring to its receive ring in
 * order, and that the set publishes a write position for each direction. A ring keeps its read
 * position in slot 1 and its write position in slot 2; each names the last slot used, and data
 * wraps from the capacity back to just behind the head. Most cases drive real Lua tables through
 * scripts, keep state in Lua globals between calls and compare text. VectorView puts the same
 * channel over a plain vector, which then serves as the reference for random rings.
 */
#include <random>
#include <vector>

#include "ChannelFixture.h"
#include "core/sharedarray/LuaArrAccessExtension.h"

namespace {

class FightCSDataTest : public LuaTest::Scripts<> {
protected:
    void SetUp() override { PrepareChannelState(env); }
    std::string Lua(const std::string& code) { return EvalBlock(code); }
};

// An empty ring stands at position 2, the end of the head, and a new set publishes the same
// number. Reading a channel twice must yield the identical Lua object, and two channels must yield
// different ones.
TEST_F(FightCSDataTest, ANewSetHasFourEmptyChannelsAndPublishesTwo) {
    EXPECT_EQ(Lua("s = FightCSDataSet() "
                  "return s:GetMainThreadWritePos() .. ' ' .. s:GetFightThreadWritePos() .. ' ' .. "
                  "tostring(s.inputData.send) .. ' ' .. tostring(s.worldData.receive) .. ' ' .. "
                  "tostring(rawequal(s.eventData, s.eventData)) .. ' ' .. tostring(rawequal(s.eventData, s.transformData))"),
              "2 2 nil nil true false");
    // Commits over empty channels do nothing and publish nothing.
    EXPECT_EQ(Lua("s:CommitToMainThread() s:CommitToFightThread() "
                  "return s:GetMainThreadWritePos() .. ' ' .. s:GetFightThreadWritePos()"),
              "2 2");
    // The channels are the scripts' to replace.
    EXPECT_EQ(Lua("local c = FightCSData() s.worldData = c return tostring(rawequal(s.worldData, c))"), "true");
}

// Two world values move the position from 2 to 4, the number published; 1 << 40 would not survive
// a 32-bit copy. The later input commit publishes 3 for its own direction and leaves main's 4
// alone.
TEST_F(FightCSDataTest, CommitMovesEverythingInOrderAndPublishesTheWorldPosition) {
    env.DoString(R"(
        s = FightCSDataSet()
        for _, name in ipairs({"worldData", "eventData", "transformData"}) do
            s[name].send = Ring(12)
            s[name].receive = Ring(12)
        end
        s.worldData.send:WriteLong(1 << 40) s.worldData.send:WriteInt(-7)
        s.eventData.send:WriteInt(5)
        s.transformData.send:SetDouble(3, 0.25) s.transformData.send:MoveWritePosition(1)
    )");
    EXPECT_EQ(Lua("s:CommitToMainThread() return s:GetMainThreadWritePos()"), "4");
    EXPECT_EQ(Lua("return s.worldData.send:HowManyCanRead() .. ' ' .. s.worldData.send:GetReadPosition()"), "0 4");
    EXPECT_EQ(Lua("return Drain(s.worldData.receive, s:GetMainThreadWritePos())"), "1099511627776,-7");
    EXPECT_EQ(Lua("return Drain(s.eventData.receive)"), "5");
    // Slots move as stored: a float stays a float.
    EXPECT_EQ(Lua("local r = s.transformData.receive return tables[r][3] .. ' ' .. math.type(tables[r][3])"),
              "0.25 float");
    // An empty commit publishes the unchanged position.
    EXPECT_EQ(Lua("s:CommitToMainThread() return s:GetMainThreadWritePos()"), "4");
    // The other direction.
    EXPECT_EQ(Lua("s.inputData.send = Ring(6) s.inputData.receive = Ring(6) s.inputData.send:WriteInt(9) "
                  "s:CommitToFightThread() return s:GetFightThreadWritePos() .. ' ' .. s:GetMainThreadWritePos() .. "
                  "' ' .. Drain(s.inputData.receive, s:GetFightThreadWritePos())"),
              "3 4 9");
}

TEST_F(FightCSDataTest, CommitsWrapAcrossTheEndOfTheReceiveRing) {
    env.DoString(R"(
        c = FightCSData() c.send = Ring(20) c.receive = Ring(8)
        local rt = tables[c.receive] rt[1], rt[2] = 6, 6
    )");
    // With both positions at 6, the five values fill slots 7 and 8, then go on at 3, 4 and 5
    // behind the head, which leaves the write position at 5.
    EXPECT_EQ(Lua("for i = 1, 5 do c.send:WriteLong(i * 11) end c:CommitData() "
                  "local rt = tables[c.receive] return rt[2] .. ' ' .. rt[7] .. rt[8] .. rt[3] .. rt[4] .. rt[5]"),
              "5 1122334455");
    EXPECT_EQ(Lua("return Drain(c.receive)"), "11,22,33,44,55");
}

TEST_F(FightCSDataTest, SameViewOrMissingRingCommitsNothing) {
    env.DoString("s = FightCSDataSet() v = Ring(8) v:WriteInt(1) v:WriteInt(2)");
    struct Case {
        const char* setup;
        const char* mainPos;
    };
    Case cases[] = {
        {"s.worldData.send = v s.worldData.receive = v", "4"},      // receive is set: its position is published
        {"s.worldData.send = v s.worldData.receive = nil", "2"},    // nothing new published
        {"s.worldData.send = nil s.worldData.receive = Ring(8)", "2"},
        {"s.worldData = nil", "2"},
    };
    // The set is new for each case but v is not, so its two unread values must survive all four
    // commits. In the first case v stands at 2 + 2 = 4, hence the published 4.
    for (const auto& c : cases) {
        env.DoString("s = FightCSDataSet()");
        env.DoString(c.setup);
        EXPECT_EQ(Lua("s:CommitToMainThread() return s:GetMainThreadWritePos() .. ' ' .. v:HowManyCanRead()"),
                  std::string(c.mainPos) + " 2")
            << c.setup;
    }
}

// A ring of 7 has five data slots and keeps one free, so it takes 4 of the 9 values. The world
// channel fails first, so the event stays in its send ring and the published position stays 2.
TEST_F(FightCSDataTest, AFullReceiveRingCopiesWhatFitsThenFailsAndKeepsTheRest) {
    env.DoString(R"(
        s = FightCSDataSet()
        for _, name in ipairs({"worldData", "eventData", "transformData"}) do
            s[name].send = Ring(16)
            s[name].receive = Ring(16)
        end
        s.worldData.receive = Ring(7)   -- room for 4
        for i = 1, 9 do s.worldData.send:WriteInt(i) end
        s.eventData.send:WriteInt(100)
    )");
    EXPECT_EQ(Lua("return Err(s.CommitToMainThread, s)"), "LuaArrAccessExtension Write length large than space");
    // Four copied, five left in send, the published position unchanged, later channels untouched.
    EXPECT_EQ(Lua("return s.worldData.receive:HowManyCanRead() .. ' ' .. s.worldData.send:HowManyCanRead() .. ' ' .. "
                  "s:GetMainThreadWritePos() .. ' ' .. s.eventData.send:HowManyCanRead() .. ' ' .. "
                  "s.eventData.receive:HowManyCanRead()"),
              "4 5 2 1 0");
    // The consumer reads what it can see; the next commits deliver the rest in order.
    EXPECT_EQ(Lua("return Drain(s.worldData.receive)"), "1,2,3,4");
    EXPECT_EQ(Lua("return Err(s.CommitToMainThread, s)"), "LuaArrAccessExtension Write length large than space");
    EXPECT_EQ(Lua("return Drain(s.worldData.receive) .. ' ' .. s.worldData.send:HowManyCanRead()"), "5,6,7,8 1");
    // 9 and 10 fit now, so the commit gets as far as the events and publishes. Eight values had
    // taken the write position from 2 to 6 and, wrapping, to 5; two more make 7.
    EXPECT_EQ(Lua("s.worldData.send:WriteInt(10) s:CommitToMainThread() "
                  "return Drain(s.worldData.receive, s:GetMainThreadWritePos()) .. ' ' .. Drain(s.eventData.receive) .. "
                  "' ' .. s:GetMainThreadWritePos()"),
              "9,10 100 7");
}

// A view over a plain host array (1-based, integers only), to drive the slot-by-slot path.
class VectorView : public LuaArrAccess {
public:
    // Equal positions make the ring empty. The capacity must be at least 2 for these writes.
    explicit VectorView(int capacity) : slots(capacity, 0) { slots[0] = slots[1] = 2; }
    std::vector<int64_t> slots;
    bool IsValid() const override { return true; }
    int32_t GetArrayCapacity() const override { return static_cast<int32_t>(slots.size()); }
    int32_t GetInt(int32_t i) const override { return static_cast<int32_t>(At(i)); }
    void SetInt(int32_t i, int32_t v) override { At(i) = v; }
    int64_t GetLong(int32_t i) const override { return At(i); }
    void SetLong(int32_t i, int64_t v) override { At(i) = v; }

private:
    // Slots are 1-based, and at() throws std::out_of_range for a bad one: slot 0 becomes a huge
    // unsigned index. The cast lets const getters and setters share this function, so the view
    // itself must not be a const object.
    int64_t& At(int32_t i) const { return const_cast<int64_t&>(slots.at(static_cast<size_t>(i - 1))); }
};

TEST(FightCSDataSlots, OtherViewsCommitSlotBySlotWithTheSameFailureRules) {
    FightCSData c;
    auto send = std::make_shared<VectorView>(12);
    auto receive = std::make_shared<VectorView>(6);  // room for 3
    c.send = send;
    c.receive = receive;
    // These are 1 << 31 to 1 << 35, all too large for an int32_t, so a narrowing copy would show.
    for (int i = 1; i <= 5; ++i) LuaArrAccessExtension::WriteLong(*send, int64_t{1} << (30 + i));
    try {
        c.CommitData();
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "LuaArrAccessExtension Write length large than space");
    }
    EXPECT_EQ(LuaArrAccessExtension::HowManyCanRead(*receive), 3);
    EXPECT_EQ(LuaArrAccessExtension::HowManyCanRead(*send), 2);
    std::vector<int64_t> got;
    while (LuaArrAccessExtension::HowManyCanRead(*receive) > 0) got.push_back(LuaArrAccessExtension::ReadLong(*receive));
    c.CommitData();
    while (LuaArrAccessExtension::HowManyCanRead(*receive) > 0) got.push_back(LuaArrAccessExtension::ReadLong(*receive));
    ASSERT_EQ(got.size(), 5u);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(got[static_cast<size_t>(i - 1)], int64_t{1} << (30 + i));
    // A missing ring or one view on both sides: nothing.
    LuaArrAccessExtension::WriteLong(*send, 1);
    // One value is pending in send and must still be there after both commits.
    c.receive = nullptr;
    c.CommitData();
    c.receive = c.send;
    c.CommitData();
    EXPECT_EQ(LuaArrAccessExtension::HowManyCanRead(*send), 1);
}


// Lua 5.3 rings commit in blocks; the slot-by-slot definition (VectorView) is the reference.
// Random capacities, positions anywhere from the head to the capacity on both rings (wrapped,
// empty, full, fuller than a ring may be) and two head sizes: the same slots move, the same
// positions result, and a receive ring without room fails alike.
TEST_F(FightCSDataTest, BlockCommitsMatchTheSlotBySlotDefinition) {
    // The fixed seed repeats the same rounds on every run, and the plain modulo keeps them the
    // same across standard libraries, whose distributions may differ.
    std::mt19937 gen(11);
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(gen() % static_cast<unsigned>(hi - lo + 1)); };
    for (int round = 0; round < 500; ++round) {
        const int head = round % 4 == 3 ? 3 : 2;
        LuaArrAccessExtension::HeadSize = head;
        auto r = env.DoString("local c = FightCSData() c.send = Ring(" + std::to_string(pick(head + 1, 24)) +
                              ") c.receive = Ring(" + std::to_string(pick(head + 1, 24)) + ") return c");
        std::shared_ptr<FightCSData> lua;
        {
            Engine::Lua::StateLock lock(env.core().get());
            r[0].Push(env.L());
            lua = Engine::Lua::Stack<std::shared_ptr<FightCSData>>::Get(env.L(), -1);
            lua_pop(env.L(), 1);
        }
        // The constructor may round an array part up: the tables' own capacities count.
        const int cs = lua->send->GetArrayCapacity(), cr = lua->receive->GetArrayCapacity();
        FightCSData model;
        model.send = std::make_shared<VectorView>(cs);
        model.receive = std::make_shared<VectorView>(cr);
        auto fill = [&](LuaArrAccess& a, LuaArrAccess& b, int capacity, int base) {
            for (int i = 1; i <= capacity; ++i) {
                // Slots 1 and 2 get random positions from the head to the capacity. The other
                // slots get distinct tags, from 103 up in send and from 203 up in receive, shifted
                // past 32 bits, so a value copied to the wrong slot or cut short shows.
                int64_t x = i <= 2 ? pick(head, capacity) : int64_t{base + i} << 33;
                a.SetLong(i, x);
                b.SetLong(i, x);
            }
        };
        fill(*lua->send, *model.send, cs, 100);
        fill(*lua->receive, *model.receive, cr, 200);
        // Turns the outcome into text, so that success and failure messages can be compared
        // between the two channels; other exceptions pass through and fail the test.
        auto commit = [](FightCSData& c) {
            try {
                c.CommitData();
                return std::string("ok");
            } catch (const std::out_of_range& e) {
                return std::string(e.what());
            }
        };
        std::string before = "head " + std::to_string(head) + " send " + std::to_string(cs) + " " +
                             std::to_string(lua->send->GetInt(1)) + " " + std::to_string(lua->send->GetInt(2)) +
                             " receive " + std::to_string(cr) + " " + std::to_string(lua->receive->GetInt(1)) + " " +
                             std::to_string(lua->receive->GetInt(2));
        ASSERT_EQ(commit(*lua), commit(model)) << "round " << round << " " << before;
        // The comparison includes slots 1 and 2, so the positions must match along with the data,
        // also after a failed commit that moved only part.
        for (auto [a, b, capacity] : {std::tuple{lua->send, model.send, cs}, std::tuple{lua->receive, model.receive, cr}})
            for (int i = 1; i <= capacity; ++i) ASSERT_EQ(a->GetLong(i), b->GetLong(i)) << before << " slot " << i;
    }
    // HeadSize is shared by all views, and the other tests here count on 2.
    LuaArrAccessExtension::HeadSize = 2;
}

// Positions outside the data area go slot by slot, as before: the index error, nothing moved.
TEST_F(FightCSDataTest, APositionOutsideTheRingIsAnIndexErrorAndMovesNothing) {
    // A read position of -5 makes slot -4 the next to read, outside this ring's 1 to 8. The write
    // position is 4 after two values, so the readable count becomes 4 - (-5) = 9.
    EXPECT_EQ(Lua("c = FightCSData() c.send = Ring(8) c.receive = Ring(8) c.send:WriteInt(1) c.send:WriteInt(2) "
                  "tables[c.send][1] = -5 return Err(c.CommitData, c)"),
              "index error -4 8");
    EXPECT_EQ(Lua("return c.send:HowManyCanRead() .. ' ' .. c.receive:HowManyCanRead() .. ' ' .. tables[c.receive][3]"),
              "9 0 0");
}

}  // namespace
