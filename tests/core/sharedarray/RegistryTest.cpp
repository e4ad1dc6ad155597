/*
 * Exercises the string ids and the shared-object registry from two Lua states, main and fight, and
 * directly from several threads. Both stores are static and outlive a test: Clear in SetUp makes
 * object indexes start at 0 again, while string ids run on, so the tests use strings of their own
 * and compare differences between ids. Most checks run a snippet through Str and compare one text
 * into which several results are joined, so the expected strings have to be read piece by piece.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "core/registry/LuaStringSet.h"
#include "core/registry/ShareObjectTranslatorLua.h"
#include "core/sharedarray/SharedArrayBindings.h"
#include "platform/lua/Binder.h"
#include "support/LuaScripts.h"

using namespace Engine::Lua;

namespace {

// A host object that compares equal to another with the same value.
struct Token {
    // Scripts can write this field, which lets a change made in one state be looked for in the
    // other.
    int value = 0;
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both states get the same bindings and the same Token class, so an object registered from
        // one can be handed to scripts of the other.
        for (LuaEnv* e : {&main, &fight}) {
            Engine::Lua::Require(*e, &RegisterSharedArrayBindings);
            Class<Token>(*e, "Test.Token")
                .Constructor([](int v) { return std::make_shared<Token>(Token{v}); })
                .Field("value", &Token::value)
                .Meta("__eq", [](Token* a, Token* b) { return a->value == b->value; });
            LuaTest::DefineErr(*e);
        }
        ShareObjectTranslator::Clear();
    }

    static std::string Str(LuaEnv& e, const std::string& code) { return LuaTest::EvalBlock(e, code); }

    LuaEnv main, fight;
};

TEST_F(RegistryTest, StringIdsAreStableNeverReusedAndSharedByBothStates) {
    // Ids are process-wide; the strings here are unique to this test.
    std::string r = Str(main,
                        "local a = LuaStringSet.GetIndex('reg-a') local b = LuaStringSet.GetIndex('reg-b') "
                        "local a2 = LuaStringSet.GetIndex('reg-a') "
                        "return (b - a) .. ' ' .. (a2 - a) .. ' ' .. LuaStringSet.GetStr(a) .. ' ' .. a");
    // The last word of r is the id itself, which depends on the strings registered earlier in the
    // process. It is cut off here, leaving the distance from a to b, the distance of a repeated
    // lookup and the string read back.
    EXPECT_EQ(r.substr(0, r.rfind(' ')), "1 0 reg-a");
    int a = std::stoi(r.substr(r.rfind(' ') + 1));
    EXPECT_GE(a, 1);
    // The other state sees the same ids.
    EXPECT_EQ(Str(fight, "return LuaStringSet.GetIndex('reg-b') .. ' ' .. LuaStringSet.GetStr(" + std::to_string(a) + ")"),
              std::to_string(a + 1) + " reg-a");
    // Removal frees neither the id nor its number.
    EXPECT_EQ(Str(fight, "LuaStringSet.RemoveStr('reg-a') LuaStringSet.RemoveStr('never-there') "
                         "return tostring(LuaStringSet.GetStr(" + std::to_string(a) + ")) .. ' ' .. "
                         "(LuaStringSet.GetIndex('reg-a') - " + std::to_string(a) + ")"),
              "nil 2");
    // Ids that were not handed out, negative or far too large, give nil and raise no error.
    EXPECT_EQ(Str(main, "return tostring(LuaStringSet.GetStr(-1)) .. tostring(LuaStringSet.GetStr(1 << 30))"), "nilnil");
    // Byte-exact and case-sensitive keys.
    EXPECT_EQ(Str(main, "local x, y, z = LuaStringSet.GetIndex('reg\\0c'), LuaStringSet.GetIndex('reg'), "
                        "LuaStringSet.GetIndex('REG') "
                        "return tostring(x ~= y and y ~= z and x ~= z) .. ' ' .. #LuaStringSet.GetStr(x)"),
              "true 5");
}

TEST_F(RegistryTest, MissingStringsAreArgumentErrorsAndReleaseTheLock) {
    EXPECT_EQ(Str(main, "return Err(LuaStringSet.GetIndex, nil)"),
              "bad argument #1 to 'LuaStringSet.GetIndex' (string expected, got nil)");
    EXPECT_EQ(Str(main, "return Err(LuaStringSet.RemoveStr)"),
              "bad argument #1 to 'LuaStringSet.RemoveStr' (string expected, got no value)");
    EXPECT_EQ(Str(main, "return Err(LuaStringSet.GetStr, 'x')"),
              "bad argument #1 to 'LuaStringSet.GetStr' (integer expected, got string)");
    // This goes through the same table after three failed calls, so a lock that one of them had
    // left held would show up here.
    EXPECT_EQ(Str(main, "return LuaStringSet.GetStr(LuaStringSet.GetIndex('after-error'))"), "after-error");
}

TEST_F(RegistryTest, ConcurrentRegistrationGivesDenseUniqueIds) {
    constexpr int kThreads = 4, kEach = 500;
    // One inner vector per thread, sized before the threads start. Each thread appends to its own,
    // so the vectors need no lock.
    std::vector<std::vector<int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Every thread registers the same names: each name gets one id.
                ids[t].push_back(LuaStringSet::GetIndex("dense-" + std::to_string(i)));
                // Mixes lookups in with the registrations, so that reads run while other threads
                // may be adding strings.
                if (i % 7 == 0) LuaStringSet::GetStr(ids[t].back());
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(ids[t], ids[0]);
    std::set<int32_t> unique(ids[0].begin(), ids[0].end());
    ASSERT_EQ(unique.size(), static_cast<size_t>(kEach));
    // 500 different ids whose highest and lowest are 499 apart leave no gap. The first id is not
    // checked, because earlier tests may have used up some numbers.
    EXPECT_EQ(*unique.rbegin() - *unique.begin(), kEach - 1);
    for (int i = 0; i < kEach; i += 50) EXPECT_EQ(LuaStringSet::GetStr(ids[0][i]), "dense-" + std::to_string(i));
}

TEST_F(RegistryTest, ObjectIndexesFollowIdentity) {
    main.DoString("tr = ShareObjectTranslator.inst a = Test.Token(1) b = Test.Token(1)");
    EXPECT_EQ(Str(main, "return tostring(a == b)"), "true");  // equal, but two objects
    // Read the result as 0, 0, 1, 1, -1, nil, nil: adding a twice gives the same index, b gets the
    // next one, and a new token that compares equal to both is still unknown. Index 2 is the first
    // one not handed out.
    EXPECT_EQ(Str(main, "return tr:AddObject(a) .. tr:AddObject(a) .. tr:AddObject(b) .. tr:GetIndex(b) .. "
                        "tr:GetIndex(Test.Token(1)) .. tostring(tr:GetObject(-1)) .. tostring(tr:GetObject(2))"),
              "0011-1nilnil");
    // rawequal bypasses the __eq of Token, which would call a and b equal and hide a mix-up of the
    // two.
    EXPECT_EQ(Str(main, "return tostring(rawequal(tr:GetObject(0), a)) .. tostring(rawequal(tr:GetObject(1), b))"),
              "truetrue");
    // The fight state gets the very same objects, and their identity holds there too.
    EXPECT_EQ(Str(fight, "local tr = ShareObjectTranslator.inst local x = tr:GetObject(1) x.value = 42 "
                         "return tr:AddObject(x) .. ' ' .. tr:GetIndex(tr:GetObject(0)) .. ' ' .. "
                         "tostring(rawequal(x, tr:GetObject(1)))"),
              "1 0 true");
    EXPECT_EQ(Str(main, "return b.value .. ' ' .. a.value"), "42 1");
    // The registry object itself is shared.
    EXPECT_EQ(Str(main, "return tostring(rawequal(tr, ShareObjectTranslator.inst))"), "true");
}

TEST_F(RegistryTest, ClearStartsAFreshRegistryAndOldHoldersKeepTheOld) {
    main.DoString("old = ShareObjectTranslator.inst a = Test.Token(1) b = Test.Token(2) "
                  "old:AddObject(a) old:AddObject(b)");
    EXPECT_EQ(Str(fight, "ShareObjectTranslator.Clear() return ShareObjectTranslator.inst:AddObject(Test.Token(3))"), "0");
    // In order: a is unknown to the new registry, the new registry is not the old one, index 0
    // holds the token added by fight, and the old registry still finds b at index 1 with its value
    // 2.
    EXPECT_EQ(Str(main, "local tr = ShareObjectTranslator.inst "
                        "return tr:GetIndex(a) .. ' ' .. tostring(rawequal(tr, old)) .. ' ' .. tr:GetObject(0).value .. ' ' .. "
                        "old:GetIndex(b) .. ' ' .. old:GetObject(1).value"),
              "-1 false 3 1 2");
    // Registered objects stay alive until the registry goes.
    std::weak_ptr<Token> watched;
    {
        auto t = std::make_shared<Token>(Token{7});
        // A weak pointer watches without owning, so once the block ends the registry is what keeps
        // the token alive.
        watched = t;
        EXPECT_EQ(ShareObjectTranslator::inst()->AddObject(t), 1);
    }
    EXPECT_FALSE(watched.expired());
    ShareObjectTranslator::Clear();
    EXPECT_FALSE(watched.expired());  // both states still hold that registry
    // A state gives up its share of the registry only when the Lua value holding it is collected,
    // so both states need a full collection before the token can go.
    main.FullGc();
    fight.FullGc();
    EXPECT_TRUE(watched.expired());
}

TEST_F(RegistryTest, OnlyHostObjectsCanBeRegistered) {
    main.DoString("tr = ShareObjectTranslator.inst");
    EXPECT_EQ(Str(main, "return Err(tr.AddObject, tr, nil)"),
              "bad argument #2 to 'ShareObjectTranslator.AddObject' (host object expected, got nil)");
    EXPECT_EQ(Str(main, "return Err(tr.AddObject, tr, {})"),
              "bad argument #2 to 'ShareObjectTranslator.AddObject' (host object expected, got table)");
    EXPECT_EQ(Str(main, "return Err(tr.GetIndex, tr, 'text')"),
              "bad argument #2 to 'ShareObjectTranslator.GetIndex' (host object expected, got string)");
    // The refused calls used up no index, so the first accepted object still gets 0.
    EXPECT_EQ(Str(main, "return tr:AddObject(Test.Token(0))"), "0");
}

TEST_F(RegistryTest, BothThreadsMayUseTheRegistryAtOnce) {
    constexpr int kObjects = 2000;
    // This reference keeps one registry in use for the whole test. The clearer replaces the
    // current registry, and the indexes checked below belong to this one.
    auto reg = ShareObjectTranslator::inst();
    std::vector<std::shared_ptr<Token>> tokens;
    // The tokens are all made before a thread starts, and the vector is only read from then on.
    for (int i = 0; i < kObjects; ++i) tokens.push_back(std::make_shared<Token>(Token{i}));
    std::atomic<int> published{0};
    std::thread reader([&] {
        int seen = 0;
        while (seen < kObjects) {
            // Pairs with the release store made after AddObject: once n is seen, the objects below
            // n are registered and can be looked up.
            int n = published.load(std::memory_order_acquire);
            for (; seen < n; ++seen) {
                auto obj = reg->GetObject(seen);
                ASSERT_TRUE(obj.has_value());
                EXPECT_EQ(static_cast<Token*>(obj->ptr.get())->value, seen);
                EXPECT_EQ(reg->GetIndex(*obj), seen);
            }
            // Valid indexes end at kObjects - 1, so this one stays outside the range while the
            // main thread is still adding objects.
            reg->GetObject(kObjects);  // not yet handed out: nothing
        }
    });
    std::thread clearer([&] {
        for (int i = 0; i < 50; ++i) {
            ShareObjectTranslator::Clear();
            ShareObjectTranslator::inst()->AddObject(tokens[0]);
        }
    });
    for (int i = 0; i < kObjects; ++i) {
        EXPECT_EQ(reg->AddObject(tokens[i]), i);
        published.store(i + 1, std::memory_order_release);
    }
    reader.join();
    clearer.join();
    // The lookup is given an Object whose first member is null and still finds the index, so
    // identity rests on the object pointer.
    EXPECT_EQ(reg->GetIndex(ShareObjectTranslator::Object{nullptr, tokens[kObjects - 1]}), kObjects - 1);
}

}  // namespace
