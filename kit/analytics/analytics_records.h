#pragma once
// The records of the session analytics document and their JSON form. Every member is written under its own name,
// in declaration order; a text that was never set (an empty optional) is written as null; lists and maps are
// written even when empty. The ads manager fills AdData, the attribution provider fills TenjinData.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Pellara::Hubwork {

using OptionalText = std::optional<std::string>;

enum class LevelStatus { START = 0, PAUSE = 1, UNPAUSE = 2, WIN = 3, LOSE = 4 };

// "START", "PAUSE", "UNPAUSE", "WIN" or "LOSE".
const char* LevelStatusName(LevelStatus status);

struct GameData {
    int level = 0;
    std::string data = "{}"; // the JSON text of the level-end data, embedded as a text value
    LevelStatus status = LevelStatus::START;
    int playtime = 0; // milliseconds
};

struct CustomEvent {
    OptionalText key;
    int value = 0;
};

struct AdData {
    double revenue = 0; // in the ad network's currency; double so small revenues keep their digits
    OptionalText country_code;
    OptionalText currency; // never set: always null
    OptionalText network_name;
    OptionalText ad_unit_id;
    OptionalText network_placement;
    OptionalText placement;
    OptionalText creative_id;
};

struct TenjinData {
    bool is_init = false;
    OptionalText advertising_id;
    OptionalText ad_network;
    OptionalText campaign_id;
    OptionalText campaign_name;
    OptionalText site_id;
    OptionalText referrer;
    OptionalText deferred_deeplink_url;
    bool clicked_tenjin_link = false;
    bool is_first_session = false;
};

struct LevelsData {
    int nb_start = 0;
    int nb_pause = 0;
    int nb_unpause = 0;
    int nb_win = 0;
    int nb_lose = 0;
    std::vector<GameData> levels; // one record per start, pause, resume and end of a level, in time order
};

struct SessionData {
    OptionalText key; // version-4 UUID, 36 lower-case characters
    bool is_first = false;
    bool is_consent_flow_shown = false;
    int consent_flow_status = 0;
    LevelsData levelsData;
    int nb_start = 0; // level starts not yet finished
    int nb_win = 0;
    int nb_lose = 0;
    int playtime = 0;  // milliseconds, truncated
    int time_load = 0; // seconds, rounded half to even
    int time_no_ads = 0;
    int time_ads = 0;
    int fps = 0;
    int fps_no_ads = 0;
    int fps_ads = 0;
    OptionalText app_tracking_status;
    OptionalText push_notif_status;
    TenjinData tenjin;
    OptionalText bundleID;
    OptionalText mmp;
    OptionalText mediation;
    OptionalText installerName;
    OptionalText subplatform;
    std::vector<std::pair<std::string, int>> events; // named counters, in the order of their first use
    std::vector<CustomEvent> customEvents;
    std::vector<GameData> games;
    std::vector<std::string> inApps; // always empty
    std::vector<AdData> ads_interstitial;
    std::vector<AdData> ads_rewarded;
    std::vector<AdData> ads_banner;
    std::vector<AdData> ads_inapp; // always empty
};

struct AppData {
    OptionalText device_key;
    int device_platform = 2; // Android
    OptionalText device_advertising_id;
    OptionalText device_model;
    OptionalText device_os_version;
    int device_memory_size = 0;         // megabytes
    int device_processor_count = 0;
    int device_processor_frequency = 0; // MHz
    OptionalText device_processor_type;
    OptionalText game_key;
    OptionalText game_version;
    OptionalText game_ab_testing;
    OptionalText sdk_version;
    std::optional<SessionData> session; // none between sessions: written as null
};

nlohmann::ordered_json ToJson(const GameData& record);
nlohmann::ordered_json ToJson(const CustomEvent& record);
nlohmann::ordered_json ToJson(const AdData& record);
nlohmann::ordered_json ToJson(const TenjinData& record);
nlohmann::ordered_json ToJson(const LevelsData& record);
nlohmann::ordered_json ToJson(const SessionData& record);
nlohmann::ordered_json ToJson(const AppData& record);

// The JSON text of `document`: compact when indent < 0, else indented by that many spaces. Bytes that are not
// UTF-8 (a device name, an ad network's text) are replaced by U+FFFD instead of failing the whole document.
std::string DumpJson(const nlohmann::ordered_json& document, int indent = -1);

// Nearest whole number, halves to the even neighbour (1.5 -> 2, 2.5 -> 2, -0.5 -> 0), whatever the FPU mode.
// Values outside the int range are clamped to it; NaN gives 0.
int RoundHalfToEven(double value);

// Seconds to whole milliseconds, truncated towards zero and clamped to the int range.
int TruncatedMilliseconds(double seconds);

} // namespace Pellara::Hubwork
