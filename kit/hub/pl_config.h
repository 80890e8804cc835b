#pragma once
// PLConfig: the kit's configuration, one packaged JSON asset per game ("PLConfigData.json"). The kit only reads
// it at run time, except that the hub clears the diagnostic switches (activeLogs, ABDebugLog) in store builds.
//
// File format: one JSON object whose members are the field names below; every member is optional (an absent
// one keeps its default). An unknown member or a value of the wrong type is an error naming the field and the
// file, and that field keeps its default. "none" defaults are empty texts; a text field also accepts null.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"

namespace engine {
class AssetDatabase;
class Log;
} // namespace engine

namespace Pellara::Hubwork {

// Diagnostic log categories, combined as flags in PLConfig::activeLogs. In the file: a list of member names
// (["HWResourceLoad", "HWRequests"]) or the integer of the combined flags.
enum class PLLogCategories : uint32_t {
    None = 0,
    HWResourceLoad = 1, // the resource loader's lines
    HWRequests = 2,     // the request client's lines
    ApplovinMax = 4,    // the ad mediation SDK's verbose logging
};
constexpr PLLogCategories operator|(PLLogCategories a, PLLogCategories b) {
    return static_cast<PLLogCategories>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr PLLogCategories operator&(PLLogCategories a, PLLogCategories b) {
    return static_cast<PLLogCategories>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}

class PLConfig final : public engine::Asset {
public:
    // Version of the service kit; reported in analytics and shown in the settings window.
    static constexpr std::string_view VERSION = "2.19.1";

    // One automatic local notification (read from the file, unused on this platform).
    struct Notification {
        std::string key;
        std::string title;
        std::string message;
        int minutes = 0; // delay in minutes
        bool repeats = false;
        bool optionAlert = true;
        bool optionSound = true;
        bool optionBadge = true;
        int numberBadge = 0;
    };

    std::string gamePlId; // the game key on the maker's platform
    bool Vibration = false;
    bool VibrationDebugLog = false;
    bool SoundEffect = false;
    bool SoundMusic = false;
    bool NotifAuthorizationAlert = true;
    bool NotifAuthorizationBadge = true;
    bool NotifAuthorizationSound = true;
    std::vector<Notification> NotificationsAuto;
    uint32_t ABVersion = 1;     // generation of the A/B test, part of every sample name
    std::string ABForcedSample; // when not empty, test builds report this sample
    std::vector<std::string> ABSamples;
    bool ABDebugLog = true; // cleared in store builds
    bool UseBanners = true;
    bool UseBannersInEditor = true;

    bool TransparentBannerBackground() const { return _transparentBannerBackground; }
    bool displayBannerOnStart() const { return _displayBannerOnStart; }

    float InterstitialInterval = 20; // seconds between two interstitials; negative switches them off
    bool rewardedResetDelay = false;
    bool useCustomFirstInterDelay = false;
    float firstInterstitialDelay = 300; // seconds, first interstitial of the first launch

    bool SkipFirstInterCall() const { return _skipFirstInterCall; }
    bool PauseGameDuringAd() const { return _pauseGameDuringAd; }

    PLLogCategories activeLogs = PLLogCategories::None; // combined flags; cleared in store builds
    bool overrideSettingsWindow = false;
    std::string newSettingsWindowTemplate; // resource path of the game's settings window template; "" = none

    std::string Name;
    std::string FbAppId; // empty disables the social SDK
    std::string FbClientToken;
    std::string appleId;
    bool MmpTenjin = true; // the attribution provider is enabled
    std::string AdMobAndroidAppId;
    std::string AdMobIosAppId;
    std::string IosInterstitial;
    std::string IosRewarded;
    std::string IosBanner;
    std::string AndroidInterstitial; // an empty ad unit key disables its format
    std::string AndroidRewarded;
    std::string AndroidBanner;
    std::string AmazonIosAppID;
    std::string AmazonIosInterstitial;
    std::string AmazonIosRewarded;
    std::string AmazonIosBanner;
    std::string AmazonAndroidAppID;
    std::string AmazonAndroidInterstitial;
    std::string AmazonAndroidRewarded;
    std::string AmazonAndroidBanner;

    // True when `category` is among activeLogs.
    bool HasLog(PLLogCategories category) const { return (activeLogs & category) != PLLogCategories::None; }

    // The device's unique identifier (64 hex characters: the machine's identifier hashed with the package
    // identifier). Set by the hub from the platform; until then worked out once from this machine.
    const std::string& deviceKey() const;
    void SetDeviceKey(std::string key) { _deviceKey = std::move(key); }

    // "[Hubwork][CONFIG]" immediately followed by `msg`, at warning level, to the log the asset was loaded with.
    void LogWarning(std::string_view msg) const;
    void SetLog(engine::Log* log) { _log = log; }

    // Reserved to the configuration tooling and to tests.
    void SetTransparentBannerBackground(bool v) { _transparentBannerBackground = v; }
    void SetDisplayBannerOnStart(bool v) { _displayBannerOnStart = v; }
    void SetSkipFirstInterCall(bool v) { _skipFirstInterCall = v; }
    void SetPauseGameDuringAd(bool v) { _pauseGameDuringAd = v; }

    // Reads the configuration from JSON text. Faults are reported to `log` as "<file>: <pointer>: <message>",
    // the first also in `firstFault` when given; returns null only when the text is not a JSON object (a faulty
    // field keeps its default).
    static std::shared_ptr<PLConfig> Parse(std::string_view text, const std::string& file, engine::Log& log,
                                           std::string* firstFault = nullptr);

    // Loads the asset "PLConfigData" through `db`. A missing (or unreadable) asset yields the defaults and one
    // warning; `db` may be null (no asset database: the defaults and the warning).
    static std::shared_ptr<PLConfig> Create(engine::AssetDatabase* db, engine::Log& log);

private:
    bool _transparentBannerBackground = false;
    bool _displayBannerOnStart = true;
    bool _skipFirstInterCall = true;
    bool _pauseGameDuringAd = true;
    mutable std::string _deviceKey;
    engine::Log* _log = nullptr;
};

// Resource path of the configuration asset.
inline constexpr std::string_view PL_CONFIG_PATH = "PLConfigData";

// Registers the loader of PLConfig assets (".json" files loaded as PLConfig).
void RegisterHubLoaders(engine::AssetDatabase& db);

} // namespace Pellara::Hubwork
