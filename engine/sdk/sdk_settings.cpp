/*
 * Reads the JSON settings of the simulated SDKs over values that already hold defaults.
 * LoadSdkSimulationSettings applies the shipped file and then the tester's file to one settings
 * object; ReadSdkSimulationSettings parses each text and hands its sections to the Read functions.
 * These work through SectionReader, which checks each value, logs faults with their place in the
 * JSON and clears a shared success flag. A fault costs only its own field, except in text maps and
 * the network list, which are replaced whole or not at all.
 */
#include "engine/sdk/sdk_settings.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr double kMaxLatencySeconds = 3600.0;
// The same limit as the clamp in Milliseconds of desktop_haptics.cpp; a longer preset accepted
// here would be cut short when played.
constexpr double kMaxRumbleSeconds = 10.0;

// Reads the fields of one section, reporting each fault with the file name and the JSON pointer of the value.
class SectionReader {
public:
    // Apart from the pointer text, the reader holds only references, so the section, file name,
    // log and flag must outlive it. The flag is only ever cleared, which lets several readers
    // share one.
    SectionReader(const nlohmann::json& section, std::string pointer, const std::string& fileName, Log& log,
                  bool& ok)
        : section_(section), pointer_(std::move(pointer)), fileName_(fileName), log_(log), ok_(ok) {}

    void Number(const char* name, double& out, double min, double max) {
        const nlohmann::json* v = Find(name);
        // A missing field is no fault: the value set earlier, by a default or a previous file,
        // stays.
        if (!v) return;
        if (!v->is_number()) return Fail(name, "expected a number");
        const double d = v->get<double>();
        // Both limits are allowed. The negated form also rejects a NaN, which fails both
        // comparisons.
        if (!(d >= min && d <= max))
            return Fail(name, "out of range [" + SectionReader::Text(min) + ", " + SectionReader::Text(max) + "]");
        out = d;
    }
    void Number(const char* name, float& out, double min, double max) {
        // Starts from the current value, so when the field is missing or faulty the last line
        // writes the same float back.
        double d = out;
        Number(name, d, min, max);
        out = static_cast<float>(d);
    }
    void Text(const char* name, std::string& out) {
        const nlohmann::json* v = Find(name);
        if (!v) return;
        if (!v->is_string()) return Fail(name, "expected a text");
        out = v->get<std::string>();
    }
    void Bool(const char* name, bool& out) {
        const nlohmann::json* v = Find(name);
        if (!v) return;
        if (!v->is_boolean()) return Fail(name, "expected true or false");
        out = v->get<bool>();
    }
    void TextMap(const char* name, std::map<std::string, std::string>& out) {
        const nlohmann::json* v = Find(name);
        if (!v) return;
        if (!v->is_object()) return Fail(name, "expected an object of texts");
        // Collected aside so that one bad entry leaves the old map whole. A sound map replaces the
        // old one and is not merged with it: an empty object clears it.
        std::map<std::string, std::string> read;
        for (const auto& [key, value] : v->items()) {
            if (!value.is_string()) return Fail(std::string(name) + "/" + key, "expected a text");
            read[key] = value.get<std::string>();
        }
        out = std::move(read);
    }
    void Status(const char* name, AnalyticsDependencyStatus& out) {
        const nlohmann::json* v = Find(name);
        if (!v) return;
        // The type test must come first, because get<std::string>() throws on a value that is not
        // a text.
        if (!v->is_string() || !ParseAnalyticsDependencyStatus(v->get<std::string>(), out))
            Fail(name, "expected one of \"Available\", \"Missing\", \"UpdateRequired\", \"Disabled\", \"Error\"");
    }
    // Null means missing or of the wrong type, and only the latter is reported, so callers need
    // just one test.
    const nlohmann::json* Array(const char* name) {
        const nlohmann::json* v = Find(name);
        if (v && !v->is_array()) {
            Fail(name, "expected a list");
            return nullptr;
        }
        return v;
    }
    const nlohmann::json* Object(const char* name) {
        const nlohmann::json* v = Find(name);
        if (v && !v->is_object()) {
            Fail(name, "expected an object");
            return nullptr;
        }
        return v;
    }
    // Warns once for every member that is not one of `known`.
    void WarnUnknown(std::initializer_list<const char*> known) {
        // Unknown members leave the success flag alone: a file with a misspelt field still counts
        // as read without error.
        for (const auto& [key, value] : section_.items()) {
            bool found = false;
            for (const char* k : known) found = found || key == k;
            if (!found) log_.Warning(fileName_ + ": " + pointer_ + "/" + key + ": unknown setting, ignored");
        }
    }
    const std::string& pointer() const { return pointer_; }

private:
    // The result points into the parsed document and is valid only as long as that is.
    const nlohmann::json* Find(const char* name) const {
        auto it = section_.find(name);
        return it == section_.end() ? nullptr : &*it;
    }
public:
    // Public because ReadAdNetworks reports its own checks through it. Pointer "/ads/networks/0"
    // and field "name" are logged as "/ads/networks/0/name".
    void Fail(const std::string& field, const std::string& why) {
        log_.Error(fileName_ + ": " + pointer_ + "/" + field + ": " + why + "; keeping the previous value");
        ok_ = false;
    }

private:
    static std::string Text(double d) {
        // A stream prints limits in short form, 3600 rather than the 3600.000000 of
        // std::to_string.
        std::ostringstream s;
        s << d;
        return s.str();
    }

    const nlohmann::json& section_;
    std::string pointer_;
    const std::string& fileName_;
    Log& log_;
    bool& ok_;
};

void ReadAttribution(SectionReader& r, AttributionSimulationSettings& out) {
    r.Number("connectLatencySeconds", out.connectLatencySeconds, 0, kMaxLatencySeconds);
    r.Bool("connectSucceeds", out.connectSucceeds);
    r.Number("deeplinkLatencySeconds", out.deeplinkLatencySeconds, 0, kMaxLatencySeconds);
    r.TextMap("deferredDeeplink", out.deferredDeeplink);
    r.WarnUnknown({"connectLatencySeconds", "connectSucceeds", "deeplinkLatencySeconds", "deferredDeeplink"});
}

void ReadSocial(SectionReader& r, SocialSimulationSettings& out) {
    r.Number("initLatencySeconds", out.initLatencySeconds, 0, kMaxLatencySeconds);
    r.Bool("initSucceeds", out.initSucceeds);
    r.WarnUnknown({"initLatencySeconds", "initSucceeds"});
}

void ReadAnalytics(SectionReader& r, AnalyticsSimulationSettings& out) {
    r.Number("dependencyCheckLatencySeconds", out.dependencyCheckLatencySeconds, 0, kMaxLatencySeconds);
    r.Status("dependencyStatus", out.dependencyStatus);
    r.WarnUnknown({"dependencyCheckLatencySeconds", "dependencyStatus"});
}

// Takes the file name, log and flag besides the reader because each preset gets a nested reader of
// its own.
void ReadHaptics(SectionReader& r, HapticsSettings& out, const std::string& fileName, Log& log, bool& ok) {
    r.Bool("rumble", out.rumble);
    if (const nlohmann::json* presets = r.Object("presets")) {
        for (const auto& [name, shape] : presets->items()) {
            HapticPreset preset;
            const std::string pointer = r.pointer() + "/presets/" + name;
            // "None" is a name the parser accepts, but its entry is never played, so it is refused
            // like an unknown one. `preset` has no value until the parse succeeds, hence the order
            // of the two tests.
            if (!ParseHapticPreset(name, preset) || preset == HapticPreset::None) {
                log.Warning(fileName + ": " + pointer + ": unknown haptic preset, ignored");
                continue;
            }
            if (!shape.is_object()) {
                log.Error(fileName + ": " + pointer + ": expected an object; keeping the previous value");
                ok = false;
                // One faulty preset does not stop the others from being read.
                continue;
            }
            SectionReader s(shape, pointer, fileName, log, ok);
            // The fields are read straight over the current shape, so a preset may be given in
            // part: {"low": 0.2} for LightImpact keeps the default high of 0.35 and 0.04 seconds.
            RumbleShape& target = out.presets[static_cast<size_t>(preset)];
            s.Number("low", target.low, 0, 1);
            s.Number("high", target.high, 0, 1);
            s.Number("seconds", target.seconds, 0, kMaxRumbleSeconds);
            s.WarnUnknown({"low", "high", "seconds"});
        }
    }
    r.WarnUnknown({"rumble", "presets"});
}

// `banner` decides which fields are known: refreshSeconds counts only for banners, adSeconds and
// closableAfterSeconds only for the full-screen formats. The others draw the unknown setting
// warning.
void ReadAdFormat(SectionReader& r, AdFormatSimulationSettings& out, bool banner) {
    r.Number("fillRate", out.fillRate, 0, 1);
    r.Number("loadLatencySeconds", out.loadLatencySeconds, 0, kMaxLatencySeconds);
    r.Number("displayFailureRate", out.displayFailureRate, 0, 1);
    if (banner) {
        // A banner refreshing faster than once a second would flood the session with impressions.
        r.Number("refreshSeconds", out.refreshSeconds, 1, kMaxLatencySeconds);
        r.WarnUnknown({"fillRate", "loadLatencySeconds", "displayFailureRate", "refreshSeconds"});
        return;
    }
    r.Number("adSeconds", out.adSeconds, 0, kMaxLatencySeconds);
    r.Number("closableAfterSeconds", out.closableAfterSeconds, 0, kMaxLatencySeconds);
    r.WarnUnknown({"fillRate", "loadLatencySeconds", "displayFailureRate", "adSeconds", "closableAfterSeconds"});
}

// The list replaces the previous one only when every entry is sound.
void ReadAdNetworks(const nlohmann::json& list, const std::string& pointer, const std::string& fileName, Log& log,
                    bool& ok, std::vector<AdNetworkSimulationSettings>& out) {
    std::vector<AdNetworkSimulationSettings> read;
    bool sound = !list.empty();
    if (!sound) log.Error(fileName + ": " + pointer + ": needs at least one network; keeping the previous value");
    // Stops after the first unsound entry, so faults in later entries are reported only once the
    // earlier one is corrected.
    for (size_t i = 0; i < list.size() && sound; ++i) {
        const std::string at = pointer + "/" + std::to_string(i);
        if (!list[i].is_object()) {
            log.Error(fileName + ": " + at + ": expected an object; keeping the previous networks");
            sound = false;
            break;
        }
        // A flag of its own tells this entry's faults from those of earlier sections, which may
        // already have cleared `ok`.
        bool entryOk = true;
        SectionReader e(list[i], at, fileName, log, entryOk);
        // Each entry starts from the struct's defaults, not from the network previously at this
        // position.
        AdNetworkSimulationSettings n;
        e.Text("name", n.name);
        // The lower limit keeps every weight above zero.
        e.Number("weight", n.weight, 1e-6, 1e6);
        e.Number("revenueMin", n.revenueMin, 0, 1);
        e.Number("revenueMax", n.revenueMax, 0, 1);
        e.WarnUnknown({"name", "weight", "revenueMin", "revenueMax"});
        // Reached with an empty name when the field is missing or "". Testing entryOk first avoids
        // a second error for a name already reported as the wrong type.
        if (entryOk && n.name.empty()) {
            e.Fail("name", "expected a network name");
            entryOk = false;
        }
        // Also catches a missing maximum: revenueMin 0.02 alone leaves revenueMax at its default
        // 0, and the list is refused.
        if (entryOk && n.revenueMax < n.revenueMin) {
            e.Fail("revenueMax", "below revenueMin");
            entryOk = false;
        }
        sound = sound && entryOk;
        read.push_back(std::move(n));
    }
    if (!sound) {
        // Entries report to their own flags, so the failure has to be passed on to the caller
        // here.
        ok = false;
        return;
    }
    out = std::move(read);
}

void ReadAds(SectionReader& r, AdsSimulationSettings& out, const std::string& fileName, Log& log, bool& ok) {
    r.Number("initLatencySeconds", out.initLatencySeconds, 0, kMaxLatencySeconds);
    r.Text("countryCode", out.countryCode);
    r.Bool("inConsentRegion", out.inConsentRegion);
    r.Text("consentFlowError", out.consentFlowError);
    r.Number("autoplayTapChance", out.autoplayTapChance, 0, 1);
    // Ties each section name to its settings, so one loop serves all three formats; the address
    // comparison in the loop picks out the banner.
    const std::pair<const char*, AdFormatSimulationSettings*> formats[] = {
        {"interstitial", &out.interstitial}, {"rewarded", &out.rewarded}, {"banner", &out.banner}};
    for (const auto& [name, target] : formats) {
        if (const nlohmann::json* s = r.Object(name)) {
            SectionReader f(*s, r.pointer() + "/" + name, fileName, log, ok);
            ReadAdFormat(f, *target, target == &out.banner);
        }
    }
    if (const nlohmann::json* list = r.Array("networks"))
        ReadAdNetworks(*list, r.pointer() + "/networks", fileName, log, ok, out.networks);
    r.WarnUnknown({"initLatencySeconds", "countryCode", "inConsentRegion", "consentFlowError", "autoplayTapChance",
                   "interstitial", "rewarded", "banner", "networks"});
}

} // namespace

// The weights 3, 2 and 1 add up to 6, giving shares of one half, one third and one sixth.
std::vector<AdNetworkSimulationSettings> AdsSimulationSettings::DefaultNetworks() {
    // The last one pays below the analytics threshold, so small revenues are carried over.
    return {{"Simulated Exchange", 3, 0.001, 0.02},
            {"Simulated Video Network", 2, 0.004, 0.04},
            {"Simulated Remnant Network", 1, 0.00002, 0.00008}};
}

std::array<RumbleShape, kHapticPresetCount> HapticsSettings::DefaultHapticPresets() {
    // The braces zero all entries, which leaves None, not set below, as a shape without strength
    // or length.
    std::array<RumbleShape, kHapticPresetCount> p{};
    auto set = [&p](HapticPreset preset, float low, float high, float seconds) {
        p[static_cast<size_t>(preset)] = {low, high, seconds};
    };
    set(HapticPreset::Selection, 0.0f, 0.25f, 0.02f);
    set(HapticPreset::Success, 0.3f, 0.6f, 0.15f);
    set(HapticPreset::Warning, 0.5f, 0.5f, 0.2f);
    set(HapticPreset::Failure, 0.8f, 0.4f, 0.3f);
    set(HapticPreset::LightImpact, 0.1f, 0.35f, 0.04f);
    set(HapticPreset::MediumImpact, 0.35f, 0.55f, 0.06f);
    set(HapticPreset::HeavyImpact, 0.8f, 0.8f, 0.08f);
    set(HapticPreset::RigidImpact, 0.2f, 0.9f, 0.03f);
    set(HapticPreset::SoftImpact, 0.4f, 0.1f, 0.06f);
    return p;
}

bool ReadSdkSimulationSettings(const std::string& text, const std::string& fileName, SdkSimulationSettings& out,
                               Log& log) {
    nlohmann::json root;
    // Parsed into a separate value, so `out` stays unchanged until the text has proved to be a
    // JSON object.
    if (engine::JsonTextError error; !engine::ReadJsonText(text, root, error)) {
        log.Error(fileName + ": " + error.Describe() + "; ignoring the file");
        return false;
    }
    if (!root.is_object()) {
        log.Error(fileName + ": /: not a JSON object of SDK settings; ignoring the file");
        return false;
    }
    // Shared by the readers below and never reset: after a fault the remaining sections are still
    // read, so a false result can come with `out` partly updated.
    bool ok = true;
    SectionReader top(root, "", fileName, log, ok);
    if (const nlohmann::json* s = top.Object("attribution")) {
        SectionReader r(*s, "/attribution", fileName, log, ok);
        ReadAttribution(r, out.attribution);
    }
    if (const nlohmann::json* s = top.Object("social")) {
        SectionReader r(*s, "/social", fileName, log, ok);
        ReadSocial(r, out.social);
    }
    if (const nlohmann::json* s = top.Object("analytics")) {
        SectionReader r(*s, "/analytics", fileName, log, ok);
        ReadAnalytics(r, out.analytics);
    }
    if (const nlohmann::json* s = top.Object("haptics")) {
        SectionReader r(*s, "/haptics", fileName, log, ok);
        ReadHaptics(r, out.haptics, fileName, log, ok);
    }
    if (const nlohmann::json* s = top.Object("ads")) {
        SectionReader r(*s, "/ads", fileName, log, ok);
        ReadAds(r, out.ads, fileName, log, ok);
    }
    // Must list every section read above, or a valid one would be warned about as unknown.
    top.WarnUnknown({"attribution", "social", "analytics", "haptics", "ads"});
    return ok;
}

SdkSimulationSettings LoadSdkSimulationSettings(const std::string& assetsDir, const std::string& dataDir, Log& log,
                                                bool* allRead) {
    SdkSimulationSettings settings;
    // Set before any file is looked at, so with no file at all the answer is true.
    if (allRead) *allRead = true;
    auto readOver = [&](const std::filesystem::path& path) {
        std::error_code ec;
        // A missing file is skipped in silence; the error code overload keeps a failed lookup from
        // throwing.
        if (!std::filesystem::is_regular_file(path, ec)) return;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Catches a file that exists but could not be opened.
        if (!in) {
            log.Error(path.string() + ": cannot read the SDK settings; ignoring the file");
            if (allRead) *allRead = false;
            return;
        }
        // The read has to stand before the null test: the other way round, && would skip the file
        // whenever `allRead` is null.
        if (!ReadSdkSimulationSettings(text.str(), path.string(), settings, log) && allRead) *allRead = false;
    };
    if (!assetsDir.empty()) readOver(std::filesystem::path(assetsDir) / kSdkSettingsAssetPath);
    // Read last so that the tester's file wins field by field: if it sets only adSeconds for an ad
    // format, a fillRate of 0.5 from the shipped file stays.
    if (!dataDir.empty()) readOver(std::filesystem::path(dataDir) / kSdkSettingsFileName);
    return settings;
}

} // namespace engine
