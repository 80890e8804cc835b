#pragma once
// The kit's windows on the shipped assets: a world with the UI, tweens, a silent audio system, a platform whose
// address opener is recorded, a haptics recorder and a store that survives restarts of the kit. Start() creates
// the hub object as its template would, in one batch: the hub with a configuration the test may change first,
// the data, vibration, sound, localization, notification and settings managers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/sdk/haptics.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_registration.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_catalog.h"
#include "kit/services/i18n_manager.h"
#include "kit/services/i18n_resources_manager.h"
#include "kit/services/i18n_registration.h"
#include "kit/services/push_notification_manager.h"
#include "kit/services/services_registration.h"
#include "kit/services/setting_manager.h"
#include "kit/services/settings_window.h"
#include "kit/services/sound_manager.h"
#include "kit/services/vibration_manager.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"

namespace windows_test {

namespace fs = std::filesystem;
using namespace Pellara::Hubwork;

struct RecordingHaptics final : engine::Haptics {
    std::vector<engine::HapticPreset> presets;
    void PlayPreset(engine::HapticPreset preset) override { presets.push_back(preset); }
    void PlayConstant(float, float, float) override {}
};

// One run of the kit; a second run on the same folder sees what the first stored.
class KitRun {
public:
    explicit KitRun(const fs::path& dir, int width = 1080, int height = 2340) : dir_(dir) {
        fs::create_directories(dir);
        engine::WorldSettings worldSettings;
        worldSettings.clock = &clock;
        world = std::make_unique<engine::World>(worldSettings);
        world->log().AddSink(&sink);
        prefs = std::make_unique<engine::PlayerPrefs>(engine::PlayerPrefsSettings{(dir / "prefs.sqlite").string()},
                                                      world->log());
        Pellara::ADataManager::Bind(prefs.get(), &world->log());
        db = std::make_unique<engine::AssetDatabase>(std::string(PELLARA_SOURCE_DIR) + "/assets", world->log());
        engine::RegisterStandardLoaders(*db);
        engine::RegisterPrefabLoaders(*db);
        engine::RegisterAudioLoaders(*db);
        RegisterI18nLoaders(*db);
        world->SetService<engine::AssetDatabase>(db.get());
        Pellara::AResourcesManager::Bind(db.get(), &world->log());
        engine::PlatformSettings platformSettings;
        platformSettings.locale = "en_US.UTF-8";
        platformSettings.launcher = [this](const std::string&, const std::vector<std::string>& args) {
            opened.insert(opened.end(), args.begin(), args.end());
            return true;
        };
        platform = std::make_unique<engine::Platform>(platformSettings);
        world->SetService<engine::Platform>(platform.get());
        world->SetService<engine::Haptics>(&haptics);
        engine::UiSettings uiSettings;
        uiSettings.screenWidth = width;
        uiSettings.screenHeight = height;
        ui = std::make_unique<engine::UiSystem>(*world, uiSettings);
        tweens = std::make_unique<engine::TweenSystem>(*world);
        engine::AudioSettings audioSettings;
        audioSettings.silent = true;
        audio = std::make_unique<engine::AudioSystem>(*world, audioSettings);
        engine::TypeRegistry& reg = world->registry();
        engine::RegisterAudioTypes(reg);
        engine::RegisterUiTypes(reg);
        RegisterHubTypes(reg);
        RegisterServicesTypes(reg);
        RegisterI18nTypes(reg);
        config->gamePlId = "pellara";
        config->Vibration = config->SoundEffect = config->SoundMusic = true;
        config->InterstitialInterval = 20;
    }

    ~KitRun() {
        world->Quit();
        Pellara::ADataManager::ForceSave();
        Pellara::ADataManager::Bind(nullptr);
        Pellara::AResourcesManager::Bind(nullptr, nullptr);
        PLManager::instance = {};
        world->log().RemoveSink(&sink);
    }

    void Start() {
        world->BeginCreateBatch();
        hubObject = world->CreateGameObject("PLManager");
        hub = hubObject->AddComponent<PLManager>();
        hub->plConfig = config;
        data = hubObject->AddComponent<PLDataManager>();
        hubObject->AddComponent<VibrationManager>();
        hubObject->AddComponent<PushNotificationManager>();
        auto* sound = hubObject->AddComponent<SoundManager>();
        sound->pfSoundElement = db->Load<engine::Prefab>("Prefabs/Kit/SoundElement");
        resources = world->CreateGameObject("I18nResources", hubObject->transform())->AddComponent<I18nResourcesManager>();
        if (!languages.empty()) {
            resources->catalog = std::make_shared<I18nCatalog>();
            resources->catalog->languages = languages;
        }
        i18n = hubObject->AddComponent<I18nManager>();
        settings = hubObject->AddComponent<SettingManager>();
        settings->defaultSettingsWindowTemplate = db->Load<engine::Prefab>(windowTemplate);
        world->EndCreateBatch();
        window = settings->settingsWindow();
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame();
    }
    void Seconds(double s) { Frames(static_cast<int>(s / 0.01 + 0.5)); }

    size_t Errors() const {
        size_t n = 0;
        for (const auto& e : sink.Entries()) n += e.level == engine::LogLevel::Error;
        return n;
    }

    engine::SimulatedClock clock{0.01};
    std::unique_ptr<engine::World> world;
    engine::MemorySink sink;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::AssetDatabase> db;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::UiSystem> ui;
    std::unique_ptr<engine::TweenSystem> tweens;
    std::unique_ptr<engine::AudioSystem> audio;
    RecordingHaptics haptics;
    std::vector<std::string> opened; // addresses given to the system opener
    std::shared_ptr<PLConfig> config = std::make_shared<PLConfig>();
    std::string windowTemplate = "Prefabs/Kit/SettingsWindow";
    std::vector<std::string> languages; // the catalog's languages; empty: the shipped catalog
    engine::GameObject* hubObject = nullptr;
    PLManager* hub = nullptr;
    PLDataManager* data = nullptr;
    I18nResourcesManager* resources = nullptr;
    I18nManager* i18n = nullptr;
    SettingManager* settings = nullptr;
    SettingsWindow* window = nullptr;

private:
    fs::path dir_;
};

inline fs::path TempDir(const std::string& name) {
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("pellara-windows-" + name + "-" + std::to_string(rd()));
    fs::create_directories(dir);
    return dir;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

} // namespace windows_test
