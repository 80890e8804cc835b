#pragma once
// The kit's windows on the shipped assets: the test world with the UI, tweens, a silent audio system, a haptics
// recorder, and a store that survives restarts of the kit. Start() creates
// the hub object as its template would, in one batch: the hub with a configuration the test may change first,
// the data, vibration, sound, localization, notification and settings managers.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/prefab.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/sdk/haptics.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_catalog.h"
#include "kit/services/i18n_manager.h"
#include "kit/services/i18n_resources_manager.h"
#include "kit/services/push_notification_manager.h"
#include "kit/services/setting_manager.h"
#include "kit/services/settings_window.h"
#include "kit/services/sound_manager.h"
#include "kit/services/vibration_manager.h"
#include "shared/store/a_data_manager.h"
#include "tests/support/test_world.h"

namespace windows_test {

namespace fs = std::filesystem;
using namespace Pellara::Hubwork;

struct RecordingHaptics final : engine::Haptics {
    std::vector<engine::HapticPreset> presets;
    void PlayPreset(engine::HapticPreset preset) override { presets.push_back(preset); }
    void PlayConstant(float, float, float) override {}
};

// One run of the kit; a second run on the same folder sees what the first stored.
class KitRun : public test_support::TestWorld {
public:
    explicit KitRun(const fs::path& dir, int width = 1080, int height = 2340) : TestWorld(Settings(dir, width, height)) {
        world.SetService<engine::Haptics>(&haptics);
        config->gamePlId = "pellara";
        config->Vibration = config->SoundEffect = config->SoundMusic = true;
        config->InterstitialInterval = 20;
    }
    ~KitRun() override { world.Quit(); } // while the haptics recorder lives

    // Real seconds, in frames of 0.01 s whatever the time scale.
    void Seconds(double s) { Frames(static_cast<int>(s / 0.01 + 0.5)); }

    void Start() {
        const test_support::HubObject made = StartHub(config, [this](engine::GameObject& go) {
            go.AddComponent<VibrationManager>();
            go.AddComponent<PushNotificationManager>();
            auto* sound = go.AddComponent<SoundManager>();
            sound->pfSoundElement = assets->Load<engine::Prefab>("Prefabs/Kit/SoundElement");
            resources = world.CreateGameObject("I18nResources", go.transform())->AddComponent<I18nResourcesManager>();
            if (!languages.empty()) {
                resources->catalog = std::make_shared<I18nCatalog>();
                resources->catalog->languages = languages;
            }
            i18n = go.AddComponent<I18nManager>();
            settings = go.AddComponent<SettingManager>();
            settings->defaultSettingsWindowTemplate = assets->Load<engine::Prefab>(windowTemplate);
        });
        hubObject = made.object;
        hub = made.hub;
        data = made.data;
        window = settings->settingsWindow();
        Frames(1);
    }

    RecordingHaptics haptics;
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
    // Frames of 0.01 s, the UI at `width` x `height`, tweens and a silent audio system.
    static test_support::TestWorldSettings Settings(const fs::path& dir, int width, int height) {
        test_support::TestWorldSettings settings =
            test_support::KitSettings(test_support::Systems::Ui | test_support::Systems::Tweens |
                                      test_support::Systems::Audio);
        settings.frameSeconds = 0.01;
        settings.folder = dir;
        settings.screenWidth = width;
        settings.screenHeight = height;
        settings.platformSettings.locale = "en_US.UTF-8";
        return settings;
    }
};

class WindowTest : public ::testing::Test {
protected:
    test_support::TempDir dir{"pellara-windows"};
};

} // namespace windows_test
