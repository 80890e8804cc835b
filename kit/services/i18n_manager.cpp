/*
 * Picks the language at creation and answers text and flag requests. Awake runs the start-up
 * choice, which ends in SetLanguage, the one method here that loads a table, stores the code and
 * raises onChange. The catalog and tables live in the resources manager and the stored choice in
 * the data manager, so this class keeps no copy of the current language. Resources() and Data()
 * can both return null, and their callers check for that.
 */
#include "kit/services/i18n_manager.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/system_language.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_resources_manager.h"

namespace Pellara::Hubwork {

namespace {

constexpr std::string_view kDefaultLanguage = PLDataManager::DEFAULT_LANGUAGE;

// System language names as the platform reports them, and the kit's codes.
constexpr std::pair<std::string_view, std::string_view> kSystemLanguageCodes[] = {
    {"Afrikaans", "AF"},
    {"Arabic", "AR"},
    {"Basque", "ES"},
    {"Catalan", "ES"},
    {"Spanish", "ES"},
    {"Belarusian", "RU"},
    {"Russian", "RU"},
    {"Ukrainian", "RU"},
    {"Bulgarian", "BG"},
    {"Chinese", "ZH"},
    {"Chinese Simplified", "ZH"},
    {"Chinese Traditional", "ZH"},
    {"Czech", "CS"},
    {"Danish", "DA"},
    {"Dutch", "NL"},
    {"English", "EN"},
    {"Unknown", "EN"}, // also a locale that names no language ("C", "POSIX")
    {"Estonian", "ET"},
    {"Faroese", "FO"},
    {"Finnish", "FI"},
    {"French", "FR"},
    {"German", "DE"},
    {"Greek", "EL"},
    {"Hebrew", "IW"},
    {"Hungarian", "HU"},
    {"Icelandic", "IS"},
    {"Indonesian", "IN"},
    {"Italian", "IT"},
    {"Japanese", "JA"},
    {"Korean", "KO"},
    {"Latvian", "LV"},
    {"Lithuanian", "LT"},
    {"Norwegian", "NO"},
    {"Polish", "PL"},
    {"Portuguese", "PT"},
    {"Romanian", "RO"},
    {"Serbo-Croatian", "SH"},
    {"Slovak", "SK"},
    {"Slovenian", "SL"},
    {"Swedish", "SV"},
    {"Thai", "TH"},
    {"Turkish", "TR"},
    {"Vietnamese", "VI"},
};

} // namespace

// Compares the whole name, case included: "French" gives "FR" while "french" finds nothing. The
// returned view points into the constant table, so it stays valid after the call.
std::string_view I18nManager::CodeForSystemLanguage(std::string_view languageName) {
    for (const auto& [name, code] : kSystemLanguageCodes)
        if (name == languageName) return code;
    return {};
}

void I18nManager::Awake() {
    if (PLManager* hub = plManager()) hub->SetI18nManager(engine::Ref<I18nManager>(this));
    // The reference must be settled before InitLanguage, which reads the catalog through it.
    if (!i18NResourcesManager)
        i18NResourcesManager = engine::Ref<I18nResourcesManager>(GetComponentInChildren<I18nResourcesManager>(true));
    InitLanguage();
}

I18nResourcesManager* I18nManager::Resources() const { return i18NResourcesManager.Get(); }

PLDataManager* I18nManager::Data() const {
    PLManager* hub = plManager();
    return hub ? hub->dataManager() : nullptr;
}

std::string I18nManager::SystemLanguageName() const {
    if (const engine::Platform* platform = world().Service<engine::Platform>()) return platform->Language().name;
    return engine::LanguageFromLocale(engine::LocaleFromEnvironment()).name;
}

// Example: with nothing stored, the system language "French" gives "FR"; if the catalog lists only
// "DE" and "EN", "FR" is refused and "EN" is loaded and stored. Because SetLanguage stores what
// was picked, a stored code that the catalog no longer lists is overwritten by its replacement
// once that loads.
void I18nManager::InitLanguage() {
    const PLDataManager* data = Data();
    std::string lang = data ? data->GetLanguage() : std::string(kDefaultLanguage);
    if (!data || !data->HasLanguage()) {
        const std::string_view code = CodeForSystemLanguage(SystemLanguageName());
        if (!code.empty()) lang = code;
    }
    const std::vector<std::string>& available = AvailableLanguages();
    const I18nResourcesManager* resources = Resources();
    // Without a resources manager the list is empty too, so `lang` ends empty and start-up passes
    // without calling SetLanguage or logging its error.
    if (!resources || !resources->HasLanguage(lang)) {
        if (resources && resources->HasLanguage(std::string(kDefaultLanguage))) lang = kDefaultLanguage;
        else lang = available.empty() ? std::string() : available.front();
    }
    if (!lang.empty()) SetLanguage(lang);
}

const std::vector<std::string>& I18nManager::AvailableLanguages() const {
    // The function returns a reference, so the empty list must outlive the call.
    static const std::vector<std::string> none;
    const I18nResourcesManager* resources = Resources();
    return resources ? resources->AvailableLanguages() : none;
}

std::string I18nManager::GetString(const std::string& key, const engine::GameObject* debugObject) const {
    const I18nResourcesManager* resources = Resources();
    if (!resources) return key;
    std::string text = resources->GetString(key, debugObject);
    // A missing key already comes back as the key itself; this test covers an entry whose text is
    // empty.
    return text.empty() ? key : text;
}

std::shared_ptr<engine::Sprite> I18nManager::GetLangSprite(const std::string& lang) const {
    const I18nResourcesManager* resources = Resources();
    return resources ? resources->GetSprite(lang) : nullptr;
}

std::shared_ptr<engine::Sprite> I18nManager::GetCurrentSprite() const { return GetLangSprite(GetLanguage()); }

// Reports the language whose table is loaded, which need not be the stored one.
std::string I18nManager::GetLanguage() const {
    const I18nResourcesManager* resources = Resources();
    return resources ? resources->CurrentLanguage() : std::string();
}

void I18nManager::SetLanguage(const std::string& lang) {
    I18nResourcesManager* resources = Resources();
    // Loading goes first, so a failure leaves the stored code untouched and raises nothing. The
    // code is stored before onChange, so listeners run with both managers already updated.
    if (!resources || !resources->LoadLanguage(lang)) {
        world().log().Error("[PLManager.i18nManager] Language is not available: " + lang);
        return;
    }
    if (PLDataManager* data = Data()) data->SetLanguage(lang);
    onChange.Invoke();
}

} // namespace Pellara::Hubwork
