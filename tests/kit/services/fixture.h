#pragma once
// A running kit for one test: the test world with a silent audio system, and a hub object carrying the
// configuration, the data manager and the manager under test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/assets/prefab.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"
#include "tests/support/test_world.h"

namespace services_test {

// The clock steps 0.01 s a frame, so throttle windows land on exact frames.
inline test_support::TestWorldSettings ServicesSettings() {
    test_support::TestWorldSettings settings = test_support::KitSettings(test_support::Systems::Audio);
    settings.frameSeconds = 0.01;
    return settings;
}

struct KitWorld : test_support::TestWorld {
    std::shared_ptr<Pellara::Hubwork::PLConfig> config = std::make_shared<Pellara::Hubwork::PLConfig>();
    engine::GameObject* hubObject = nullptr;
    Pellara::Hubwork::PLManager* hub = nullptr;
    Pellara::Hubwork::PLDataManager* data = nullptr;

    KitWorld() : TestWorld(ServicesSettings()) {}

    // The hub object with the hub, the configuration and the data manager, plus `T` made as a template copy
    // would make it: every creation step in rank order.
    template <class T> T* StartKit(const std::function<void(T&)>& setUp = {}) {
        T* manager = nullptr;
        const test_support::HubObject made = StartHub(config, [&](engine::GameObject& object) {
            manager = object.AddComponent<T>();
            if (setUp) setUp(*manager);
        });
        hubObject = made.object;
        hub = made.hub;
        data = made.data;
        return manager;
    }
};

} // namespace services_test
