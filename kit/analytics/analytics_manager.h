#pragma once
// AnalyticsManager: records one play session (device and game identity, levels with their play times, ad
// displays and paid impressions, event counters, frame rates with and without ads, the install's attribution)
// and posts the whole record as one JSON document to the games API when the session ends. A session starts at
// the first frame and on return from the background; it ends on going to the background and at quit. Nothing is
// stored on the device: a session that never ends properly is lost.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "kit/analytics/analytics_records.h"
#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

class AnalyticsManager : public BaseManager {
public:
    using AppData = Hubwork::AppData;
    using SessionData = Hubwork::SessionData;
    using LevelsData = Hubwork::LevelsData;
    using GameData = Hubwork::GameData;
    using CustomEvent = Hubwork::CustomEvent;
    using AdData = Hubwork::AdData;
    using TenjinData = Hubwork::TenjinData;

    // When true, DebugSession logs the session.
    static bool SHOW_DEBUG;
    // Number of first frames of a session whose duration counts as loading time.
    static constexpr int TIME_LOAD_NB = 10;
    // Path of the session document on the games API.
    static constexpr const char* SESSION_PATH = "analytics/session";

    // Level reports from the hub. `data` is the JSON text of the level-end data.
    void OnGameStarted(int level);
    void OnGameFinished(bool win, const std::string& data);

    void AddEvent(const std::string& key, int amount = 1);
    void AddCustomEvent(const std::string& key, int amount = 1);
    [[deprecated("Hubwork now uses strings as keys. Please use the other method overload")]]
    void AddCustomEvent(int key, int amount = 1);

    // Ad reporters (the ads manager).
    void InterstitialShow() { AddEvent("interstitial_show"); }
    void InterstitialClick() { AddEvent("interstitial_click"); }
    void RewardedShow() { AddEvent("rewarded_show"); }
    void RewardedClick() { AddEvent("rewarded_click"); }
    void BannerShow() { AddEvent("banner_show"); }
    void BannerClick() { AddEvent("banner_click"); }
    void AddInterstitialAdData(const AdData& ad);
    void AddRewardedAdData(const AdData& ad);
    void AddBannerAdData(const AdData& ad);
    // The frame that follows a full-screen ad spans its closing: it counts nowhere.
    void FullscreenAdClosed() { _skipPlaytimeDelta = true; }

    // Tells whether an interstitial or rewarded ad covers the screen; set by the ads manager at its creation.
    // Unset: never.
    void SetFullscreenAdQuery(std::function<bool()> query) { _fullscreenAdVisible = std::move(query); }

    // The current session, created on demand; its attribution record is refreshed at every call.
    SessionData& GetSession();
    bool HasSession() const { return _appData.session.has_value(); }
    // Compact JSON of the whole document (sent at session end); indented JSON of the session.
    std::string GetAppJson() const;
    std::string GetSessionJson();
    const AppData& appData() const { return _appData; }

    // Frame rates over the counted frames, rounded half to even; 0 without frames or time.
    int GetFps() const;
    int GetFpsNoAds() const;
    int GetFpsAds() const;

    void SessionStart();
    void SessionEnd();
    void DebugSession();

    // "TENJIN" when the configuration's MmpTenjin is on, else "".
    std::string GetMMP() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void FillAppData();
    void AppendLevelRecord(LevelStatus status, const std::string& data, double playtime);
    bool FullscreenAdVisible() const;
    const TenjinData* AttributionRecord() const;

    bool _onStart = false;
    AppData _appData;
    // Index in the session's `games` of the game in progress; none once it is closed or its session ended.
    std::optional<std::size_t> _gameD;
    // The start record of the level in progress; kept across session boundaries.
    std::optional<GameData> _levelData;
    // Seconds of real time; double so hours of frames add up without drift.
    double _gamePlaytime = 0;
    double _levelPlaytime = 0;
    double _sessionPlaytime = 0;
    bool _skipPlaytimeDelta = false;
    double _timeLoad = 0;
    int _timeNb = 0;
    double _fpsNoAdsTime = 0;
    int _fpsNoAdsNb = 0;
    double _fpsAdsTime = 0;
    int _fpsAdsNb = 0;
    bool _missingAttributionLogged = false;
    std::function<bool()> _fullscreenAdVisible;
};

} // namespace Pellara::Hubwork
