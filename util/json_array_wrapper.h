#pragma once
// Top-level JSON arrays through a one-field record, so arrays of records read and write like any stored
// object: ToJson({1, 2}) is "[1,2]".
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace Pellara {

struct JsonArrayWrapper {
    // Carries an array through the serializer as {"data": [...]}.
    template <class T> struct ObjectJson {
        std::vector<T> data;
    };

    // The compact JSON array text of `data` (the wrapper record with `{"data":` and the closing brace cut off).
    template <class T> static std::string ToJson(const std::vector<T>& data) {
        const std::string text = nlohmann::json(ObjectJson<T>{data}).dump();
        return text.substr(kPrefixLength, text.size() - kPrefixLength - 1);
    }

    // The array read from the JSON array text `str`. Text that is not a JSON array of T gives an empty array,
    // and `error` (when given) receives the reason; on success it is cleared.
    template <class T> static std::vector<T> FromJson(const std::string& str, std::string* error = nullptr) {
        try {
            std::vector<T> data = nlohmann::json::parse("{\"data\":" + str + "}").get<ObjectJson<T>>().data;
            if (error) error->clear();
            return data;
        } catch (const nlohmann::json::exception& e) {
            if (error) *error = "\"" + Excerpt(str) + "\" is not a JSON array of the expected values (" + e.what() + ")";
            return {};
        }
    }

private:
    static constexpr size_t kPrefixLength = 8; // {"data":
    // The start of a bad text, for its error message.
    static std::string Excerpt(const std::string& str) { return str.size() <= 60 ? str : str.substr(0, 60) + "..."; }
};

template <class T> void to_json(nlohmann::json& j, const JsonArrayWrapper::ObjectJson<T>& o) {
    j = nlohmann::json{{"data", o.data}};
}
template <class T> void from_json(const nlohmann::json& j, JsonArrayWrapper::ObjectJson<T>& o) {
    j.at("data").get_to(o.data);
}

} // namespace Pellara
