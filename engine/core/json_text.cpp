/*
 * Parses JSON through the library's event interface, so that depth can be limited during reading
 * and an error can name its place. The parser calls DocumentBuilder for each value, key and
 * bracket. The stack open_ holds the unfinished containers from the root inwards; values are
 * inserted into its top, and the error pointer is built from all of it. ReadJsonText hands the
 * document over only once it is complete.
 */
#include "engine/core/json_text.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace engine {

using nlohmann::json;

namespace {

// Builds the document event by event, knowing at each moment the pointer of the value being read.
class DocumentBuilder {
public:
    DocumentBuilder(json& root, std::size_t maxDepth, JsonTextError& error)
        : root_(root), maxDepth_(maxDepth), error_(error) {}

    bool null() { return Place(nullptr); }
    bool boolean(bool v) { return Place(v); }
    bool number_integer(json::number_integer_t v) { return Place(v); }
    bool number_unsigned(json::number_unsigned_t v) { return Place(v); }
    bool number_float(json::number_float_t v, const std::string&) { return Place(v); }
    bool string(json::string_t& v) { return Place(std::move(v)); }
    bool binary(json::binary_t& v) { return Place(json::binary(std::move(v))); }
    bool start_object(std::size_t) { return Enter(json::object()); }
    bool start_array(std::size_t) { return Enter(json::array()); }
    // A key arrives before its value, so it is kept until Insert needs it. While hasKey is set,
    // Pointer counts the member as the place being read.
    bool key(json::string_t& k) {
        open_.back().key = k;
        open_.back().hasKey = true;
        return true;
    }
    bool end_object() { return Leave(); }
    bool end_array() { return Leave(); }
    bool parse_error(std::size_t, const std::string&, const json::exception& e) {
        Fail(e.what());
        return false;
    }

private:
    struct Container {
        // Points into the document being built. It stays valid because an array gets no new
        // element while one of its children is open, so its storage does not move.
        json* value;
        std::string key;
        bool hasKey = false;
    };

    json* Insert(json&& v) {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Container& parent = open_.back();
        if (parent.value->is_array()) {
            parent.value->push_back(std::move(v));
            return &parent.value->back();
        }
        // A repeated key reaches the same slot and the later value wins: {"a":1,"a":2} ends with a
        // = 2.
        json& slot = (*parent.value)[parent.key];
        slot = std::move(v);
        // The member is done, so an error found after it, as in {"a":1 x}, is reported at the
        // object and not at /a.
        parent.hasKey = false;
        return &slot;
    }
    bool Place(json&& v) {
        Insert(std::move(v));
        return true;
    }
    bool Enter(json&& container) {
        // Tested before the insert: with maxDepth 2, the third nested bracket finds two open
        // containers and is refused. Returning false makes the parser stop.
        if (open_.size() >= maxDepth_) {
            Fail("nested deeper than " + std::to_string(maxDepth_) + " arrays and objects");
            return false;
        }
        json* placed = Insert(std::move(container));
        open_.push_back({placed, {}, false});
        return true;
    }
    bool Leave() {
        open_.pop_back();
        return true;
    }

    // The pointer of the value being read: each open container's current member.
    std::string Pointer() const {
        std::string out;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            const Container& o = open_[i];
            const bool inner = i + 1 < open_.size();
            // Appended piece by piece: GCC 12 reports `"/" + text` as an overlapping copy at -O2.
            if (o.value->is_array()) {
                const std::size_t n = o.value->size();
                out += '/';
                // If a deeper container is open, it is the last element, at n - 1. Otherwise the
                // failing value would have been the next one: after [1, 2, the index is 2.
                out += std::to_string(inner ? n - 1 : n);
            } else if (inner || o.hasKey) {
                // An outer object has already cleared hasKey when its child was inserted, but its
                // key still names that child, so inner is enough.
                out += '/';
                out += JsonPointerToken(o.key);
            }
        }
        return out;
    }

    void Fail(std::string message) {
        // The library's messages open with its own tag ("[json.exception.parse_error.101] "): not for a reader.
        if (message.rfind("[json.exception.", 0) == 0) {
            const std::size_t end = message.find("] ");
            if (end != std::string::npos) message.erase(0, end + 2);
        }
        // The pointer is taken while open_ still describes the place of the failure.
        error_.pointer = Pointer();
        error_.message = std::move(message);
    }

    json& root_;
    std::size_t maxDepth_;
    JsonTextError& error_;
    std::vector<Container> open_;
};

} // namespace

std::string JsonTextError::Describe() const { return (pointer.empty() ? "/" : pointer) + ": " + message; }

bool JsonToFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    // The negated test also refuses NaN, for which every such comparison is false. It must come
    // before the cast, since converting an out-of-range double is undefined.
    if (!(std::fabs(v) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(v);
    return true;
}

bool JsonToInt(const json& j, int& out) {
    constexpr auto lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Unsigned comes first because the library counts unsigned numbers as integers too, and a huge
    // one read as signed would turn negative.
    if (j.is_number_unsigned()) {
        if (j.get<json::number_unsigned_t>() > static_cast<json::number_unsigned_t>(hi)) return false;
    } else if (j.is_number_integer()) {
        const auto v = j.get<json::number_integer_t>();
        if (v < lo || v > hi) return false;
    } else if (j.is_number_float()) {
        const double v = j.get<double>();
        // NaN fails the range test, and 2.5 fails the comparison with its floor, 2.
        if (!(v >= lo && v <= hi) || v != std::floor(v)) return false;
        out = static_cast<int>(v);
        return true;
    } else {
        return false;
    }
    out = static_cast<int>(j.get<json::number_integer_t>());
    return true;
}

std::string JsonPointerToken(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    // One pass over the original key keeps the "~" of an escape from being escaped again: "a/b~c"
    // becomes "a~1b~0c".
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

bool ReadJsonText(std::string_view text, json& out, JsonTextError& error, std::size_t maxDepth) {
    out = json();
    error = {};
    // Built aside, so that a half-read document never reaches out.
    json built;
    DocumentBuilder builder(built, maxDepth, error);
    // The last argument demands that the input end after the document, so trailing text is an
    // error.
    const bool ok = json::sax_parse(text, &builder, json::input_format_t::json, true);
    if (!ok) {
        if (error.message.empty()) error.message = "not a JSON document";
        return false;
    }
    out = std::move(built);
    return true;
}

} // namespace engine
