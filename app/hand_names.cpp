/*
 * Translates between a hand's index on an arm and its lower-case object name, in both directions.
 * HandName does the bounds and null checks that the other functions rely on, and FindHand accepts
 * either a number or a name.
 */
#include "app/hand_names.h"

#include <cctype>
#include <charconv>

#include "engine/core/game_object.h"
#include "game/player/arm.h"

namespace pellara_app {

namespace {
std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}
} // namespace

std::string HandName(const Pellara::Arm& arm, int index) {
    if (index < 0 || index >= static_cast<int>(arm.hands.size())) return "";
    const engine::GameObject* hand = arm.hands[static_cast<size_t>(index)].Get();
    return hand ? Lower(hand->name()) : "";
}

std::vector<std::string> HandNames(const Pellara::Arm& arm) {
    std::vector<std::string> names;
    // An empty slot still adds "", so entry k of the result stays hand k + 1.
    for (int i = 1; i < static_cast<int>(arm.hands.size()); ++i) names.push_back(HandName(arm, i));
    return names;
}

int FindHand(const Pellara::Arm& arm, const std::string& spec, std::string& error) {
    const int count = static_cast<int>(arm.hands.size());
    int index = -1;
    auto [end, ec] = std::from_chars(spec.data(), spec.data() + spec.size(), index);
    // Only text that is a number to its last character counts as an index: "3" does, while "3x" is
    // looked up as a name.
    if (ec == std::errc() && end == spec.data() + spec.size()) {
        if (index >= 1 && index < count) return index;
        error = "no hand " + spec + ": the hands are numbered 1 to " + std::to_string(count - 1);
        return -1;
    }
    const std::string wanted = Lower(spec);
    for (int i = 1; i < count; ++i)
        if (HandName(arm, i) == wanted) return i;
    error = "no hand '" + spec + "': the hands are " + Join(HandNames(arm));
    return -1;
}

} // namespace pellara_app
