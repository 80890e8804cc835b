#pragma once
// PLDataManager: the kit's own stored keys and their defaults, the launch, game and ad counters, the first-run
// timestamp, and the attribution milestone events sent once per installation. Everything is stored through
// ADataManager, so every key below is physically stored with the suffix "1". Rank -15.
#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

class PLDataManager : public BaseManager {
public:
    // Logical keys.
    static constexpr std::string_view PLAYER_LAUNCH_COUNT = "PL_PLAYER_LAUNCH_COUNT";
    static constexpr std::string_view PLAYER_GAME_COUNT = "PL_PLAYER_GAME_COUNT";
    static constexpr std::string_view ADVERTISING_ID = "ADVERTISING_ID";
    static constexpr std::string_view VIBRATION = "VIBRATION";
    static constexpr std::string_view SOUNDEFFECT = "SOUNDEFFECT";
    static constexpr std::string_view SOUNDEFFECT_VOLUME = "SOUNDEFFECT_VOLUME";
    static constexpr std::string_view SOUNDMUSIC = "SOUNDMUSIC";
    static constexpr std::string_view SOUNDMUSIC_VOLUME = "SOUNDMUSIC_VOLUME";
    static constexpr std::string_view AB_PLAYER_SAMPLE = "PL_PLAYER_SAMPLE";
    static constexpr std::string_view BASALT_REVENUE = "BASALT_REVENUE";
    static constexpr std::string_view LANGUAGE = "LANGUAGE";
    static constexpr std::string_view INTERSTITIALS_NB = "INTERSTITIALS_NB";
    static constexpr std::string_view REWARDEDS_NB = "REWARDEDS_NB";
    static constexpr std::string_view TIMESTAMP = "TIMESTAMP";
    static constexpr std::string_view DEBUG_OPENED = "DEBUG_OPENED";
    static constexpr std::string_view MMP_EVENT = "MMP_EVENT_"; // prefix of the per-event sent flags
    // Attribution events offered before the attribution SDK was started, oldest first (a JSON list of names).
    static constexpr std::string_view MMP_PENDING_EVENTS = "MMP_PENDING_EVENTS";

    static constexpr bool DEFAULT_VIBRATION = true;
    static constexpr bool DEFAULT_SOUNDEFFECT = true;
    static constexpr bool DEFAULT_SOUNDMUSIC = true;
    static constexpr std::string_view DEFAULT_LANGUAGE = "EN";

    // Creation step: registers as the hub's dataManager, then stamps the first run ("TIMESTAMP", never rewritten).
    void Awake() override;

    // Current Unix time in whole seconds: the system clock's, or the override's while one is set.
    int GetTimestamp() const;
    // Replaces the system clock for the stamps (tests); null puts the system clock back.
    static void SetClockOverride(std::function<int()> unixSeconds);
    // Seconds since the first run.
    int GetDiffTimestamp() const;

    void SetPlayerLaunchCount(int value);
    void IncrementPlayerLaunchCount();
    int GetPlayerLaunchCount() const;
    void SetPlayerGameCount(int value);
    void IncrementPlayerGameCount();
    int GetPlayerGameCount() const;

    std::string GetAdvertisingId() const;
    void SetAdvertisingId(const std::string& id);

    bool GetVibration() const;
    void SetVibration(bool on);
    // True only when the stored switch is on and the stored effects volume is not 0.
    bool GetSoundEffect() const;
    void SetSoundEffect(bool on);
    void ToggleSoundEffect();
    float GetSoundEffectVolume() const; // [0, 1], 1 by default
    void SetSoundEffectVolume(float volume);
    // The stored switch alone (the music volume is not consulted).
    bool GetSoundMusic() const;
    void SetSoundMusic(bool on);
    void ToggleSoundMusic();
    float GetSoundMusicVolume() const; // [0, 1], 1 by default
    void SetSoundMusicVolume(float volume);

    void SetPlayerSample(const std::string& sample);
    std::string GetPlayerSample() const;
    bool HasPlayerSample() const;
    void DeletePlayerSample();

    // Pending small ad revenues by ad network (JSON object in the store; empty by default).
    std::map<std::string, double> GetBasaltRevenue() const;
    void SetBasaltRevenue(const std::map<std::string, double>& revenue);

    void SetLanguage(const std::string& code);
    std::string GetLanguage() const; // "EN" until a language is stored
    bool HasLanguage() const;

    // Display counters; each increment runs the milestone check with the new value.
    int GetInterstitialsNb() const;
    void IncrementInterstitialsNb();
    int GetRewardedsNb() const;
    void IncrementRewardedsNb();
    // Level end: on a win, the level milestone check; in every case the analytics-SDK event "pl_level_finished".
    void IncrementLevelPlayed(int level, bool win);

    bool IsMmpEventSent(const std::string& name) const;
    void SetMmpEventSent(const std::string& name, bool value);

    bool GetDebugWindowOpened() const;
    void SetDebugWindowOpened(bool opened);

private:
    // At the first milestone equal to `value` whose event "<value><endString>" is not yet sent: sends it through
    // the hub's mmpManager, marks it sent and logs the analytics-SDK event "pl_" + name.
    void CheckMmpEvent(int value, std::span<const int> milestones, std::string_view endString);
    void LogAnalyticsEvent(const std::string& name);

    const std::array<int, 3> _interstitialsWatchedMilestones{10, 15, 20};
    const std::array<int, 3> _rewardedsWatchedMilestones{2, 5, 7};
    const std::array<int, 17> _levelsReachedMilestones{3,  5,  7,   10,  15,  20,  25,  30, 40,
                                                       50, 100, 150, 200, 250, 300, 400, 500};
};

} // namespace Pellara::Hubwork
