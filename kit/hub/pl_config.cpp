/*
 * Turns the configuration's JSON text into a PLConfig. Parse binds each field name to a member of
 * a fresh object, then walks the JSON members and lets the Reader overload for the member's type
 * check and store each value. A fault is logged and reading goes on, so one bad value does not
 * spoil the others. Create asks the asset database for the asset and falls back to a default
 * object, while RegisterHubLoaders connects Parse to that database and has files with faults
 * counted.
 */
#include "kit/hub/pl_config.h"

#include <functional>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"

namespace Pellara::Hubwork {

namespace {

using nlohmann::json;

// Reads one file, reporting each fault as "[Hubwork][CONFIG] <file>: <pointer>: <message>".
struct Reader {
    // Both references are borrowed, so the file name and the log must outlive the Reader;
    // firstFault may be null.
    const std::string& file;
    engine::Log& log;
    std::string* firstFault;

    void Fault(const std::string& pointer, const std::string& message) const {
        const std::string line = file + ": " + pointer + ": " + message;
        log.Error("[Hubwork][CONFIG] " + line);
        // Only an empty string is filled, so the first fault stays while later ones are just
        // logged. The caller has to pass the string in empty to learn of a fault.
        if (firstFault && firstFault->empty()) *firstFault = line;
    }
    void Expected(const std::string& pointer, const json& value, const char* what) const {
        // The JSON type name completes the message: a text given for ABVersion is reported as
        // "/ABVersion: expected an unsigned integer, got string".
        Fault(pointer, std::string("expected ") + what + ", got " + value.type_name());
    }

    void Read(const std::string& at, const json& v, bool& out) const {
        if (v.is_boolean()) out = v.get<bool>();
        else Expected(at, v, "a boolean");
    }
    void Read(const std::string& at, const json& v, int& out) const {
        if (v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int>::min() &&
            v.get<int64_t>() <= std::numeric_limits<int>::max())
            out = v.get<int>();
        else Expected(at, v, "an integer");
    }
    void Read(const std::string& at, const json& v, uint32_t& out) const {
        // The value is compared as 64 bits before it is narrowed: 4294967296 is refused here,
        // whereas a direct conversion would wrap it to 0. Negative numbers and fractions fail the
        // type test.
        if (v.is_number_unsigned() && v.get<uint64_t>() <= std::numeric_limits<uint32_t>::max())
            out = v.get<uint32_t>();
        else Expected(at, v, "an unsigned integer");
    }
    void Read(const std::string& at, const json& v, float& out) const {
        if (!engine::JsonToFloat(v, out)) Expected(at, v, "a number within the float range");
    }
    // Texts whose default is "none" also accept null.
    void Read(const std::string& at, const json& v, std::string& out) const {
        if (v.is_string()) out = v.get<std::string>();
        else if (v.is_null()) out.clear();
        else Expected(at, v, "a text");
    }
    void Read(const std::string& at, const json& v, std::vector<std::string>& out) const {
        if (!v.is_array()) return Expected(at, v, "a list of texts");
        // Items are gathered in a local list and moved out only at the end, so one item that is
        // not a text leaves the whole target list unchanged.
        std::vector<std::string> items;
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_string()) return Expected(at + "/" + std::to_string(i), v[i], "a text");
            items.push_back(v[i].get<std::string>());
        }
        out = std::move(items);
    }
    void Read(const std::string& at, const json& v, PLLogCategories& out) const {
        if (v.is_number_unsigned()) {
            const uint64_t bits = v.get<uint64_t>();
            // 7 is 1 + 2 + 4, all the known flags together. 5 therefore selects HWResourceLoad and
            // ApplovinMax, and 8 is a fault that leaves the target as it was. A new category needs
            // this limit raised as well as a name in the list below.
            if (bits <= 7) out = static_cast<PLLogCategories>(bits);
            else Fault(at, "unknown log category bits in " + std::to_string(bits));
            return;
        }
        if (!v.is_array()) return Expected(at, v, "a list of log category names or their integer flags");
        PLLogCategories flags = PLLogCategories::None;
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string item = at + "/" + std::to_string(i);
            // An item that is not a text gets an empty name, which matches no category and so
            // reaches the last two branches; there the type test picks between "unknown log
            // category" and a wrong type. Either one returns before the flags are stored.
            const std::string name = v[i].is_string() ? v[i].get<std::string>() : std::string();
            if (name == "HWResourceLoad") flags = flags | PLLogCategories::HWResourceLoad;
            else if (name == "HWRequests") flags = flags | PLLogCategories::HWRequests;
            else if (name == "ApplovinMax") flags = flags | PLLogCategories::ApplovinMax;
            else if (v[i].is_string()) return Fault(item, "unknown log category \"" + name + "\"");
            else return Expected(item, v[i], "a log category name");
        }
        out = flags;
    }
    void Read(const std::string& at, const json& v, std::vector<PLConfig::Notification>& out) const;
};

// Reads the members of `object` through `fields`; an unknown member is a fault naming it.
template <class Fields>
void ReadMembers(const Reader& reader, const std::string& at, const json& object, const Fields& fields) {
    for (const auto& [name, value] : object.items()) {
        // The pointer grows with the nesting: the root passes an empty text, giving "/Name", and
        // the third notification passes "/NotificationsAuto/2", giving
        // "/NotificationsAuto/2/title".
        const std::string pointer = at + "/" + name;
        const auto field = fields.find(name);
        if (field == fields.end()) reader.Fault(pointer, "unknown field \"" + name + "\"");
        else field->second(pointer, value);
    }
}

using FieldTable = std::map<std::string, std::function<void(const std::string&, const json&)>, std::less<>>;

// The type of `target` selects the Reader::Read overload at compile time, so a new field of a
// supported type needs just one Bind line. The stored function keeps references to the reader and
// the target, and both must therefore outlive the table's use.
template <class T>
void Bind(FieldTable& table, const Reader& reader, const char* name, T& target) {
    table[name] = [&reader, &target](const std::string& at, const json& v) { reader.Read(at, v, target); };
}

// Defined after ReadMembers and Bind because it uses both, for the members of each notification.
void Reader::Read(const std::string& at, const json& v, std::vector<PLConfig::Notification>& out) const {
    if (!v.is_array()) return Expected(at, v, "a list of notifications");
    // The list gets its full size first and is not resized afterwards, which keeps the references
    // bound to items[i] valid. An item that is not an object is reported and its slot keeps the
    // default notification, so the positions of the others do not shift.
    std::vector<PLConfig::Notification> items(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const std::string item = at + "/" + std::to_string(i);
        if (!v[i].is_object()) {
            Expected(item, v[i], "a notification object");
            continue;
        }
        PLConfig::Notification& n = items[i];
        // The table is built anew for each item because its entries refer to that item's members.
        FieldTable fields;
        Bind(fields, *this, "key", n.key);
        Bind(fields, *this, "title", n.title);
        Bind(fields, *this, "message", n.message);
        Bind(fields, *this, "minutes", n.minutes);
        Bind(fields, *this, "repeats", n.repeats);
        Bind(fields, *this, "optionAlert", n.optionAlert);
        Bind(fields, *this, "optionSound", n.optionSound);
        Bind(fields, *this, "optionBadge", n.optionBadge);
        Bind(fields, *this, "numberBadge", n.numberBadge);
        ReadMembers(*this, item, v[i], fields);
    }
    out = std::move(items);
}

} // namespace

const std::string& PLConfig::deviceKey() const {
    // Without the program's platform (tools, tests) the identifier is worked out once from this machine.
    if (_deviceKey.empty()) _deviceKey = engine::Platform(engine::PlatformSettings{}).DeviceUniqueId();
    return _deviceKey;
}

void PLConfig::LogWarning(std::string_view msg) const {
    if (_log) _log->Warning("[Hubwork][CONFIG]" + std::string(msg));
}

std::shared_ptr<PLConfig> PLConfig::Parse(std::string_view text, const std::string& file, engine::Log& log,
                                          std::string* firstFault) {
    const Reader reader{file, log, firstFault};
    json root;
    // Text that cannot be read and a root that is not an object are the two cases that give null;
    // from here on faults affect single fields.
    if (engine::JsonTextError error; !engine::ReadJsonText(text, root, error)) {
        reader.Fault(error.pointer, error.message);
        return nullptr;
    }
    if (!root.is_object()) {
        reader.Expected("", root, "an object");
        return nullptr;
    }
    auto config = std::make_shared<PLConfig>();
    PLConfig& c = *config;
    // The names are the file's spelling and must match exactly, including case:
    // "displayBannerOnStart" starts in lower case, "PauseGameDuringAd" does not. A member left out
    // of this table would be reported as unknown when a file sets it.
    FieldTable fields;
    Bind(fields, reader, "gamePlId", c.gamePlId);
    Bind(fields, reader, "Vibration", c.Vibration);
    Bind(fields, reader, "VibrationDebugLog", c.VibrationDebugLog);
    Bind(fields, reader, "SoundEffect", c.SoundEffect);
    Bind(fields, reader, "SoundMusic", c.SoundMusic);
    Bind(fields, reader, "NotifAuthorizationAlert", c.NotifAuthorizationAlert);
    Bind(fields, reader, "NotifAuthorizationBadge", c.NotifAuthorizationBadge);
    Bind(fields, reader, "NotifAuthorizationSound", c.NotifAuthorizationSound);
    Bind(fields, reader, "NotificationsAuto", c.NotificationsAuto);
    Bind(fields, reader, "ABVersion", c.ABVersion);
    Bind(fields, reader, "ABForcedSample", c.ABForcedSample);
    Bind(fields, reader, "ABSamples", c.ABSamples);
    Bind(fields, reader, "ABDebugLog", c.ABDebugLog);
    Bind(fields, reader, "UseBanners", c.UseBanners);
    Bind(fields, reader, "UseBannersInEditor", c.UseBannersInEditor);
    Bind(fields, reader, "TransparentBannerBackground", c._transparentBannerBackground);
    Bind(fields, reader, "displayBannerOnStart", c._displayBannerOnStart);
    Bind(fields, reader, "InterstitialInterval", c.InterstitialInterval);
    Bind(fields, reader, "rewardedResetDelay", c.rewardedResetDelay);
    Bind(fields, reader, "useCustomFirstInterDelay", c.useCustomFirstInterDelay);
    Bind(fields, reader, "firstInterstitialDelay", c.firstInterstitialDelay);
    Bind(fields, reader, "SkipFirstInterCall", c._skipFirstInterCall);
    Bind(fields, reader, "PauseGameDuringAd", c._pauseGameDuringAd);
    Bind(fields, reader, "activeLogs", c.activeLogs);
    Bind(fields, reader, "overrideSettingsWindow", c.overrideSettingsWindow);
    Bind(fields, reader, "newSettingsWindowTemplate", c.newSettingsWindowTemplate);
    Bind(fields, reader, "Name", c.Name);
    Bind(fields, reader, "FbAppId", c.FbAppId);
    Bind(fields, reader, "FbClientToken", c.FbClientToken);
    Bind(fields, reader, "appleId", c.appleId);
    Bind(fields, reader, "MmpTenjin", c.MmpTenjin);
    Bind(fields, reader, "AdMobAndroidAppId", c.AdMobAndroidAppId);
    Bind(fields, reader, "AdMobIosAppId", c.AdMobIosAppId);
    Bind(fields, reader, "IosInterstitial", c.IosInterstitial);
    Bind(fields, reader, "IosRewarded", c.IosRewarded);
    Bind(fields, reader, "IosBanner", c.IosBanner);
    Bind(fields, reader, "AndroidInterstitial", c.AndroidInterstitial);
    Bind(fields, reader, "AndroidRewarded", c.AndroidRewarded);
    Bind(fields, reader, "AndroidBanner", c.AndroidBanner);
    Bind(fields, reader, "AmazonIosAppID", c.AmazonIosAppID);
    Bind(fields, reader, "AmazonIosInterstitial", c.AmazonIosInterstitial);
    Bind(fields, reader, "AmazonIosRewarded", c.AmazonIosRewarded);
    Bind(fields, reader, "AmazonIosBanner", c.AmazonIosBanner);
    Bind(fields, reader, "AmazonAndroidAppID", c.AmazonAndroidAppID);
    Bind(fields, reader, "AmazonAndroidInterstitial", c.AmazonAndroidInterstitial);
    Bind(fields, reader, "AmazonAndroidRewarded", c.AmazonAndroidRewarded);
    Bind(fields, reader, "AmazonAndroidBanner", c.AmazonAndroidBanner);
    ReadMembers(reader, "", root, fields);
    // LogWarning is silent without a log, so both ways of making a configuration, here and in
    // Create, attach one.
    config->SetLog(&log);
    return config;
}

std::shared_ptr<PLConfig> PLConfig::Create(engine::AssetDatabase* db, engine::Log& log) {
    const std::string path(PL_CONFIG_PATH);
    if (db) {
        // A null result falls through to the defaults, so the caller always gets a usable object
        // and need not test for null.
        if (auto config = db->Load<PLConfig>(path)) return config;
    }
    auto defaults = std::make_shared<PLConfig>();
    defaults->SetLog(&log);
    // The warning names the full file path when there is a database, and otherwise says that there
    // was none.
    const std::string where = db ? db->root() + "/" + path + ".json" : path + " (no asset database)";
    defaults->LogWarning(" the configuration asset " + where + " is missing or unreadable; using the defaults");
    return defaults;
}

void RegisterHubLoaders(engine::AssetDatabase& db) {
    db.RegisterLoader(typeid(PLConfig), ".json", [](const engine::AssetFile& file, engine::AssetDatabase& database) {
        // A faulty field keeps its default for the run, but the shipped file counts as broken all the same.
        std::string fault;
        // Parse leaves `fault` empty when every member was read, which is what the test below
        // relies on. A null configuration is passed on as a null asset.
        std::shared_ptr<PLConfig> config = PLConfig::Parse(file.bytes, file.fullPath, database.log(), &fault);
        if (!fault.empty()) database.CountBrokenFile(fault);
        return std::shared_ptr<engine::Asset>(std::move(config));
    });
}

} // namespace Pellara::Hubwork
