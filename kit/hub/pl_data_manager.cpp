/*
 * Keeps the player's persistent values (counters, settings, language, test sample) in the
 * key-value store, with no copy held here, so each getter reads the store afresh. Awake hands the
 * object to the hub and records the time once. The display counters and won levels also feed
 * CheckMmpEvent, which compares the new value with a list of milestones, passes a match to the
 * attribution provider and to analytics, and stores a mark so that it is not repeated.
 */
#include "kit/hub/pl_data_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "engine/core/world.h"
#include "engine/sdk/analytics_sdk.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"

namespace Pellara::Hubwork {

namespace {
// Stored values are read within their valid range: a counter is never negative and can always grow by one; a
// volume is in [0, 1] (1 when the stored one is not a number).
int StoredCount(std::string_view key) {
    // The upper limit is one below the largest int so that the increment methods can add 1 without
    // overflow: a stored 2147483647 reads as 2147483646 and is written back as 2147483647. A
    // stored -3 reads as 0.
    return std::clamp(ADataManager::GetInt(key, 0), 0, std::numeric_limits<int>::max() - 1);
}
float StoredVolume(std::string_view key) {
    const float v = ADataManager::GetFloat(key, 1.0f);
    // NaN is tested first because its comparisons are all false, and std::clamp would hand it back
    // unchanged.
    return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
}
std::function<int()>& ClockOverride() {
    static std::function<int()> unixSeconds;
    return unixSeconds;
}
} // namespace

// The override is shared by all instances. Passing an empty function brings the system clock back,
// since GetTimestamp tests it before calling.
void PLDataManager::SetClockOverride(std::function<int()> unixSeconds) { ClockOverride() = std::move(unixSeconds); }

void PLDataManager::Awake() {
    if (PLManager* hub = plManager()) hub->SetDataManager(this);
    // Written only when absent, so later launches keep the first time and GetDiffTimestamp
    // measures from there. The time comes from GetTimestamp and thus follows a clock override set
    // before Awake.
    if (!ADataManager::HasKey(TIMESTAMP)) ADataManager::SetInt(TIMESTAMP, GetTimestamp());
}

int PLDataManager::GetTimestamp() const {
    if (ClockOverride()) return ClockOverride()();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<int>(ms.count() / 1000);
}

// In seconds; negative when the clock now stands earlier than the stored time.
int PLDataManager::GetDiffTimestamp() const { return GetTimestamp() - ADataManager::GetInt(TIMESTAMP); }

void PLDataManager::SetPlayerLaunchCount(int value) { ADataManager::SetInt(PLAYER_LAUNCH_COUNT, value); }
void PLDataManager::IncrementPlayerLaunchCount() { SetPlayerLaunchCount(GetPlayerLaunchCount() + 1); }
int PLDataManager::GetPlayerLaunchCount() const { return StoredCount(PLAYER_LAUNCH_COUNT); }
void PLDataManager::SetPlayerGameCount(int value) { ADataManager::SetInt(PLAYER_GAME_COUNT, value); }
void PLDataManager::IncrementPlayerGameCount() { SetPlayerGameCount(GetPlayerGameCount() + 1); }
int PLDataManager::GetPlayerGameCount() const { return StoredCount(PLAYER_GAME_COUNT); }

std::string PLDataManager::GetAdvertisingId() const { return ADataManager::GetString(ADVERTISING_ID, ""); }
void PLDataManager::SetAdvertisingId(const std::string& id) { ADataManager::SetString(ADVERTISING_ID, id); }

bool PLDataManager::GetVibration() const { return ADataManager::GetBool(VIBRATION, DEFAULT_VIBRATION); }
void PLDataManager::SetVibration(bool on) { ADataManager::SetBool(VIBRATION, on); }

bool PLDataManager::GetSoundEffect() const {
    // Sound effects count as on only when the switch is on and the volume is not zero, so a stored
    // volume of 0 or below reads as off. The music getter looks at its switch alone.
    return ADataManager::GetBool(SOUNDEFFECT, DEFAULT_SOUNDEFFECT) && GetSoundEffectVolume() != 0.0f;
}
void PLDataManager::SetSoundEffect(bool on) { ADataManager::SetBool(SOUNDEFFECT, on); }
void PLDataManager::ToggleSoundEffect() { SetSoundEffect(!GetSoundEffect()); }
float PLDataManager::GetSoundEffectVolume() const { return StoredVolume(SOUNDEFFECT_VOLUME); }
void PLDataManager::SetSoundEffectVolume(float volume) { ADataManager::SetFloat(SOUNDEFFECT_VOLUME, volume); }

bool PLDataManager::GetSoundMusic() const { return ADataManager::GetBool(SOUNDMUSIC, DEFAULT_SOUNDMUSIC); }
void PLDataManager::SetSoundMusic(bool on) { ADataManager::SetBool(SOUNDMUSIC, on); }
void PLDataManager::ToggleSoundMusic() { SetSoundMusic(!GetSoundMusic()); }
float PLDataManager::GetSoundMusicVolume() const { return StoredVolume(SOUNDMUSIC_VOLUME); }
void PLDataManager::SetSoundMusicVolume(float volume) { ADataManager::SetFloat(SOUNDMUSIC_VOLUME, volume); }

void PLDataManager::SetPlayerSample(const std::string& sample) { ADataManager::SetString(AB_PLAYER_SAMPLE, sample); }
std::string PLDataManager::GetPlayerSample() const { return ADataManager::GetString(AB_PLAYER_SAMPLE, ""); }
bool PLDataManager::HasPlayerSample() const { return ADataManager::HasKey(AB_PLAYER_SAMPLE); }
void PLDataManager::DeletePlayerSample() { ADataManager::DeleteKey(AB_PLAYER_SAMPLE); }

std::map<std::string, double> PLDataManager::GetBasaltRevenue() const {
    // With nothing stored, the "{}" default yields an empty map.
    return ADataManager::GetObject<std::map<std::string, double>>(BASALT_REVENUE, "{}");
}
void PLDataManager::SetBasaltRevenue(const std::map<std::string, double>& revenue) {
    ADataManager::SetObject(BASALT_REVENUE, revenue);
}

void PLDataManager::SetLanguage(const std::string& code) { ADataManager::SetString(LANGUAGE, code); }
std::string PLDataManager::GetLanguage() const { return ADataManager::GetString(LANGUAGE, DEFAULT_LANGUAGE); }
bool PLDataManager::HasLanguage() const { return ADataManager::HasKey(LANGUAGE); }

int PLDataManager::GetInterstitialsNb() const { return StoredCount(INTERSTITIALS_NB); }
void PLDataManager::IncrementInterstitialsNb() {
    // The value is worked out once, stored and then used for the milestone test, so the event name
    // carries the same number as the store.
    const int value = GetInterstitialsNb() + 1;
    ADataManager::SetInt(INTERSTITIALS_NB, value);
    CheckMmpEvent(value, _interstitialsWatchedMilestones, "_interstitials_watched");
}

int PLDataManager::GetRewardedsNb() const { return StoredCount(REWARDEDS_NB); }
void PLDataManager::IncrementRewardedsNb() {
    const int value = GetRewardedsNb() + 1;
    ADataManager::SetInt(REWARDEDS_NB, value);
    CheckMmpEvent(value, _rewardedsWatchedMilestones, "_rewardeds_watched");
}

void PLDataManager::IncrementLevelPlayed(int level, bool win) {
    // A lost level does not count as reached, yet the finished event is logged for wins and losses
    // alike.
    if (win) CheckMmpEvent(level, _levelsReachedMilestones, "_level_reached");
    LogAnalyticsEvent("pl_level_finished");
}

bool PLDataManager::IsMmpEventSent(const std::string& name) const {
    // Each event has its own stored flag, under the MMP_EVENT prefix followed by the event name;
    // changing how names are built would make events already sent look new.
    return ADataManager::GetBool(std::string(MMP_EVENT) + name, false);
}
void PLDataManager::SetMmpEventSent(const std::string& name, bool value) {
    ADataManager::SetBool(std::string(MMP_EVENT) + name, value);
}

bool PLDataManager::GetDebugWindowOpened() const { return ADataManager::GetBool(DEBUG_OPENED, false); }
void PLDataManager::SetDebugWindowOpened(bool opened) { ADataManager::SetBool(DEBUG_OPENED, opened); }

void PLDataManager::CheckMmpEvent(int value, std::span<const int> milestones, std::string_view endString) {
    // The name joins the number and the ending: the tenth interstitial gives
    // "10_interstitials_watched", logged to analytics as "pl_10_interstitials_watched".
    const std::string name = std::to_string(value) + std::string(endString);
    for (const int milestone : milestones) {
        // The match is exact, so a value that jumps past a milestone does not trigger it. The
        // stored mark matters for levels, which can be won again: a second win of the same level
        // sends nothing.
        if (milestone != value || IsMmpEventSent(name)) continue;
        // Offered once per installation: an attribution provider that is not started yet keeps it for later.
        if (PLManager* hub = plManager(); hub && hub->mmpManager()) hub->mmpManager()->SendEvent(name);
        SetMmpEventSent(name, true);
        LogAnalyticsEvent("pl_" + name);
        return;
    }
}

void PLDataManager::LogAnalyticsEvent(const std::string& name) {
    // Without an analytics service the event is dropped, not kept for later as SendEvent does for
    // attribution.
    if (engine::AnalyticsSdk* sdk = world().Service<engine::AnalyticsSdk>()) sdk->LogEvent(name);
}

} // namespace Pellara::Hubwork
