#pragma once
// ADataManager: the typed key/value store the game and the kit persist every value through. Each logical key is
// stored under GetKey(key) = _prefix + key + _version ("TIMESTAMP" lives under "TIMESTAMP1").
//
// Encodings: int and float as native entries; bool as an int, 1 or 0 (only 1 reads as true); text as text;
// objects, arrays and maps as the JSON text of the value (a map as a list of {"Item1": key, "Item2": value}).
//
// The class is static, but the engine keeps no hidden globals: the program binds it to its store with Bind().
// While unbound, getters return their defaults and setters, deletes and saves do nothing.
// Main thread only.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Log;
class PlayerPrefs;
} // namespace engine

namespace Pellara {

class ADataManager {
public:
    static constexpr int _version = 1;
    static constexpr std::string_view _prefix = "";

    // Binds the store (nullptr unbinds) and the log that receives unreadable-object errors (may be nullptr).
    // Both must outlive the binding.
    static void Bind(engine::PlayerPrefs* prefs, engine::Log* log = nullptr);

    static std::string GetKey(std::string_view key);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Wipes the whole store, the game's and the kit's values alike, only when forceDeletion is true.
    static void DeleteAll(bool forceDeletion = false);
    // Writes pending changes to disk now.
    static void ForceSave();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool GetBool(std::string_view key, bool defaultValue = false);
    static void SetBool(std::string_view key, bool value);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static void SetFloat(std::string_view key, float value);
    // `value` is the default.
    static std::string GetString(std::string_view key, std::string_view value = "");
    static void SetString(std::string_view key, std::string_view value);

    // `value` is the default as JSON text. A stored text that is not valid JSON for T logs one error and yields
    // the default (T{} when the default does not convert either).
    template <class T>
    static T GetObject(std::string_view key, std::string_view value) {
        T out{};
        ReadObject(key, value, &out, [](const nlohmann::json& j, void* o) { *static_cast<T*>(o) = j.get<T>(); });
        return out;
    }
    template <class T>
    static void SetObject(std::string_view key, const T& value) {
        SetJson(key, nlohmann::json(value));
    }

    template <class T>
    static std::vector<T> GetArray(std::string_view key, std::string_view value = "[]") {
        return GetObject<std::vector<T>>(key, value);
    }
    template <class T>
    static void SetArray(std::string_view key, const std::vector<T>& value) {
        SetObject(key, value);
    }

    template <class K, class V>
    static std::map<K, V> GetDictionary(std::string_view key, std::string_view value = "[]") {
        std::map<K, V> out;
        for (auto& entry : GetObject<std::vector<DictionaryEntry<K, V>>>(key, value))
            out.insert_or_assign(std::move(entry.Item1), std::move(entry.Item2));
        return out;
    }
    template <class K, class V>
    static void SetDictionary(std::string_view key, const std::map<K, V>& value) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [k, v] : value) list.push_back({{"Item1", k}, {"Item2", v}});
        SetJson(key, list);
    }

private:
    template <class K, class V>
    struct DictionaryEntry {
        K Item1{};
        V Item2{};
        friend void from_json(const nlohmann::json& j, DictionaryEntry& e) {
            j.at("Item1").get_to(e.Item1);
            j.at("Item2").get_to(e.Item2);
        }
    };

    // Converts the stored JSON text, or `defaultText` when the key is absent or its text does not convert, into
    // *out through `convert` (which assigns only on success). Conversion failures are logged, never thrown.
    using Convert = void (*)(const nlohmann::json& json, void* out);
    static void ReadObject(std::string_view key, std::string_view defaultText, void* out, Convert convert);
    static void SetJson(std::string_view key, const nlohmann::json& value);
};

} // namespace Pellara
