/*
 * Exercises the vector helpers and the JSON array helpers with small fixed inputs. The shuffle
 * tests replay or sort the result, so they check both the algorithm and that no element is lost.
 * The removal tests compare against hand-written vectors, because order matters as much as
 * content. The JSON tests go from vector to text and back, then feed in malformed text to pin the
 * empty result and its error message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "util/array_extensions.h"
#include "util/json_array_wrapper.h"

using namespace Pellara;

namespace {

// The defaulted equality lets whole vectors of records be compared after a round trip. The two
// JSON functions below must stay in the same namespace as this type, since nlohmann::json finds
// them by argument-dependent lookup.
struct Reward {
    std::string id;
    int amount = 0;
    bool operator==(const Reward&) const = default;
};
void to_json(nlohmann::json& j, const Reward& r) { j = nlohmann::json{{"id", r.id}, {"amount", r.amount}}; }
void from_json(const nlohmann::json& j, Reward& r) {
    // at() throws when a key is absent, so an incomplete record fails instead of keeping its
    // default values.
    j.at("id").get_to(r.id);
    j.at("amount").get_to(r.amount);
}

class Switch : public engine::Component {};

} // namespace

TEST(ArrayExtensions, RandomSelfIsFisherYatesFromTheLastElement) {
    std::vector<int> values{0, 1, 2, 3, 4, 5, 6, 7};
    // Equal seeds give equal sequences, so b replays the draws that RandomSelf takes from a. The
    // match holds only while both sides draw from the same distribution type, with the same
    // bounds, in the same order.
    std::mt19937 a(42), b(42);
    // The same walk by hand: k drawn in [0, n - 1], then n decreases, then elements n and k swap.
    std::vector<int> expected = values;
    for (size_t n = expected.size(); n > 1;) {
        // k may equal n - 1, which leaves that element in place. With 8 values the first draw lies
        // in 0 to 7 and swaps with element 7, the next lies in 0 to 6 and swaps with element 6.
        const size_t k = std::uniform_int_distribution<size_t>(0, n - 1)(b);
        --n;
        std::swap(expected[n], expected[k]);
    }
    std::vector<int>& result = PlArrayExtensions::RandomSelf(values, a);
    // Comparing addresses proves the shuffle returns the caller's own vector, not a copy.
    EXPECT_EQ(&result, &values);
    EXPECT_EQ(values, expected);
}

TEST(ArrayExtensions, RandomKeepsTheInputAndReturnsAPermutation) {
    const std::vector<int> input{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::mt19937 generator(7);
    std::vector<int> shuffled = PlArrayExtensions::Random(input, generator);
    EXPECT_EQ(input, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The standard leaves the distribution's algorithm to the library, so the exact order may
    // differ between platforms and is not spelled out here.
    EXPECT_NE(shuffled, input) << "seed 7 moves elements";
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, input);

    std::vector<int> clockShuffled = PlArrayExtensions::Random(input);
    std::sort(clockShuffled.begin(), clockShuffled.end());
    EXPECT_EQ(clockShuffled, input);
}

TEST(ArrayExtensions, ShufflesOfShortVectorsLeaveThemAlone) {
    std::vector<int> empty, one{5};
    PlArrayExtensions::RandomSelf(empty);
    PlArrayExtensions::RandomSelf(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{5});
}

TEST(ArrayExtensions, RemoveAtKeepsTheOthersInOrder) {
    const std::vector<std::string> v{"a", "b", "c", "d"};
    EXPECT_EQ(PlArrayExtensions::RemoveAt(v, 0), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(PlArrayExtensions::RemoveAt(v, 3), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(PlArrayExtensions::RemoveAt(v, 1), (std::vector<std::string>{"a", "c", "d"}));
    // Index 4 equals the size, the first value out of range.
    EXPECT_EQ(PlArrayExtensions::RemoveAt(v, 4), v) << "an index past the end removes nothing";
    EXPECT_EQ(v.size(), 4u);
}

TEST(ArrayExtensions, RemoveDisableKeepsEnabledComponentsInOrder) {
    engine::World world;
    engine::GameObject* go = world.CreateGameObject("Switches");
    Switch* on1 = go->AddComponent<Switch>();
    Switch* off = go->AddComponent<Switch>();
    Switch* on2 = go->AddComponent<Switch>();
    off->SetEnabled(false);
    EXPECT_EQ(PlArrayExtensions::RemoveDisable(std::vector<Switch*>{on1, off, nullptr, on2}),
              (std::vector<Switch*>{on1, on2}));

    std::vector<engine::Ref<Switch>> refs{on1, off, on2};
    // refs still holds on2 after its destruction, so the call meets one live enabled entry, one
    // disabled and one destroyed; on1 alone survives.
    world.DestroyImmediate(on2);
    const std::vector<engine::Ref<Switch>> kept = PlArrayExtensions::RemoveDisable(refs);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Get(), on1);
}

TEST(JsonArrayWrapper, ToJsonWritesTheBareCompactArray) {
    EXPECT_EQ(JsonArrayWrapper::ToJson(std::vector<int>{1, 2, 3}), "[1,2,3]");
    EXPECT_EQ(JsonArrayWrapper::ToJson(std::vector<int>{}), "[]");
    EXPECT_EQ(JsonArrayWrapper::ToJson(std::vector<std::string>{"a\"b", "c"}), "[\"a\\\"b\",\"c\"]");
    // nlohmann::json objects sort their keys by default, so amount precedes id although to_json
    // lists id first.
    EXPECT_EQ(JsonArrayWrapper::ToJson(std::vector<Reward>{{"gem", 5}}), "[{\"amount\":5,\"id\":\"gem\"}]");
}

TEST(JsonArrayWrapper, RecordsRoundTrip) {
    const std::vector<Reward> rewards{{"gem", 5}, {"key", 1}, {"", 0}};
    // A non-empty start value shows that success clears the string.
    std::string error = "stale";
    EXPECT_EQ(JsonArrayWrapper::FromJson<Reward>(JsonArrayWrapper::ToJson(rewards), &error), rewards);
    EXPECT_EQ(error, "");
    EXPECT_EQ(JsonArrayWrapper::FromJson<int>(" [4, 5] "), (std::vector<int>{4, 5}));
}

TEST(JsonArrayWrapper, BadTextGivesAnEmptyArrayAndAReason) {
    // In order: a cut-off array, an object, an element of the wrong type, no text, and a valid
    // array followed by stray characters.
    const char* bad[] = {"[1,2", "{\"x\":1}", "[\"a\"]", "", "[1]} {"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_TRUE(JsonArrayWrapper::FromJson<int>(text, &error).empty()) << text;
        EXPECT_NE(error.find("is not a JSON array"), std::string::npos) << text;
        EXPECT_NE(error.find(text), std::string::npos) << "the message names the value: " << error;
    }
}
