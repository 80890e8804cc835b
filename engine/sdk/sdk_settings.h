#pragma once
// Settings of the desktop SDK back ends: how the simulated SDKs answer (latency, success, the deep link's
// campaign data) and how the desktop haptics feel. The defaults below hold for every field a file leaves out.
//
// File format: one JSON object with a section per SDK, each an object of the field names below:
//   { "attribution": { "connectLatencySeconds": 0.5, "connectSucceeds": true, "deeplinkLatencySeconds": 1,
//                      "deferredDeeplink": { "is_first_session": "true" } },
//     "social":      { "initLatencySeconds": 0.5, "initSucceeds": true },
//     "analytics":   { "dependencyCheckLatencySeconds": 0.5, "dependencyStatus": "Available" },
//     "haptics":     { "rumble": true, "presets": { "LightImpact": { "low": 0.1, "high": 0.3, "seconds": 0.04 } } },
//     "ads":         { "initLatencySeconds": 1, "countryCode": "FR", "inConsentRegion": true,
//                      "autoplayTapChance": 0.1, "consentFlowError": "",
//                      "interstitial": { "fillRate": 0.9, "loadLatencySeconds": 1, "displayFailureRate": 0.05,
//                                        "adSeconds": 5, "closableAfterSeconds": 5 },
//                      "rewarded": { ... }, "banner": { ..., "refreshSeconds": 30 },
//                      "networks": [ { "name": "Simulated Exchange", "weight": 3,
//                                      "revenueMin": 0.001, "revenueMax": 0.02 } ] } }
// Latencies are seconds of real time (the unscaled clock), in [0, 3600]; rates and chances are in [0, 1].
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/sdk/analytics_sdk.h"
#include "engine/sdk/haptics.h"

namespace engine {

class Log;

// The shipped file, relative to the assets folder, and the tester's file inside the data folder.
inline constexpr const char* kSdkSettingsAssetPath = "Settings/SdkSimulation.json";
inline constexpr const char* kSdkSettingsFileName = "sdk-settings.json";

struct AttributionSimulationSettings {
    double connectLatencySeconds = 0.5;  // from Connect to the session being open
    bool connectSucceeds = true;         // false: the session never opens and no deep link is answered
    double deeplinkLatencySeconds = 1.0; // from the request, or from the session opening when later, to the answer
    std::map<std::string, std::string> deferredDeeplink; // the answer's campaign data (texts), sent as it stands
};

struct SocialSimulationSettings {
    double initLatencySeconds = 0.5; // from Init to its completion callback
    bool initSucceeds = true;        // false: the callback still runs, IsInitialized stays false
};

struct AnalyticsSimulationSettings {
    double dependencyCheckLatencySeconds = 0.5; // from the request to its answer
    AnalyticsDependencyStatus dependencyStatus = AnalyticsDependencyStatus::Available; // the answer, by name
};

// A rumble on a device with two motors: heavy low-frequency and light high-frequency, each in [0, 1].
struct RumbleShape {
    float low = 0;
    float high = 0;
    float seconds = 0; // [0, 10]
};

struct HapticsSettings {
    bool rumble = true; // play on an attached rumble device; off only writes the requests to the SDK log
    // Indexed by HapticPreset; None's entry is unused.
    std::array<RumbleShape, kHapticPresetCount> presets = DefaultHapticPresets();

    static std::array<RumbleShape, kHapticPresetCount> DefaultHapticPresets();
};

// How one ad format of the simulated ad mediation SDK behaves.
struct AdFormatSimulationSettings {
    double fillRate = 0.9;            // [0, 1] chance that a load finds an ad
    double loadLatencySeconds = 1.0;  // from the load request to its answer
    double displayFailureRate = 0.0;  // [0, 1] chance that showing a loaded ad fails
    double adSeconds = 5.0;           // length of a full-screen ad; the reward is earned at its end
    double closableAfterSeconds = 5.0; // from the display to the close button (rewarded: may be before the end)
    double refreshSeconds = 30.0;     // banners: a new banner ad this long after the last one loaded
};

// One demand source of the simulated mediation: drawn by weight for every ad, paid uniformly in its range
// (US dollars per impression).
struct AdNetworkSimulationSettings {
    std::string name;
    double weight = 1;     // > 0 relative to the others
    double revenueMin = 0; // [0, 1]
    double revenueMax = 0; // [revenueMin, 1]
};

struct AdsSimulationSettings {
    double initLatencySeconds = 1.0; // from Initialize to the initialised answer
    std::string countryCode = "FR";  // the configuration's country
    bool inConsentRegion = true;     // the consent platform places the user in the GDPR region
    std::string consentFlowError;    // "" the consent flow ends normally; else it ends with this error
    double autoplayTapChance = 0.1;  // [0, 1] chance that the autoplay viewer taps a full-screen ad
    AdFormatSimulationSettings interstitial;
    AdFormatSimulationSettings rewarded{0.9, 1.0, 0.0, 15.0, 3.0, 30.0};
    AdFormatSimulationSettings banner{0.9, 1.0, 0.0, 0.0, 0.0, 30.0};
    std::vector<AdNetworkSimulationSettings> networks = DefaultNetworks();

    static std::vector<AdNetworkSimulationSettings> DefaultNetworks();
};

struct SdkSimulationSettings {
    AttributionSimulationSettings attribution;
    SocialSimulationSettings social;
    AnalyticsSimulationSettings analytics;
    HapticsSettings haptics;
    AdsSimulationSettings ads;
};

// Reads `text` (the JSON of `fileName`) over the values in `out`. A field of the wrong type or out of its limits
// logs an error "<fileName>: <JSON pointer>: <reason>" and keeps its value; unknown sections and fields log a
// warning. Text that is not a JSON object logs one error and leaves `out` unchanged. False when an error was
// reported.
bool ReadSdkSimulationSettings(const std::string& text, const std::string& fileName, SdkSimulationSettings& out,
                               Log& log);

// The defaults, then <assetsDir>/Settings/SdkSimulation.json, then <dataDir>/sdk-settings.json, each read over
// the last when it exists. Either folder may be empty (skipped). `allRead`, when given, tells whether every file
// that exists was read without an error.
SdkSimulationSettings LoadSdkSimulationSettings(const std::string& assetsDir, const std::string& dataDir, Log& log,
                                                bool* allRead = nullptr);

} // namespace engine
