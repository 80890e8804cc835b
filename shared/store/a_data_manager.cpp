/*
 * Keeps typed values in one bound preferences store, under physical keys built by GetKey. Bools
 * travel through the int accessors and JSON values through the text ones, so those share the same
 * encoding and null checks. ReadObject tries the stored text first, then the caller's default, and
 * reports failures through the optional log.
 */
#include "shared/store/a_data_manager.h"

#include "engine/core/log.h"
#include "engine/core/json_text.h"
#include "engine/prefs/player_prefs.h"

namespace Pellara {

namespace {
// The class-wide binding the static design asks for; set by the program, or by each test.
engine::PlayerPrefs* g_prefs = nullptr;
engine::Log* g_log = nullptr;

void LogError(const std::string& line) {
    if (g_log) g_log->Error(line);
}

// Parses and converts `text`; on failure returns false and sets `why`.
bool ConvertText(std::string_view text, void* out, void (*convert)(const nlohmann::json&, void*), std::string& why) {
    nlohmann::json json;
    if (engine::JsonTextError error; !engine::ReadJsonText(text, json, error)) {
        why = error.Describe();
        return false;
    }
    // The JSON library reports a wrong type or a missing member by throwing, so a map entry
    // without Item1 ends up here as a false return with its reason.
    try {
        convert(json, out);
        return true;
    } catch (const nlohmann::json::exception& e) {
        why = e.what();
        return false;
    }
}
} // namespace

void ADataManager::Bind(engine::PlayerPrefs* prefs, engine::Log* log) {
    g_prefs = prefs;
    // Unbinding drops the log as well, even if one was passed, so no pointer to it is kept.
    g_log = prefs ? log : nullptr;
}

std::string ADataManager::GetKey(std::string_view key) {
    std::string physical;
    // The 4 extra characters leave room for the version digits; a longer number would only cost a
    // reallocation. Changing _prefix or _version makes values saved under the old keys
    // unreachable.
    physical.reserve(_prefix.size() + key.size() + 4);
    physical.append(_prefix).append(key).append(std::to_string(_version));
    return physical;
}

bool ADataManager::HasKey(std::string_view key) { return g_prefs && g_prefs->HasKey(GetKey(key)); }

void ADataManager::DeleteKey(std::string_view key) {
    if (g_prefs) g_prefs->DeleteKey(GetKey(key));
}

void ADataManager::DeleteAll(bool forceDeletion) {
    if (g_prefs && forceDeletion) g_prefs->DeleteAll();
}

void ADataManager::ForceSave() {
    if (g_prefs) g_prefs->Save();
}

int ADataManager::GetInt(std::string_view key, int defaultValue) {
    return g_prefs ? g_prefs->GetInt(GetKey(key), defaultValue) : defaultValue;
}

void ADataManager::SetInt(std::string_view key, int value) {
    if (g_prefs) g_prefs->SetInt(GetKey(key), value);
}

bool ADataManager::GetBool(std::string_view key, bool defaultValue) {
    // The default takes the same 1 or 0 form as a stored value, so one comparison serves both. A
    // stored 2 reads as false even when the default is true.
    return GetInt(key, defaultValue ? 1 : 0) == 1;
}

void ADataManager::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

float ADataManager::GetFloat(std::string_view key, float defaultValue) {
    return g_prefs ? g_prefs->GetFloat(GetKey(key), defaultValue) : defaultValue;
}

void ADataManager::SetFloat(std::string_view key, float value) {
    if (g_prefs) g_prefs->SetFloat(GetKey(key), value);
}

std::string ADataManager::GetString(std::string_view key, std::string_view value) {
    return g_prefs ? g_prefs->GetString(GetKey(key), value) : std::string(value);
}

void ADataManager::SetString(std::string_view key, std::string_view value) {
    if (g_prefs) g_prefs->SetString(GetKey(key), value);
}

void ADataManager::ReadObject(std::string_view key, std::string_view defaultText, void* out, Convert convert) {
    std::string why;
    // An absent key goes straight to the default without a log line. A stored "[1," fails to
    // parse, is logged, and a default of "[]" then fills the result. Since a failed conversion
    // leaves *out alone, it keeps its initial value if the default fails too.
    if (HasKey(key)) {
        if (ConvertText(GetString(key, defaultText), out, convert, why)) return;
        LogError("ADataManager: the object stored under '" + GetKey(key) + "' cannot be read (" + why +
                 "); using the default");
    }
    if (!ConvertText(defaultText, out, convert, why))
        LogError("ADataManager: the default object text for '" + GetKey(key) + "' cannot be read (" + why + ")");
}

// The -1 indent keeps the text compact, and the false leaves non-ASCII characters unescaped.
void ADataManager::SetJson(std::string_view key, const nlohmann::json& value) {
    // Invalid UTF-8 in a text member is replaced instead of throwing out of the setter.
    SetString(key, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace Pellara
