#pragma once
// PLManager: the single hub of the service kit. Created once from the "PLManager" template before the first
// scene and kept across scene loads; the game reaches every kit manager through it. Every manager writes its own
// property (SetAnalyticsManager(this)...) as the first act of its creation step; the hub never looks them up, so
// a manager absent from the template leaves its property null.
//
// The game must cope with no hub at all (PLManager::instance null) when the template is missing or broken.
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "kit/hub/base_manager.h"

namespace engine {
class TypeRegistry;
class World;
} // namespace engine

namespace Pellara::Hubwork {

class PLConfig;
class ABTestingManager;
class AdsManager;
class AnalyticsManager;
class FBManager;
class I18nManager;
class MmpManager;
class PushNotificationManager;
class RequestManager;
class SettingManager;
class SoundManager;
class VibrationManager;
class PLDataManager;

class PLManager : public BaseManager {
public:
    // The living hub; empty until the hub's creation step.
    static engine::Ref<PLManager> instance;

    // True between an accepted OnGameStarted and the matching OnGameFinished.
    bool HasGameStarted() const { return _hasGameStarted; }

    // The configuration asset (field "plConfig" of the template, {"asset": "PLConfigData"}). When the template
    // sets none, the creation step loads "PLConfigData" (defaults with a warning when missing): never null
    // after the hub's creation step. The shipped template sets none: a referenced asset that is missing would
    // fail the whole template, and the game would run without its hub.
    std::shared_ptr<PLConfig> plConfig;

    ABTestingManager* abTestingManager() const { return _abTestingManager.Get(); }
    AdsManager* adsManager() const { return _adsManager.Get(); }
    AnalyticsManager* analyticsManager() const { return _analyticsManager.Get(); }
    FBManager* fbManager() const { return _fbManager.Get(); }
    I18nManager* i18nManager() const { return _i18nManager.Get(); }
    MmpManager* mmpManager() const { return _mmpManager.Get(); }
    PushNotificationManager* pushNotificationManager() const { return _pushNotificationManager.Get(); }
    RequestManager* requestManager() const { return _requestManager.Get(); }
    SettingManager* settingManager() const { return _settingManager.Get(); }
    SoundManager* soundManager() const { return _soundManager.Get(); }
    VibrationManager* vibrationManager() const { return _vibrationManager.Get(); }
    PLDataManager* dataManager() const { return _dataManager.Get(); }

    // Each written by the manager it names, as the first act of its creation step: SetAdsManager(this).
    // (A Ref, built at the caller where the class is complete, so this header needs no manager header.)
    void SetABTestingManager(engine::Ref<ABTestingManager> manager) { _abTestingManager = std::move(manager); }
    void SetAdsManager(engine::Ref<AdsManager> manager) { _adsManager = std::move(manager); }
    void SetAnalyticsManager(engine::Ref<AnalyticsManager> manager) { _analyticsManager = std::move(manager); }
    void SetFBManager(engine::Ref<FBManager> manager) { _fbManager = std::move(manager); }
    void SetI18nManager(engine::Ref<I18nManager> manager) { _i18nManager = std::move(manager); }
    void SetMmpManager(engine::Ref<MmpManager> manager) { _mmpManager = std::move(manager); }
    void SetPushNotificationManager(engine::Ref<PushNotificationManager> manager) { _pushNotificationManager = std::move(manager); }
    void SetRequestManager(engine::Ref<RequestManager> manager) { _requestManager = std::move(manager); }
    void SetSettingManager(engine::Ref<SettingManager> manager) { _settingManager = std::move(manager); }
    void SetSoundManager(engine::Ref<SoundManager> manager) { _soundManager = std::move(manager); }
    void SetVibrationManager(engine::Ref<VibrationManager> manager) { _vibrationManager = std::move(manager); }
    void SetDataManager(engine::Ref<PLDataManager> manager) { _dataManager = std::move(manager); }

    // Level number of the last accepted OnGameStarted; 0 before the first.
    int currentLevel() const { return _currentLevel; }

    // True in test builds: a debug build (PELLARA_DEBUG_BUILD), the test runner, or a platform installed as a
    // developer build (the program's --dev-build). False in store builds.
    static bool IsTestBuild();
    // Tests force the answer (std::nullopt restores the normal rule).
    static void SetTestBuildOverride(std::optional<bool> value);

    // The stored launch counter (through dataManager; 0 without it).
    int GetPlayerLaunchCount() const;
    // True when the launch counter equals 1.
    bool IsFirstTimeAppLaunched() const;

    // The game reports that level `level` begins; ignored while a level is already started.
    void OnGameStarted(int level);
    // The level ended; ignored when no level is started. The extra data reaches analytics as JSON text:
    // "{}" without data, {"score": score} with a score, the JSON form of `data` otherwise (to_json of T).
    void OnGameFinished(bool levelComplete);
    void OnGameFinished(bool levelComplete, float score);
    template <class T>
        requires(!std::is_arithmetic_v<T>)
    void OnGameFinished(bool levelComplete, const T& data) {
        if (!_hasGameStarted) return;
        std::optional<std::string> json;
        try {
            json = nlohmann::json(data).dump();
        } catch (...) {
            json.reset(); // a failing to_json of the game's type: FinishGame logs it and reports "{}"
        }
        FinishGame(levelComplete, std::move(json));
    }

    // Creation step (rank -20): a second hub destroys its own object; the first becomes the instance, survives
    // scene loads and, outside test builds, clears the configuration's diagnostic switches.
    void Awake() override;
    // Start step: counts the launch; on the 20th launch sends "20_game_launch" once the attribution layer
    // finishes its initialisation.
    void Start() override;

private:
    // `json` empty: the data given could not be serialized (logged here, "{}" reported).
    void FinishGame(bool levelComplete, std::optional<std::string> json);

    bool _hasGameStarted = false;
    int _currentLevel = 0;
    engine::Ref<ABTestingManager> _abTestingManager;
    engine::Ref<AdsManager> _adsManager;
    engine::Ref<AnalyticsManager> _analyticsManager;
    engine::Ref<FBManager> _fbManager;
    engine::Ref<I18nManager> _i18nManager;
    engine::Ref<MmpManager> _mmpManager;
    engine::Ref<PushNotificationManager> _pushNotificationManager;
    engine::Ref<RequestManager> _requestManager;
    engine::Ref<SettingManager> _settingManager;
    engine::Ref<SoundManager> _soundManager;
    engine::Ref<VibrationManager> _vibrationManager;
    engine::Ref<PLDataManager> _dataManager;
};

// PLBootstrapper: creates the hub from its template before the first scene.
class PLBootstrapper {
public:
    // Resource path of the hub template.
    static constexpr const char* TEMPLATE_PATH = "PLManager";
    // Does nothing when a hub lives; otherwise instantiates the "PLManager" template (through the world's
    // AssetDatabase) and keeps it across scene loads. A missing or broken template logs one error naming the
    // file and returns null: the game then runs without a hub.
    static PLManager* ExecutePLManager(engine::World& world);
};

// Registers BaseManager, PLManager (rank -20) and PLDataManager (rank -15).
void RegisterHubTypes(engine::TypeRegistry& registry);

} // namespace Pellara::Hubwork
