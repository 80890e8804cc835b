#pragma once
// Reading JSON text for the loaders of data files. A failure says where reading stopped, as a JSON pointer, and
// why: a syntax error, a number too large for a double ("1e999"), or nesting deeper than `maxDepth` arrays and
// objects (a deeper document is refused before it is built, so nothing walks it recursively). Loaders report
// it as "<file>: <pointer>: <why>".
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

// Deep enough for any scene or template the game ships (a few dozen levels), shallow enough that recursive
// copies and walks of a document stay far inside the main thread's stack.
constexpr std::size_t kMaxJsonDepth = 256;

struct JsonTextError {
    std::string pointer; // "" for the whole document
    std::string message;
    // "<pointer>: <message>", the pointer shown as "/" for the whole document.
    std::string Describe() const;
};

// Parses `text` into `out`; on failure `out` is null and `error` is set.
bool ReadJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error,
                  std::size_t maxDepth = kMaxJsonDepth);

// A JSON number as a float, when it is one within the float range; false (and `out` unchanged) otherwise.
bool JsonToFloat(const nlohmann::json& j, float& out);
// A JSON number as an int, when it is a whole number within the int range (2.0 counts); false otherwise.
bool JsonToInt(const nlohmann::json& j, int& out);

// The JSON pointer token of an object key ("~" and "/" escaped).
std::string JsonPointerToken(std::string_view key);

} // namespace engine
