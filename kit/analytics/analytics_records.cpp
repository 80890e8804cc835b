/*
 * Turns the session records into ordered JSON and supplies the number conversions used to fill
 * them. The ToJson overloads nest: the one for AppData calls the one for SessionData, which calls
 * those for levels, ads, attribution and custom events, directly or through List. Insertion order
 * is output order, so moving an assignment moves the member in the posted text. The conversions
 * end in ClampToInt, which keeps extreme or NaN input from reaching an undefined cast.
 */
#include "kit/analytics/analytics_records.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace Pellara::Hubwork {

using nlohmann::ordered_json;

namespace {

// An object with room for `members`: its members are stored in a vector whose const keys make every growth
// copy the values already in it, nested lists included.
ordered_json Object(size_t members) {
    ordered_json j = ordered_json::object();
    // Sets capacity, not content: a count that is too low still gives the right document but
    // brings the copies back. Raise the number passed in when a record gains a member.
    j.get_ref<ordered_json::object_t&>().reserve(members);
    return j;
}

// Keeps unset and empty apart: an unset text becomes null, an empty one becomes "".
ordered_json Text(const OptionalText& text) { return text ? ordered_json(*text) : ordered_json(nullptr); }

template <class Record>
ordered_json List(const std::vector<Record>& records) {
    // Starts as an explicit array so that an empty list is written as [] and not as null, the
    // value of a default-constructed JSON object.
    ordered_json out = ordered_json::array();
    for (const Record& r : records) out.push_back(ToJson(r));
    return out;
}

int ClampToInt(double value) {
    // Casting NaN or an out-of-range double to int is undefined behaviour, so these cases are
    // settled before the cast. Both int limits are exact in a double; 3e9 gives 2147483647.
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    if (value <= lo) return std::numeric_limits<int>::min();
    if (value >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

const char* LevelStatusName(LevelStatus status) {
    switch (status) {
    case LevelStatus::START: return "START";
    case LevelStatus::PAUSE: return "PAUSE";
    case LevelStatus::UNPAUSE: return "UNPAUSE";
    case LevelStatus::WIN: return "WIN";
    case LevelStatus::LOSE: return "LOSE";
    }
    // Reached when the value matches no enumerator, for instance after a cast from an integer.
    return "START";
}

ordered_json ToJson(const GameData& r) {
    ordered_json j = Object(4);
    j["level"] = r.level;
    // Stays a string, not parsed JSON: the text {"a":1} is written with its quotes escaped, and
    // the reader has to parse it a second time. Malformed level data therefore cannot break the
    // document.
    j["data"] = r.data;
    j["status"] = LevelStatusName(r.status);
    j["playtime"] = r.playtime;
    return j;
}

ordered_json ToJson(const CustomEvent& r) {
    ordered_json j = Object(2);
    j["key"] = Text(r.key);
    j["value"] = r.value;
    return j;
}

ordered_json ToJson(const AdData& r) {
    ordered_json j = Object(8);
    j["revenue"] = r.revenue;
    j["country_code"] = Text(r.country_code);
    j["currency"] = Text(r.currency);
    j["network_name"] = Text(r.network_name);
    j["ad_unit_id"] = Text(r.ad_unit_id);
    j["network_placement"] = Text(r.network_placement);
    j["placement"] = Text(r.placement);
    j["creative_id"] = Text(r.creative_id);
    return j;
}

ordered_json ToJson(const TenjinData& r) {
    ordered_json j = Object(10);
    j["is_init"] = r.is_init;
    j["advertising_id"] = Text(r.advertising_id);
    j["ad_network"] = Text(r.ad_network);
    j["campaign_id"] = Text(r.campaign_id);
    j["campaign_name"] = Text(r.campaign_name);
    j["site_id"] = Text(r.site_id);
    j["referrer"] = Text(r.referrer);
    j["deferred_deeplink_url"] = Text(r.deferred_deeplink_url);
    j["clicked_tenjin_link"] = r.clicked_tenjin_link;
    j["is_first_session"] = r.is_first_session;
    return j;
}

ordered_json ToJson(const LevelsData& r) {
    ordered_json j = Object(6);
    j["nb_start"] = r.nb_start;
    j["nb_pause"] = r.nb_pause;
    j["nb_unpause"] = r.nb_unpause;
    j["nb_win"] = r.nb_win;
    j["nb_lose"] = r.nb_lose;
    j["levels"] = List(r.levels);
    return j;
}

ordered_json ToJson(const SessionData& r) {
    ordered_json j = Object(31);
    j["key"] = Text(r.key);
    j["is_first"] = r.is_first;
    j["is_consent_flow_shown"] = r.is_consent_flow_shown;
    j["consent_flow_status"] = r.consent_flow_status;
    // Nested records are built by their own overloads, so a change to LevelsData shows up here
    // without touching this function.
    j["levelsData"] = ToJson(r.levelsData);
    j["nb_start"] = r.nb_start;
    j["nb_win"] = r.nb_win;
    j["nb_lose"] = r.nb_lose;
    j["playtime"] = r.playtime;
    j["time_load"] = r.time_load;
    j["time_no_ads"] = r.time_no_ads;
    j["time_ads"] = r.time_ads;
    j["fps"] = r.fps;
    j["fps_no_ads"] = r.fps_no_ads;
    j["fps_ads"] = r.fps_ads;
    j["app_tracking_status"] = Text(r.app_tracking_status);
    j["push_notif_status"] = Text(r.push_notif_status);
    j["tenjin"] = ToJson(r.tenjin);
    j["bundleID"] = Text(r.bundleID);
    j["mmp"] = Text(r.mmp);
    j["mediation"] = Text(r.mediation);
    j["installerName"] = Text(r.installerName);
    j["subplatform"] = Text(r.subplatform);
    ordered_json events = Object(r.events.size());
    // The list of pairs becomes one object, with counters as members in order of first use. A
    // repeated name would overwrite the earlier count; AnalyticsManager::AddEvent prevents this by
    // keeping names unique.
    for (const auto& [name, count] : r.events) events[name] = count;
    j["events"] = std::move(events);
    j["customEvents"] = List(r.customEvents);
    j["games"] = List(r.games);
    j["inApps"] = r.inApps;
    j["ads_interstitial"] = List(r.ads_interstitial);
    j["ads_rewarded"] = List(r.ads_rewarded);
    j["ads_banner"] = List(r.ads_banner);
    j["ads_inapp"] = List(r.ads_inapp);
    return j;
}

ordered_json ToJson(const AppData& r) {
    ordered_json j = Object(14);
    j["device_key"] = Text(r.device_key);
    j["device_platform"] = r.device_platform;
    j["device_advertising_id"] = Text(r.device_advertising_id);
    j["device_model"] = Text(r.device_model);
    j["device_os_version"] = Text(r.device_os_version);
    j["device_memory_size"] = r.device_memory_size;
    j["device_processor_count"] = r.device_processor_count;
    j["device_processor_frequency"] = r.device_processor_frequency;
    j["device_processor_type"] = Text(r.device_processor_type);
    j["game_key"] = Text(r.game_key);
    j["game_version"] = Text(r.game_version);
    j["game_ab_testing"] = Text(r.game_ab_testing);
    j["sdk_version"] = Text(r.sdk_version);
    // Both branches must be ordered_json for the conditional to compile; the null marks a document
    // written with no session open.
    j["session"] = r.session ? ToJson(*r.session) : ordered_json(nullptr);
    return j;
}

std::string DumpJson(const ordered_json& document, int indent) {
    return document.dump(indent, ' ', false, ordered_json::error_handler_t::replace);
}

int RoundHalfToEven(double value) {
    if (std::isnan(value)) return 0;
    const double below = std::floor(value);
    // Measured from the floor, so it lies between 0 and 1 for negative values too: -1.5 has floor
    // -2 and fraction 0.5. An infinite value makes it NaN, both tests below fail, and the infinity
    // goes on to be clamped.
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5) rounded = below + 1;
    else if (fraction == 0.5) rounded = std::fmod(below, 2.0) == 0 ? below : below + 1;
    return ClampToInt(rounded);
}

// 1.9999 s gives 1999 and anything under a millisecond gives 0. The int range is reached after
// about 24.8 days, and longer times stay at the maximum.
int TruncatedMilliseconds(double seconds) { return ClampToInt(std::trunc(seconds * 1000.0)); }

} // namespace Pellara::Hubwork
