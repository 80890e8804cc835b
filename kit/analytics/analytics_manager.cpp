/*
 * Keeps one session record inside _appData and running totals beside it. Update adds frame times
 * to the totals, level and ad reports write into the record, and SessionEnd turns the totals into
 * the record's figures, then posts and clears it. Reporters go through GetSession, which opens a
 * session when none is open, so a report may arrive before Start. The game in progress ends with
 * its session, while the level in progress outlives it, so the two are tracked separately.
 */
#include "kit/analytics/analytics_manager.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/uuid.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/analytics/request_manager.h"
#include "kit/ads/ads_manager.h"
#include "kit/analytics/tenjin_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/push_notification_manager.h"

namespace Pellara::Hubwork {

bool AnalyticsManager::SHOW_DEBUG = false;

namespace {

int FramesPerSecond(int frames, double seconds) {
    // Either guard gives 0 instead of a division by zero. 119 frames in 2 seconds are 59.5,
    // rounded to 60; 117 frames are 58.5, rounded to 58.
    if (frames == 0 || seconds <= 0) return 0;
    return RoundHalfToEven(static_cast<double>(frames) / seconds);
}

} // namespace

void AnalyticsManager::Awake() {
    if (PLManager* hub = plManager()) hub->SetAnalyticsManager(this);
}

void AnalyticsManager::Start() {
    FillAppData();
    SessionStart();
    // Set last: until then OnApplicationPause ignores pause and resume calls, so neither can end
    // or reopen a session before the identity fields are filled.
    _onStart = true;
}

void AnalyticsManager::FillAppData() {
    // A session opened before the first frame (a level reported early) is kept.
    std::optional<SessionData> session = std::move(_appData.session);
    // Resets the identity fields to their defaults, so a source that is absent below leaves null
    // or default values. The session is moved out first and put back after, with its games list
    // intact, so the index in _gameD stays valid.
    _appData = AppData{};
    _appData.session = std::move(session);

    PLManager* hub = plManager();
    if (const RequestManager* request = hub ? hub->requestManager() : nullptr) {
        _appData.device_key = request->GetDeviceKey();
        _appData.device_platform = request->GetDevicePlatform();
        _appData.device_advertising_id = request->GetAdvertisingId();
        _appData.game_key = request->GetGameKey();
        _appData.game_version = request->GetGameVersion();
        _appData.game_ab_testing = request->GetGameAbTesting();
    } else {
        world().log().Warning("[Hubwork - Analytics] no RequestManager on the hub: the session document has no "
                              "game identity and will not be sent");
    }
    if (const engine::Platform* platform = world().Service<engine::Platform>()) {
        _appData.device_model = platform->DeviceModel();
        _appData.device_os_version = platform->OperatingSystem();
        _appData.device_memory_size = platform->SystemMemoryMb();
        _appData.device_processor_count = platform->ProcessorCount();
        _appData.device_processor_frequency = platform->ProcessorFrequencyMhz();
        _appData.device_processor_type = platform->ProcessorType();
    }
    _appData.sdk_version = std::string(PLConfig::VERSION);
}

// Walks hub, MmpManager and TenjinManager, giving null at the first missing link. The pointer
// refers to the provider's own record, so GetSession copies it at once instead of keeping it.
const TenjinData* AnalyticsManager::AttributionRecord() const {
    PLManager* hub = plManager();
    MmpManager* mmp = hub ? hub->mmpManager() : nullptr;
    const TenjinManager* tenjin = mmp ? mmp->tenjinManager.Get() : nullptr;
    return tenjin ? &tenjin->tenjinData : nullptr;
}

// The returned reference is valid until SessionEnd resets the session, so callers should not hold
// it across that call.
AnalyticsManager::SessionData& AnalyticsManager::GetSession() {
    if (!_appData.session) {
        SessionData& s = _appData.session.emplace();
        // These totals belong to the session and restart with it. The game and level times are
        // left alone here: OnGameStarted and SessionStart reset them.
        _sessionPlaytime = 0;
        _timeLoad = 0;
        _timeNb = 0;
        _fpsNoAdsTime = 0;
        _fpsNoAdsNb = 0;
        _fpsAdsTime = 0;
        _fpsAdsNb = 0;
        s.key = engine::NewUuidV4();
        s.mmp = GetMMP();
        s.mediation = "APPLOVIN";
        s.subplatform = "Google";
        if (const engine::Platform* platform = world().Service<engine::Platform>()) {
            s.bundleID = platform->PackageId();
            s.installerName = platform->InstallerName();
        }
        _missingAttributionLogged = false;
    }
    SessionData& session = *_appData.session;
    if (const TenjinData* tenjin = AttributionRecord()) {
        // Copied at each call, not just at creation, so attribution data that the provider
        // receives after the session opened still reaches the document.
        session.tenjin = *tenjin;
    } else if (!_missingAttributionLogged) {
        // Limits the error to one per session, since this method runs for each report.
        _missingAttributionLogged = true;
        world().log().Error("[Hubwork - Analytics] no TenjinManager on the hub's MmpManager: the session's "
                            "attribution record stays empty");
    }
    return session;
}

std::string AnalyticsManager::GetAppJson() const { return DumpJson(ToJson(_appData)); }

std::string AnalyticsManager::GetSessionJson() { return DumpJson(ToJson(GetSession()), 2); }

void AnalyticsManager::DebugSession() {
    // The flag is tested first because GetSessionJson goes through GetSession and would open a
    // session as a side effect.
    if (SHOW_DEBUG) world().log().Info("DebugSession " + GetSessionJson());
}

std::string AnalyticsManager::GetMMP() const {
    PLManager* hub = plManager();
    return hub && hub->plConfig && hub->plConfig->MmpTenjin ? "TENJIN" : "";
}

int AnalyticsManager::GetFps() const {
    // Pools frames and seconds before dividing, rather than averaging the two rates: 600 frames in
    // 10 s without ads and 30 frames in 1 s with ads give 630 / 11, so 57.
    return FramesPerSecond(_fpsNoAdsNb + _fpsAdsNb, _fpsNoAdsTime + _fpsAdsTime);
}
int AnalyticsManager::GetFpsNoAds() const { return FramesPerSecond(_fpsNoAdsNb, _fpsNoAdsTime); }
int AnalyticsManager::GetFpsAds() const { return FramesPerSecond(_fpsAdsNb, _fpsAdsTime); }

void AnalyticsManager::AppendLevelRecord(LevelStatus status, const std::string& data, double playtime) {
    GameData record;
    record.level = _levelData ? _levelData->level : 0;
    record.data = data;
    record.status = status;
    record.playtime = TruncatedMilliseconds(playtime);
    GetSession().levelsData.levels.push_back(std::move(record));
}

void AnalyticsManager::SessionStart() {
    if (!_appData.session) {
        GetSession();
        DebugSession();
    }
    // A level still in progress from the previous session continues here: its clock restarts at 0,
    // so the time recorded at its end covers this session's part alone.
    if (_levelData) {
        _levelPlaytime = 0;
        AppendLevelRecord(LevelStatus::UNPAUSE, "{}", 0);
        GetSession().levelsData.nb_unpause += 1;
    }
}

void AnalyticsManager::SessionEnd() {
    if (!_appData.session) return;
    PLManager* hub = plManager();
    RequestManager* request = hub ? hub->requestManager() : nullptr;
    // Read again because the identifier may have arrived after FillAppData ran.
    if (request) _appData.device_advertising_id = request->GetAdvertisingId();

    SessionData& s = GetSession();
    s.is_first = hub && hub->IsFirstTimeAppLaunched();
    s.is_consent_flow_shown = false;
    s.consent_flow_status = 0;
    s.playtime = TruncatedMilliseconds(_sessionPlaytime);
    s.time_load = RoundHalfToEven(_timeLoad);
    s.time_ads = RoundHalfToEven(_fpsAdsTime);
    s.time_no_ads = RoundHalfToEven(_fpsNoAdsTime);
    s.fps = GetFps();
    s.fps_ads = GetFpsAds();
    s.fps_no_ads = GetFpsNoAds();
    s.app_tracking_status = hub && hub->adsManager() ? hub->adsManager()->GetAppTrackingStatus() : "";
    PushNotificationManager* notifications = hub ? hub->pushNotificationManager() : nullptr;
    s.push_notif_status = notifications ? notifications->GetStatus() : std::string();
    // A game still open has 0 here, as its time is otherwise written when it finishes or the next
    // one starts. _gamePlaytime still belongs to the last game, so a finished game of 0 ms gets
    // the same value again.
    if (!s.games.empty() && s.games.back().playtime == 0)
        s.games.back().playtime = TruncatedMilliseconds(_gamePlaytime);
    // _levelData is kept after this record so that SessionStart can write the matching UNPAUSE.
    if (_levelData) {
        AppendLevelRecord(LevelStatus::PAUSE, "{}", _levelPlaytime);
        s.levelsData.nb_pause += 1;
    }

    // The JSON must be built before the reset below, or the session would be written as null. No
    // callback is given, so the outcome of the post is not observed.
    if (request) request->SendPost(request->GetUrlEmpty(SESSION_PATH), GetAppJson());
    DebugSession();

    // DebugSession has to come before this line, since its GetSession call would open a new
    // session. _gameD goes too, because its index points into the list being destroyed.
    _appData.session.reset();
    _gameD.reset();
}

void AnalyticsManager::Update() {
    const double d = world().time().unscaledDeltaTime;
    // Drops the whole frame, from play time, loading time and frame rates alike, after a resume or
    // the closing of a full-screen ad.
    if (_skipPlaytimeDelta) {
        _skipPlaytimeDelta = false;
        return;
    }
    const bool adVisible = FullscreenAdVisible();
    if (!adVisible) {
        _sessionPlaytime += d;
        if (_gameD) _gamePlaytime += d;
        if (_levelData) _levelPlaytime += d;
    }
    // Loading frames count as play time above but stay out of the frame rates. Ten frames of 0.25
    // s make _timeLoad 2.5, which SessionEnd rounds to 2.
    if (_timeNb < TIME_LOAD_NB) {
        _timeLoad += d;
        ++_timeNb;
        return;
    }
    if (adVisible) {
        _fpsAdsTime += d;
        ++_fpsAdsNb;
    } else {
        _fpsNoAdsTime += d;
        ++_fpsNoAdsNb;
    }
}

// The query is tested before the call because calling an empty std::function throws.
bool AnalyticsManager::FullscreenAdVisible() const { return _fullscreenAdVisible && _fullscreenAdVisible(); }

void AnalyticsManager::OnApplicationPause(bool paused) {
    if (!_onStart) return;
    if (paused) {
        SessionEnd();
    } else {
        SessionStart();
        _skipPlaytimeDelta = true;
    }
}

void AnalyticsManager::OnApplicationQuit() {
    BaseManager::OnApplicationQuit();
    // Returns at once when going to the background already ended the session and no report has
    // opened another, so the same session is not posted twice.
    SessionEnd();
}

void AnalyticsManager::OnGameStarted(int level) {
    SessionData& s = GetSession();
    // A game still open when another starts gets its time but keeps its START status and stays
    // counted in nb_start.
    if (_gameD) s.games[*_gameD].playtime = TruncatedMilliseconds(_gamePlaytime);
    GameData game;
    game.level = level;
    _gamePlaytime = 0;
    _levelPlaytime = 0;
    s.games.push_back(game);
    // An index, not a pointer, because later push_back calls may move the list's storage.
    _gameD = s.games.size() - 1;
    s.nb_start += 1;

    _levelData = game;
    s.levelsData.levels.push_back(game);
    s.levelsData.nb_start += 1;
    DebugSession();
}

void AnalyticsManager::OnGameFinished(bool win, const std::string& data) {
    const LevelStatus status = win ? LevelStatus::WIN : LevelStatus::LOSE;
    // Skipped when the session in which the game started has ended. Start a level, leave after 20
    // s, return and win 10 s later: the first session holds the game with 20000 ms, and the second
    // holds UNPAUSE and a WIN record of 10000 ms in levelsData.
    if (_gameD) {
        SessionData& s = GetSession();
        GameData& game = s.games[*_gameD];
        game.data = data;
        game.playtime = TruncatedMilliseconds(_gamePlaytime);
        game.status = status;
        // Leaves nb_start as the count of unfinished starts; levelsData.nb_start is not reduced
        // and counts the starts in the session.
        s.nb_start -= 1;
        if (win) s.nb_win += 1;
        else s.nb_lose += 1;
        _gameD.reset();
        DebugSession();
    }
    if (_levelData) {
        AppendLevelRecord(status, data, _levelPlaytime);
        LevelsData& levels = GetSession().levelsData;
        if (win) levels.nb_win += 1;
        else levels.nb_lose += 1;
        DebugSession();
        // Cleared last because AppendLevelRecord reads the level number from it.
        _levelData.reset();
    }
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) {
    auto& events = GetSession().events;
    // A linear search keeps the counters in order of first use. Two calls with the same key and
    // amount 1 leave one entry of 2.
    auto it = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.first == key; });
    if (it == events.end()) events.emplace_back(key, amount);
    else it->second += amount;
    DebugSession();
}

void AnalyticsManager::AddCustomEvent(const std::string& key, int amount) {
    // Appends without merging: two calls with the same key leave two entries, unlike AddEvent.
    GetSession().customEvents.push_back(CustomEvent{key, amount});
}

void AnalyticsManager::AddCustomEvent(int, int) {}

void AnalyticsManager::AddInterstitialAdData(const AdData& ad) { GetSession().ads_interstitial.push_back(ad); }
void AnalyticsManager::AddRewardedAdData(const AdData& ad) { GetSession().ads_rewarded.push_back(ad); }
void AnalyticsManager::AddBannerAdData(const AdData& ad) { GetSession().ads_banner.push_back(ad); }

} // namespace Pellara::Hubwork
