/*
 * Checks which vibration requests get through the manager to the haptics port. A recording port is
 * installed in the world before the manager starts; it keeps the calls that pass the gates and the
 * throttle, in order, and the tests compare that list. Throttle windows follow game time, which
 * moves 0.01 s for each frame run at normal scale. The gate suite builds its own world, since it
 * needs other settings at the start.
 */
#include "kit/services/vibration_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"

using engine::HapticPreset;
using Pellara::Hubwork::VibrationManager;

namespace {

// Records what reaches the haptics port.
struct RecordingHaptics final : engine::Haptics {
    // Both kinds of call share one list so that their order is kept: a preset carries zeros for
    // the numbers, a constant vibration carries the preset None.
    struct Call {
        HapticPreset preset;
        float amplitude, frequency, duration;
    };
    std::vector<Call> calls;
    void PlayPreset(HapticPreset preset) override { calls.push_back({preset, 0, 0, 0}); }
    void PlayConstant(float amplitude, float frequency, float duration) override {
        calls.push_back({HapticPreset::None, amplitude, frequency, duration});
    }
    std::vector<HapticPreset> Presets() const {
        std::vector<HapticPreset> out;
        for (const Call& c : calls) out.push_back(c.preset);
        return out;
    }
};

class VibrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before StartKit, so the recorder is already in place when the manager is created.
        kit.world.SetService<engine::Haptics>(&haptics);
        kit.config->Vibration = true;
        vibration = kit.StartKit<VibrationManager>();
        kit.Frames(1);
    }

    services_test::KitWorld kit;
    RecordingHaptics haptics;
    VibrationManager* vibration = nullptr;
};

TEST_F(VibrationTest, RegistersInTheHub) { EXPECT_EQ(kit.hub->vibrationManager(), vibration); }

TEST_F(VibrationTest, EveryPresetReachesThePort) {
    // Lambdas, not member pointers: calls through pointers to members trip a known false alarm of GCC's undefined-behaviour sanitizer.
    using Op = void (*)(VibrationManager&);
    const std::vector<std::pair<Op, HapticPreset>> cases = {
        {[](VibrationManager& v) { v.SoftImpact(); }, HapticPreset::SoftImpact},
        {[](VibrationManager& v) { v.LightImpact(); }, HapticPreset::LightImpact},
        {[](VibrationManager& v) { v.MediumImpact(); }, HapticPreset::MediumImpact},
        {[](VibrationManager& v) { v.HeavyImpact(); }, HapticPreset::HeavyImpact},
        {[](VibrationManager& v) { v.RigidImpact(); }, HapticPreset::RigidImpact},
        {[](VibrationManager& v) { v.Failure(); }, HapticPreset::Failure},
        {[](VibrationManager& v) { v.Selection(); }, HapticPreset::Selection},
        {[](VibrationManager& v) { v.Success(); }, HapticPreset::Success},
        {[](VibrationManager& v) { v.Warning(); }, HapticPreset::Warning},
    };
    std::vector<HapticPreset> expected;
    for (const auto& [op, preset] : cases) {
        op(*vibration);
        expected.push_back(preset);
    }
    EXPECT_EQ(haptics.Presets(), expected); // distinct keys: none throttles another

    vibration->CustomVibration(0.5f, 0.2f, 0.3f);
    // The custom vibration adds exactly one call to the nine presets, making ten.
    ASSERT_EQ(haptics.calls.size(), cases.size() + 1);
    const auto& custom = haptics.calls.back();
    EXPECT_EQ(custom.preset, HapticPreset::None);
    EXPECT_FLOAT_EQ(custom.amplitude, 0.5f);
    EXPECT_FLOAT_EQ(custom.frequency, 0.2f);
    EXPECT_FLOAT_EQ(custom.duration, 0.3f);
}

// Light plays at 0 s. At 0.01 s Medium plays, the plain Light is refused, "a" and "b" play and the
// second "a" is refused, which leaves four calls.
TEST_F(VibrationTest, SameKeyWithinDeltaIsDroppedOtherKeysPlay) {
    vibration->LightImpact();
    kit.Frames(1); // 0.01 s
    vibration->MediumImpact();
    vibration->LightImpact();
    vibration->LightImpact(0.03f, "a");
    vibration->LightImpact(0.03f, "b");
    vibration->LightImpact(0.03f, "a");
    EXPECT_EQ(haptics.Presets(), (std::vector<HapticPreset>{HapticPreset::LightImpact, HapticPreset::MediumImpact,
                                                             HapticPreset::LightImpact, HapticPreset::LightImpact}));
    kit.Frames(2); // 0.03 s after the first
    vibration->LightImpact();
    // The plain Light key is free again at 0.03 s and adds the fifth call. Its refused attempt at
    // 0.01 s did not extend the window.
    EXPECT_EQ(haptics.calls.size(), 5u);
}

TEST_F(VibrationTest, CustomVibrationsWithTheEmptyKeyShareOneThrottle) {
    vibration->CustomVibration(1, 1, 0.1f);
    // Different strengths do not help: the key decides, and it is empty in both calls, so this one
    // is dropped.
    vibration->CustomVibration(0.2f, 0.2f, 0.1f);
    vibration->CustomVibration(0.2f, 0.2f, 0.1f, 0.03f, "other");
    EXPECT_EQ(haptics.calls.size(), 2u);
    // A preset's key never collides with a custom key of the same caller text.
    vibration->LightImpact(0.03f, "");
    EXPECT_EQ(haptics.calls.size(), 3u);
}

TEST_F(VibrationTest, StoppedGameClockKeepsAKeyThrottled) {
    vibration->HeavyImpact(0.05f);
    kit.world.time().SetTimeScale(0);
    // These 30 frames add no game time, so the 0.05 s window is still open afterwards. The six
    // frames further down add 0.06 s and close it.
    kit.Frames(30);
    vibration->HeavyImpact();
    EXPECT_EQ(haptics.calls.size(), 1u);
    kit.world.time().SetTimeScale(1);
    kit.Frames(6);
    vibration->HeavyImpact();
    EXPECT_EQ(haptics.calls.size(), 2u);
}

TEST_F(VibrationTest, SmartImpactPicksByStrictThresholdsUnderThePresetsKey) {
    // The values sit on both sides of each border: 0.66 is still medium and 0.67 heavy, 0.33 is
    // still light and 0.34 medium. Values outside 0 to 1 fall into the outer classes instead of
    // being refused.
    const std::vector<std::pair<float, HapticPreset>> cases = {
        {0.5f, HapticPreset::MediumImpact}, {0.66f, HapticPreset::MediumImpact}, {0.67f, HapticPreset::HeavyImpact},
        {0.33f, HapticPreset::LightImpact}, {0.34f, HapticPreset::MediumImpact}, {-1.0f, HapticPreset::LightImpact},
        {2.0f, HapticPreset::HeavyImpact},
    };
    for (const auto& [impact, preset] : cases) {
        haptics.calls.clear();
        // A delta of 0 keeps the cases from throttling one another, since several pick the same
        // preset within one frame.
        vibration->SmartImpact(impact, 0);
        ASSERT_EQ(haptics.calls.size(), 1u) << impact;
        EXPECT_EQ(haptics.calls[0].preset, preset) << impact;
    }
    haptics.calls.clear();
    kit.Frames(1);
    vibration->SmartImpact(0.5f);
    vibration->MediumImpact(); // same key "MediumImpact-"
    EXPECT_EQ(haptics.calls.size(), 1u);
}

// One combination of the configured and the stored switch, with the number of calls expected at
// the port.
struct VibrationGate {
    const char* name;
    bool configOn;
    bool storedOn;
    size_t played;
};

class VibrationGateTest : public ::testing::TestWithParam<VibrationGate> {};

TEST_P(VibrationGateTest, ConfigurationAndStoredSettingBothGate) {
    const VibrationGate gate = GetParam();
    services_test::KitWorld kit;
    RecordingHaptics haptics;
    kit.world.SetService<engine::Haptics>(&haptics);
    kit.config->Vibration = gate.configOn;
    VibrationManager* vibration = kit.StartKit<VibrationManager>();
    // Written after StartKit, because the data manager does not exist before it.
    kit.data->SetVibration(gate.storedOn);
    vibration->Success();
    vibration->CustomVibration(1, 1, 0.2f);
    vibration->SmartImpact(0.9f);
    // With both switches on all three calls arrive, as their keys differ: Success, the custom one,
    // and Heavy for 0.9.
    EXPECT_EQ(haptics.calls.size(), gate.played);
}

// All four combinations of the two switches; vibration needs both, so neither setting can override
// the other.
INSTANTIATE_TEST_SUITE_P(Gates, VibrationGateTest,
                         ::testing::Values(VibrationGate{"ConfigOffStoredOn", false, true, 0},
                                           VibrationGate{"ConfigOffStoredOff", false, false, 0},
                                           VibrationGate{"ConfigOnStoredOff", true, false, 0},
                                           VibrationGate{"BothOn", true, true, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
