// The sounds of enemy deaths, through the kit's sound manager on a silent audio device.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/services_registration.h"
#include "kit/services/sound_manager.h"
#include "tests/game/enemies/contact_scene.h"

using namespace engine;
using namespace Pellara;

namespace {

// Adds a hub with a working sound manager to the contact scene. Sounds are not listened to: each
// effect leaves a child object under the manager, and its name and AudioSource tell what was
// played.
struct VoiceScene : enemy_test::ContactScene {
    Hubwork::SoundManager* sound = nullptr;

    VoiceScene() : ContactScene({}, false, test_support::Systems::Audio) {
        auto config = std::make_shared<Hubwork::PLConfig>();
        config->SoundEffect = true;
        StartHub(config, [this](GameObject& hub) {
            sound = hub.AddComponent<Hubwork::SoundManager>();
            // The element prefab is assigned while the hub is being set up, before the frame below
            // lets the manager start.
            sound->pfSoundElement = assets->Load<Prefab>("Prefabs/Kit/SoundElement");
        });
        world.Frame();
    }
    // Effect elements played so far whose name starts with `prefix`, as "<name>" -> source.
    std::vector<std::pair<std::string, AudioSource*>> Played(const std::string& prefix) const {
        std::vector<std::pair<std::string, AudioSource*>> out;
        // With the prefix "Punch", a child named "AudioSourceEffects-Punch2" matches and is
        // returned as "Punch2": the substr cuts the fixed head but keeps the prefix.
        const std::string head = "AudioSourceEffects-" + prefix;
        for (Transform* child : sound->transform()->children()) {
            const std::string& name = child->gameObject()->name();
            if (name.rfind(head, 0) == 0)
                out.emplace_back(name.substr(head.size() - prefix.size()), child->gameObject()->GetComponent<AudioSource>());
        }
        return out;
    }
};

// The number after `prefix` in `name`, or 0.
int NumberAfter(const std::string& name, const std::string& prefix) {
    // "Punch2" gives 2. A bare "Punch" gives 0, which lies below every range tested here, so a
    // missing number fails the check. The rest of the name must begin with a number, as stoi
    // throws otherwise.
    if (name.rfind(prefix, 0) != 0 || name.size() == prefix.size()) return 0;
    return std::stoi(name.substr(prefix.size()));
}

} // namespace

TEST(EnemyVoices, DeathPlaysAPunchAndAVoiceOfTheEnemysSex) {
    struct Case {
        bool isMan;
        const char* voice;
        const char* other;
    };
    for (const Case& c : {Case{true, "DeathMan", "DeathWoman"}, Case{false, "DeathWoman", "DeathMan"}}) {
        SCOPED_TRACE(c.voice);
        VoiceScene s;
        ASSERT_TRUE(s.sound->transform()->childCount() > 0) << "the sound manager started";
        std::vector<int> numbers;
        for (int i = 0; i < 12; ++i) {
            Enemy* e = s.Spawn("Runner", Vec3(-11.0f + 2.0f * static_cast<float>(i), 0, 10));
            // Has to be set before Die(), which picks the voice. No frame runs between the deaths
            // and the readings.
            e->isMan = c.isMan;
            e->Die();
        }
        for (const auto& [name, source] : s.Played(c.voice)) {
            const int n = NumberAfter(name, c.voice);
            EXPECT_GE(n, 1) << name;
            EXPECT_LE(n, 10) << name;
            ASSERT_TRUE(source);
            EXPECT_GE(source->pitch, 0.8f);
            EXPECT_LE(source->pitch, 1.2f);
            EXPECT_FLOAT_EQ(source->volume, 1.0f);
            numbers.push_back(n);
        }
        // Guards the loop above, which would pass without checking anything if no voice had been
        // played.
        EXPECT_GE(numbers.size(), 3u) << "twelve deaths draw several of the ten voices";
        EXPECT_TRUE(s.Played(c.other).empty());
        const auto punches = s.Played("Punch");
        EXPECT_FALSE(punches.empty());
        for (const auto& [name, source] : punches) {
            // There are three punch sounds, numbered from 1, against ten voices.
            const int n = NumberAfter(name, "Punch");
            EXPECT_TRUE(n >= 1 && n <= 3) << name;
        }
        EXPECT_EQ(s.sink.Count("NOT FOUND"), 0u);
    }
}

TEST(EnemyVoices, ArmourLossPunchesWithoutAVoiceAndDebrisVoicesOnlyWhenItWasRunning) {
    VoiceScene s;
    Enemy* knight = s.Spawn("Knight", Vec3(-6, 0, 10));
    // These two calls take the shield and the helmet, so the knight is still alive and only
    // punches may be heard.
    knight->Die();
    knight->Die();
    EXPECT_TRUE(s.Played("DeathMan").empty()) << "two armour pieces lost, no death yet";
    EXPECT_FALSE(s.Played("Punch").empty());

    // Frozen while idle: no voice. Frozen while running: one voice, not repeated by the ticks that follow.
    s.player->isInvincible = true; // the runner may come within reach
    Enemy* idle = s.Spawn("Runner", Vec3(-12, 0, 4));
    Enemy* running = s.Spawn("Runner", Vec3(12, 0, 10));
    running->Activate();
    // The 8 m radius keeps the running enemy in its zone until it freezes. The two centres are
    // over 24 m apart, so neither zone reaches the other runner.
    for (Enemy* e : {idle, running}) s.Hitter("Ice", e->transform()->position(), 8);
    // Freezing comes on tick 64, so 70 steps leave a few ticks on the frozen bodies, in which a
    // repeated voice would show up.
    s.Steps(70);
    EXPECT_EQ(idle->transform()->parent(), s.game->trash());
    EXPECT_EQ(running->transform()->parent(), s.game->trash());
    // The single voice belongs to the enemy that was running; the idle one froze silently.
    EXPECT_EQ(s.Played("DeathMan").size(), 1u);
}
