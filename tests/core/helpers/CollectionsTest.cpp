/*
 * Runs the collection, array and callback helpers on small vectors, maps and sets and compares the
 * results with literal values. There is no fixture: each test builds its own data, so the tests
 * share nothing and can run in any order. Several inputs come as a pointer that may be null or as
 * an empty std::function, since the helpers have to answer for those too. Shuffling is random, so
 * its test checks properties over many rounds in place of one fixed result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/helpers/ArrayExtensions.h"
#include "core/helpers/ClassExtention.h"
#include "core/helpers/FuncOrActionOrEventExtension.h"
#include "core/helpers/IEnumerableExtension.h"
#include "core/helpers/JorvaneToolExtensions.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using IE = IEnumerableExtension;
using JT = JorvaneToolExtensions;

namespace {

// The parameters of the action pick the form, and the two directions differ: forward passes
// (index, element), reverse passes (element, index). With an int vector both orders compile, so
// only the recorded texts tell them apart: "0:3" is element 3 at index 0, and "r3@0" is the same
// element seen from the back.
TEST(IEnumerableExtensionTest, ForEachFormsWalkInOrder) {
    std::vector<int> v{3, 1, 2};
    std::vector<std::string> seen;
    // The addresses are compared because a returned copy would also be equal by value.
    auto& same = IE::ForEach(v, [&](int x) { seen.push_back(std::to_string(x)); });
    EXPECT_EQ(&same, &v);
    IE::ForEach(v, [&](int i, int x) { seen.push_back(std::to_string(i) + ":" + std::to_string(x)); });
    IE::ForEachReverse(v, [&](int x) { seen.push_back("r" + std::to_string(x)); });
    IE::ForEachReverse(v, [&](int x, int i) { seen.push_back("r" + std::to_string(x) + "@" + std::to_string(i)); });
    EXPECT_THAT(seen, ElementsAre("3", "1", "2", "0:3", "1:1", "2:2", "r2", "r1", "r3", "r2@2", "r1@1", "r3@0"));

    // Elements reach the action by reference; a dictionary gives its pairs in its own order.
    IE::ForEach(v, [](int& x) { x *= 10; });
    EXPECT_THAT(v, ElementsAre(30, 10, 20));
    // A std::map walks by key, so "a1" comes first although "b" was inserted first.
    std::map<std::string, int> m{{"b", 2}, {"a", 1}};
    std::string pairs;
    IE::ForEach(m, [&](const std::string& k, int value) { pairs += k + std::to_string(value); });
    EXPECT_EQ(pairs, "a1b2");

    // An absent action is an argument error, whatever the collection holds.
    std::function<void(int)> none;
    // Calling an empty std::function throws std::bad_function_call. Getting std::invalid_argument,
    // even for a collection with nothing to walk, shows that the action is checked before the
    // first element.
    std::vector<int> empty;
    EXPECT_THROW(IE::ForEach(v, none), std::invalid_argument);
    EXPECT_THROW(IE::ForEach(empty, none), std::invalid_argument);
    EXPECT_THROW(IE::ForEachReverse(v, none), std::invalid_argument);
}

TEST(IEnumerableExtensionTest, AddRangeOverridesOnlyWhenAsked) {
    std::map<std::string, int> d{{"a", 1}, {"b", 2}};
    // Without the override flag "b" keeps its 2 and just the new key "c" goes in; the second call
    // passes true and turns "b" into 20.
    IE::AddRange(d, {{"b", 20}, {"c", 30}}, false);
    EXPECT_EQ(d, (std::map<std::string, int>{{"a", 1}, {"b", 2}, {"c", 30}}));
    IE::AddRange(d, {{"b", 20}}, true);
    EXPECT_EQ(d.at("b"), 20);
}

TEST(IEnumerableExtensionTest, MergeIsTheUnionAndRefusesConflicts) {
    using M = std::map<std::string, int>;
    M a{{"x", 1}, {"y", 2}}, b{{"y", 2}, {"z", 3}}, c{{"w", 0}};
    EXPECT_EQ(IE::Merge(a), a);
    // "y" stands in both a and b, but with the same value 2, so it is no conflict and appears
    // once.
    EXPECT_EQ(IE::Merge(a, b, c), (M{{"w", 0}, {"x", 1}, {"y", 2}, {"z", 3}}));
    EXPECT_EQ(a.size(), 2u);  // the inputs stay as they were
    try {
        // "x" is 1 in a and 5 in the last map. The try block is there because the message, which
        // names the key, is compared as well.
        IE::Merge(a, c, M{{"x", 5}});
        FAIL() << "a key with two values must be refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Merge: the key 'x' has two different values");
    }
}

TEST(JorvaneToolExtensionsTest, TakingFirstAndLast) {
    const std::vector<int> v{1, 2, 3, 4};
    struct Case {
        int n;
        std::vector<int> first, last;
    };
    // The counts cover a part, more than the size (all four elements), zero and a negative number
    // (nothing), and exactly the size. JLast keeps the original order: the last two of 1 2 3 4 are
    // 3 4, not 4 3.
    for (const auto& c : {Case{2, {1, 2}, {3, 4}}, Case{9, {1, 2, 3, 4}, {1, 2, 3, 4}}, Case{0, {}, {}},
                          Case{-1, {}, {}}, Case{4, {1, 2, 3, 4}, {1, 2, 3, 4}}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(JT::JFirst(v, c.n), c.first);
        EXPECT_EQ(JT::JLast(v, c.n), c.last);
    }
    // The pointer forms treat null as an empty collection; a pointer to a real vector behaves like
    // the vector itself.
    const std::vector<int>* absent = nullptr;
    EXPECT_THAT(JT::JFirst(absent, 2), IsEmpty());
    EXPECT_THAT(JT::JLast(absent, 2), IsEmpty());
    EXPECT_THAT(JT::JLast(&v, 1), ElementsAre(4));
}

TEST(JorvaneToolExtensionsTest, FilterUnionAndDefaults) {
    const std::vector<int> v{5, 8, 3, 8};
    EXPECT_THAT(JT::JFilter(v, [](int x) { return x > 4; }), ElementsAre(5, 8, 8));
    const std::map<std::string, int> m{{"a", 1}, {"b", 2}, {"c", 3}};
    auto odd = JT::JFilter(m, [](const std::string&, int value) { return value % 2 == 1; });
    EXPECT_EQ(odd, (std::map<std::string, int>{{"a", 1}, {"c", 3}}));
    const std::map<std::string, int>* noPairs = nullptr;
    EXPECT_TRUE(JT::JFilter(noPairs, [](const std::string&, int) { return true; }).empty());
    const std::vector<int>* none = nullptr;
    EXPECT_THAT(JT::JFilter(none, [](int) { return true; }), IsEmpty());

    // Kept only when nothing kept before equals it: duplicates inside either input go too.
    auto sameTens = [](int a, int b) { return a / 10 == b / 10; };
    // Traced by tens: 11 and 25 are kept, 12 falls to 11, 31 is kept, 19 falls to 11, 24 falls to
    // 25, and 40 is kept. The first element of each group wins, and the first input is walked
    // before the second.
    EXPECT_THAT(JT::JUnion(std::vector<int>{11, 25, 12}, std::vector<int>{31, 19, 24, 40}, sameTens),
                ElementsAre(11, 25, 31, 40));

    EXPECT_EQ(JT::JFirstOrDefault(v), 5);
    EXPECT_EQ(JT::JLastOrDefault(v), 8);
    EXPECT_EQ(JT::JFirstOrDefault(std::vector<std::string>{}), "");
    // A null pointer gives the element type's default, the same answer as an empty vector.
    EXPECT_EQ(JT::JFirstOrDefault(none), 0);
    EXPECT_EQ(JT::JLastOrDefault(std::vector<int>{}), 0);
    EXPECT_THAT(JT::JToList(std::set<int>{3, 1}), ElementsAre(1, 3));
    EXPECT_THAT(JT::JToArray(v), ElementsAre(5, 8, 3, 8));
    EXPECT_TRUE(JT::JContains(v, 3));
    EXPECT_FALSE(JT::JContains(v, 4));
}

TEST(JorvaneToolExtensionsTest, AddRangeToASetTellsWhetherAllWereNew) {
    std::set<int> s{2};
    // The result is false because 2 was already in the set; one known element is enough.
    EXPECT_FALSE(JT::AddRange(s, std::vector<int>{1, 2, 3}));
    EXPECT_THAT(s, ElementsAre(1, 2, 3));  // the others are added all the same
    EXPECT_TRUE(JT::AddRange(s, std::vector<int>{4, 5}));
    // With nothing to add there is no element that was already present, so the answer is true.
    EXPECT_TRUE(JT::AddRange(s, std::vector<int>{}));
}

TEST(JorvaneToolExtensionsTest, JoinPutsTheSeparatorOnlyBetween) {
    EXPECT_EQ(JT::JJoin(std::vector<int>{1, 2, 3}, ","), "1,2,3");
    EXPECT_EQ(JT::JJoin(std::vector<int>{}, ","), "");
    EXPECT_EQ(JT::JJoin(std::vector<std::string>{"a"}, ", "), "a");
    // 0.1 has to come out in its short form, not as 0.10000000000000001.
    EXPECT_EQ(JT::JJoin(std::vector<double>{1.5, 0.1}, " "), "1.5 0.1");
}

TEST(JorvaneToolExtensionsTest, ShuffleIsAPermutation) {
    std::vector<int> one{7};
    JT::Shuffle(one);
    EXPECT_THAT(one, ElementsAre(7));
    std::vector<int> none;
    JT::Shuffle(none);
    EXPECT_THAT(none, IsEmpty());

    // Every element stays, and over many shuffles each lands everywhere.
    std::vector<std::set<int>> seenAt(5);
    // With a uniform shuffle, one value misses one given place in all 400 rounds with a chance of
    // 0.8^400, about 2e-39, so a failure by bad luck can be ruled out in practice.
    for (int round = 0; round < 400; ++round) {
        std::vector<int> v{0, 1, 2, 3, 4};
        JT::Shuffle(v);
        // A set drops duplicates, so five distinct values mean that none was lost or doubled.
        EXPECT_EQ(std::set<int>(v.begin(), v.end()).size(), 5u);
        for (int i = 0; i < 5; ++i) seenAt[static_cast<size_t>(i)].insert(v[static_cast<size_t>(i)]);
    }
    for (const auto& s : seenAt) EXPECT_EQ(s.size(), 5u);
}

TEST(ArrayExtensionsTest, MergeSortIsStableAndLargestFirst) {
    // (key, original position): equal keys keep their order.
    std::vector<std::pair<int, int>> v{{2, 0}, {5, 1}, {2, 2}, {9, 3}, {5, 4}, {1, 5}, {2, 6}};
    // The comparison is the usual ascending one, positive when a is larger, yet the result runs
    // from 9 down to 1: the sort puts the larger element first. The second number takes no part in
    // the comparison and only shows stability, as in 2 at positions 0, 2 and 6.
    ArrayExtensions::MergeSort(v, [](const auto& a, const auto& b) { return a.first - b.first; });
    EXPECT_THAT(v, ElementsAre(std::pair{9, 3}, std::pair{5, 1}, std::pair{5, 4}, std::pair{2, 0}, std::pair{2, 2},
                               std::pair{2, 6}, std::pair{1, 5}));
    std::vector<int> empty, single{4};
    ArrayExtensions::MergeSort(empty, [](int a, int b) { return a - b; });
    ArrayExtensions::MergeSort(single, [](int a, int b) { return a - b; });
    EXPECT_THAT(single, ElementsAre(4));
}

// For callbacks without a result the return value tells whether a call was made. For those with a
// result it is that result, or the type's default when there is nothing to call.
TEST(CallbackHelpersTest, InvokeGracefullyCallsOnlyWhatIsThere) {
    int calls = 0;
    std::function<void()> action = [&] { ++calls; };
    std::function<void(int, int)> two = [&](int a, int b) { calls += a + b; };
    std::function<void()> noAction;
    EXPECT_TRUE(FuncOrActionOrEventExtension::InvokeGracefully(action));
    EXPECT_TRUE(FuncOrActionOrEventExtension::InvokeGracefully(two, 10, 20));
    EXPECT_FALSE(FuncOrActionOrEventExtension::InvokeGracefully(noAction));
    // One call of action adds 1 and the call of two adds 10 + 20; the empty callback adds nothing.
    EXPECT_EQ(calls, 31);

    std::function<int(int)> twice = [](int x) { return 2 * x; };
    std::function<std::string()> noFunc;
    EXPECT_EQ(FuncOrActionOrEventExtension::InvokeGracefully(twice, 21), 42);
    EXPECT_EQ(FuncOrActionOrEventExtension::InvokeGracefully(noFunc), "");
    int (*noPointer)() = nullptr;
    EXPECT_EQ(FuncOrActionOrEventExtension::InvokeGracefully(noPointer), 0);

    std::shared_ptr<int> p;
    EXPECT_TRUE(ClassExtention::IsNull(p));
    // The pointee is 0 on purpose: what counts is whether the pointer holds something, not the
    // value behind it.
    p = std::make_shared<int>(0);
    EXPECT_TRUE(ClassExtention::IsNotNull(p));
    EXPECT_TRUE(ClassExtention::IsNull(std::optional<int>{}));
    EXPECT_FALSE(ClassExtention::IsNull(0));  // a value is never absent
    EXPECT_TRUE(ClassExtention::IsNull(noAction));
}

}  // namespace
