/*
 * Runs the sound manager inside a started kit and checks what playing, stopping, pausing and
 * muting do to effects and music. A test plays a sound by name, then inspects the returned source,
 * the pool of effect elements and the captured log. Game time moves when a test runs frames, 0.01
 * s each at normal scale, so throttle results are counted in frames. The gate and template tests
 * build their own world, because they need a configuration or a hub that differs from the shared
 * fixture's.
 */
#include "kit/services/sound_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clip.h"
#include "fixture.h"
#include "kit/services/sound_element.h"
#include "kit/services/sound_resources_manager.h"

using engine::AudioSource;
using Pellara::Hubwork::SoundElement;
using Pellara::Hubwork::SoundManager;
using Pellara::Hubwork::SoundResourcesManager;

namespace {

// The pointer trap of the overloads stays closed: a pointer in the fourth place is neither a loop flag nor a key.
template <class P>
concept TakesPointerFourth = requires(SoundManager& m, P p) { m.PlayEffect("Punch1", 1.0f, 1.0f, p); };
// A pointer converts implicitly to bool, so an overload with a loop flag in fourth place would
// silently accept a Transform and play a looping, non-positional sound. The four-argument call
// must therefore fail to compile.
static_assert(!TakesPointerFourth<engine::Transform*>);
// A string literal also prefers the built-in conversion to bool over the one to std::string. This
// line proves only that the call compiles; OverloadsPassTheirValuesOn checks that the text really
// arrives as a key.
static_assert(TakesPointerFourth<const char*>);

// Starts each test with both sound flags of the configuration on and the element template
// assigned, so a null result comes from the behaviour under test and not from a closed gate.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit.config->SoundEffect = true;
        kit.config->SoundMusic = true;
        // StartKit runs this callback straight after adding the component, so the template is in
        // place before the manager is handed back.
        sound = kit.StartKit<SoundManager>([this](SoundManager& m) {
            m.pfSoundElement = kit.assets->Load<engine::Prefab>("Prefabs/Kit/SoundElement");
        });
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // `sound` without checking it.
        ASSERT_NE(sound, nullptr);
        ASSERT_NE(sound->pfSoundElement, nullptr);
        kit.Frames(1);
    }

    // Children of the manager's object named "AudioSourceEffects-<name>".
    int ElementsNamed(const std::string& name) const {
        // Looks at direct children of the manager only, so a positional element, which hangs under
        // its own parent, is not counted.
        int n = 0;
        for (engine::Transform* child : sound->transform()->children())
            n += child->gameObject()->name() == "AudioSourceEffects-" + name ? 1 : 0;
        return n;
    }

    // Owns the world in which the manager lives; `sound` is a plain pointer into it.
    services_test::KitWorld kit;
    SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, RegistersInTheHubAndLoadsBothClipFolders) {
    EXPECT_EQ(kit.hub->soundManager(), sound);
    // The clip maps live on a child object, not on the manager itself, hence the search through
    // children.
    auto* rc = sound->GetComponentInChildren<SoundResourcesManager>();
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->gameObject()->name(), "SoundResourcesManager");
    EXPECT_EQ(rc->transform()->parent(), sound->transform());
    EXPECT_TRUE(rc->effects.contains("Win"));
    EXPECT_TRUE(rc->effects.contains("Punch1"));
    EXPECT_EQ(rc->effects.at("Win")->name(), "Win");
    EXPECT_TRUE(rc->musics.contains("Music"));
    // Both lookups must hand out the very clip held in the map, not an equal one.
    EXPECT_EQ(sound->GetEffectAudioClip("Jump"), rc->effects.at("Jump"));
    EXPECT_EQ(sound->GetMusicAudioClip("Music"), rc->musics.at("Music"));
}

TEST_F(SoundManagerTest, PlayEffectPlaysOnceOnAPooledElementAtTheScaledVolume) {
    // The stored volume multiplies the requested one: 0.4 * 0.5 = 0.2 on the source.
    sound->SetEffectsVolume(0.4f);
    AudioSource* source = sound->PlayEffect("Win", 0.5f, "", 0.03f);
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->volume, 0.2f);
    EXPECT_FLOAT_EQ(source->pitch, 1.0f);
    EXPECT_FALSE(source->loop);
    EXPECT_EQ(source->clip, nullptr); // a one-shot leaves the element's own clip alone
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->gameObject()->name(), "AudioSourceEffects-Win");
    EXPECT_EQ(source->transform()->parent(), sound->transform());
    // With an empty key the pool entry is found under the bare effect name.
    EXPECT_EQ(sound->GetEffectAudioSource("Win"), source);
    EXPECT_EQ(kit.ErrorCount(), 0u);
}

TEST_F(SoundManagerTest, OverloadsPassTheirValuesOn) {
    // A literal key in the fourth place is a key, not a loop flag.
    AudioSource* keyed = sound->PlayEffect("Jump", 1, 1.2f, "k");
    ASSERT_NE(keyed, nullptr);
    EXPECT_FALSE(keyed->loop);
    EXPECT_FLOAT_EQ(keyed->pitch, 1.2f);
    // The pool key is the effect name with the caller's key appended: "Jump" and "k" give "Jumpk".
    EXPECT_EQ(sound->GetEffectAudioSource("Jumpk"), keyed);

    // Plays in the same frame as the keyed one, yet is not throttled: its pool key is "Jump", so
    // it gets its own element and its own window.
    AudioSource* pitched = sound->PlayEffect("Jump", 1, 0.8f, "", 0.03f);
    ASSERT_NE(pitched, nullptr);
    EXPECT_NE(pitched, keyed);
    EXPECT_FLOAT_EQ(pitched->pitch, 0.8f);

    AudioSource* looped = sound->PlayEffect("IceWind", 0.5f, 1.1f, true);
    ASSERT_NE(looped, nullptr);
    EXPECT_TRUE(looped->loop);
    EXPECT_FLOAT_EQ(looped->pitch, 1.1f);

    AudioSource* plain = sound->PlayEffect("Win");
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->volume, 1.0f);
    EXPECT_FLOAT_EQ(plain->spatialBlend, 0.0f);
    // One element for each of the pool keys "Jumpk", "Jump", "IceWind" and "Win".
    EXPECT_EQ(sound->EffectPoolSize(), 4u);
}

// Timeline: the plain key plays at 0 s and is refused at 0.01 s, where "a" and "b" play. At 0.03 s
// the plain key plays again, while "a" is only 0.02 s old and stays refused.
TEST_F(SoundManagerTest, SameKeyWithinDeltaIsDroppedAndDifferentKeysThrottleApart) {
    ASSERT_NE(sound->PlayEffect("Punch1"), nullptr);
    kit.Frames(1); // 0.01 s later
    EXPECT_EQ(sound->PlayEffect("Punch1"), nullptr);
    EXPECT_NE(sound->PlayEffect("Punch1", 1, "a"), nullptr);
    EXPECT_EQ(sound->PlayEffect("Punch1", 1, "a"), nullptr);
    EXPECT_NE(sound->PlayEffect("Punch1", 1, "b"), nullptr);
    kit.Frames(2); // 0.03 s after the first
    // A refused call must not restart the window. Had the attempt at 0.01 s counted, this one
    // would come just 0.02 s later and be dropped as well.
    EXPECT_NE(sound->PlayEffect("Punch1"), nullptr);
    EXPECT_EQ(sound->PlayEffect("Punch1", 1, "a"), nullptr); // 0.02 s after its own play

    EXPECT_EQ(sound->EffectPoolSize(), 3u);
    EXPECT_EQ(ElementsNamed("Punch1"), 3); // named after the effect, not the pool key
    EXPECT_NE(sound->GetEffectAudioSource("Punch1a"), sound->GetEffectAudioSource("Punch1b"));
}

TEST_F(SoundManagerTest, ThrottleFollowsGameTimeSoAStoppedClockKeepsItClosed) {
    ASSERT_NE(sound->PlayEffect("Punch1", 1, "", 0.05f), nullptr);
    // With the scale at 0 the next 30 frames add nothing to game time, although 0.3 s of frames go
    // by.
    kit.world.time().SetTimeScale(0);
    kit.Frames(30);
    EXPECT_EQ(sound->PlayEffect("Punch1"), nullptr);
    kit.world.time().SetTimeScale(1);
    // Six frames make 0.06 s of game time, past the 0.05 s asked for by the first play.
    kit.Frames(6);
    EXPECT_NE(sound->PlayEffect("Punch1"), nullptr);
}

TEST_F(SoundManagerTest, LoopRestartsWhileOneShotsOverlapAndLeaveTheLoopRunning) {
    // A delta of 0 switches the throttle off, so the repeated plays below pass although no frame
    // runs between them.
    AudioSource* source = sound->PlayEffect("IceWind", 1, 1, true, "", 0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip, sound->GetEffectAudioClip("IceWind"));
    EXPECT_TRUE(source->loop);
    EXPECT_EQ(source->ActiveVoiceCount(), 1);

    EXPECT_EQ(sound->PlayEffect("IceWind", 1, 1, false, "", 0), source);
    EXPECT_EQ(sound->PlayEffect("IceWind", 1, 1, false, "", 0), source);
    // One looping voice plus two one-shots. The one-shots share the looping element and must
    // neither clear its loop flag nor replace its voice.
    EXPECT_EQ(source->ActiveVoiceCount(), 3);
    EXPECT_TRUE(source->loop);

    AudioSource* once = sound->PlayEffect("Woosh", 1, 1, false, "", 0);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(sound->PlayEffect("Woosh", 1, 1, false, "", 0), once);
    EXPECT_EQ(once->ActiveVoiceCount(), 2); // one-shots overlap on one source
    EXPECT_FALSE(once->loop);
}

TEST_F(SoundManagerTest, PauseAndUnPauseApplyToLoopingElementsOnly) {
    AudioSource* loop = sound->PlayEffect("IceWind", 1, 1, true);
    ASSERT_NE(loop, nullptr);
    sound->PauseEffect("IceWind");
    EXPECT_FALSE(loop->isPlaying());
    sound->UnPauseEffect("IceWind");
    EXPECT_TRUE(loop->isPlaying());

    ASSERT_NE(sound->PlayEffect("Win"), nullptr);
    sound->PauseEffect("Win");
    sound->UnPauseEffect("Win");
    // "Win" is in the pool but does not loop, so the pause and the unpause each log once.
    EXPECT_EQ(kit.sink.Count("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING Win"), 2u);

    sound->PauseEffect("NeverPlayed");
    sound->UnPauseEffect("NeverPlayed");
    // A name with no pool entry is passed over silently by both calls, unlike an entry that does
    // not loop.
    EXPECT_FALSE(kit.sink.Contains("NeverPlayed"));

    sound->StopEffect("IceWind");
    EXPECT_FALSE(loop->isPlaying());
}

TEST_F(SoundManagerTest, MissingNamesLogNotFound) {
    EXPECT_EQ(sound->PlayEffect("Nope"), nullptr);
    EXPECT_TRUE(kit.sink.Contains("[SOUNDMANAGER] EFFECT NOT FOUND Nope", engine::LogLevel::Error));
    // An unknown name must fail before an element is made, otherwise each misspelled call would
    // leave an unused object under the manager.
    EXPECT_EQ(sound->EffectPoolSize(), 0u);
    EXPECT_EQ(ElementsNamed("Nope"), 0);

    sound->StopEffect("Gone");
    EXPECT_EQ(sound->GetEffectAudioSource("Gone"), nullptr);
    // Stopping and fetching the source each log once for an unknown name, whereas pausing one logs
    // nothing.
    EXPECT_EQ(kit.sink.Count("[SOUNDMANAGER] EFFECT NOT FOUND Gone"), 2u);

    EXPECT_EQ(sound->GetEffectAudioClip("NoClip"), nullptr);
    EXPECT_TRUE(kit.sink.Contains("[SOUNDMANAGER] EFFECT NOT FOUND NoClip", engine::LogLevel::Error));
    EXPECT_EQ(sound->GetMusicAudioClip("NoMusic"), nullptr);
    EXPECT_TRUE(kit.sink.Contains("[SOUNDMANAGER] MUSIC NOT FOUND NoMusic", engine::LogLevel::Error));
}

TEST_F(SoundManagerTest, PositionalSoundFollowsItsParentAndLeavesThePoolWithIt) {
    engine::GameObject* enemy = kit.world.CreateGameObject("Enemy");
    enemy->transform()->SetPosition({5, 0, 2});
    // Here the fourth argument is the parent and the fifth the maximum distance, the positional
    // counterpart of the key and delta overloads.
    AudioSource* source = sound->PlayEffect("Punch1", 1, 1, enemy->transform(), 12);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->transform()->parent(), enemy->transform());
    // A zero local position puts the sound exactly on the enemy at (5, 0, 2) and lets it move
    // along.
    EXPECT_EQ(source->transform()->localPosition(), engine::Vec3(0));
    EXPECT_FLOAT_EQ(source->maxDistance, 12.0f);
    EXPECT_FLOAT_EQ(source->spatialBlend, 1.0f);
    EXPECT_EQ(source->rolloffMode, engine::RolloffMode::Custom);
    EXPECT_FALSE(source->rolloffCurve.empty()); // the curve comes from the template

    // The element is a child of the enemy and dies with it. Its pool entry has to go too, or a
    // later play would reach for a destroyed source.
    kit.world.Destroy(enemy);
    kit.Frames(1);
    EXPECT_EQ(sound->EffectPoolSize(), 0u);

    // Comes one frame after the positional play, when a living plain "Punch1" would still be
    // throttled. The new element must sit under the manager and carry no spatial blend over from
    // the old one.
    AudioSource* fresh = sound->PlayEffect("Punch1");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->transform()->parent(), sound->transform());
    EXPECT_FLOAT_EQ(fresh->spatialBlend, 0.0f);
}

TEST_F(SoundManagerTest, ElementWhoseSourceIsGoneIsSweptAndReplaced) {
    AudioSource* source = sound->PlayEffect("Punch1", 1, "", 0);
    ASSERT_NE(source, nullptr);
    engine::GameObject* oldElement = source->gameObject();
    // Removes just the audio component; the element's object stays alive, so the pool has to
    // notice the missing source by itself.
    kit.world.DestroyImmediate(source);
    AudioSource* fresh = sound->PlayEffect("Punch1", 1, "", 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->gameObject(), oldElement);
    // The old element dying later must not take the new element's entry with it.
    kit.world.DestroyImmediate(oldElement);
    EXPECT_EQ(sound->GetEffectAudioSource("Punch1"), fresh);
}

// One way of closing the effect gate. Each row of the table shuts a single condition and leaves
// the other two open, so every condition is proven to be enough alone.
struct EffectGate {
    const char* name;
    bool configOn;
    bool storedOn;
    float storedVolume;
};

class SoundGateTest : public ::testing::TestWithParam<EffectGate> {};

TEST_P(SoundGateTest, ClosedEffectGateReturnsNoneCreatesNothingAndLogsNothing) {
    const EffectGate gate = GetParam();
    services_test::KitWorld kit;
    kit.config->SoundEffect = gate.configOn;
    kit.config->SoundMusic = gate.configOn;
    SoundManager* sound = kit.StartKit<SoundManager>([&kit](SoundManager& m) {
        m.pfSoundElement = kit.assets->Load<engine::Prefab>("Prefabs/Kit/SoundElement");
    });
    // The stored settings can be written only now, because StartKit creates the data manager.
    sound->EnableEffects(gate.storedOn);
    sound->SetEffectsVolume(gate.storedVolume);
    // Counted after the setup, so an object made by one of the refused plays would show as a
    // difference.
    const size_t objects = kit.world.ObjectCount();

    EXPECT_EQ(sound->PlayEffect("Win"), nullptr);
    // The gate is tested before the name is looked up, so even an unknown effect logs no error
    // while sound is off.
    EXPECT_EQ(sound->PlayEffect("NotAnEffect"), nullptr);
    EXPECT_EQ(sound->PlayEffect("Punch1", 1, 1, kit.hubObject->transform(), 10, true), nullptr);
    EXPECT_EQ(sound->EffectPoolSize(), 0u);
    EXPECT_EQ(kit.world.ObjectCount(), objects);
    EXPECT_EQ(kit.ErrorCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Gates, SoundGateTest,
                         ::testing::Values(EffectGate{"ConfigOff", false, true, 1}, EffectGate{"StoredOff", true, false, 1},
                                           EffectGate{"VolumeZero", true, true, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SoundManagerTest, MusicLoopsAtTargetTimesStoredVolume) {
    // Music volume is the target of the call times the stored volume: 0.5 * 0.3 = 0.15.
    sound->SetMusicVolume(0.3f);
    sound->PlayMusic("Music", 0.5f);
    AudioSource* music = sound->GetMusicAudiosource();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->gameObject()->name(), "AudioSourceMusics");
    EXPECT_EQ(music->transform()->parent(), sound->transform());
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 0.15f);

    // Called without a value, it leaves the stored volume as it was.
    sound->SetMusicVolume();
    EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 0.3f);
    sound->SetMusicVolume(0.8f);
    EXPECT_FLOAT_EQ(sound->GetMusicVolume(), 0.8f);
    // The manager remembers the target of 0.5 and rescales the playing source at once: 0.5 * 0.8 =
    // 0.4.
    EXPECT_FLOAT_EQ(music->volume, 0.4f);

    const auto clip = music->clip;
    sound->PlayMusic("Nope", 1);
    EXPECT_TRUE(kit.sink.Contains("[SOUNDMANAGER] MUSIC NOT FOUND Nope", engine::LogLevel::Error));
    // A failed request must not disturb the track that is already set.
    EXPECT_EQ(music->clip, clip);
    EXPECT_EQ(sound->GetMusicAudiosource(), music);

    sound->StopMusic();
    // Stopping drops the clip but leaves the source object in place, so `music` can still be read.
    EXPECT_EQ(music->clip, nullptr);
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(SoundManagerTest, UnPauseMusicResumesOnlyWhileMusicIsAllowed) {
    sound->PlayMusic("Music");
    AudioSource* music = sound->GetMusicAudiosource();
    ASSERT_NE(music, nullptr);
    sound->PauseMusic(); // an ad opens
    EXPECT_FALSE(music->isPlaying());
    sound->UnPauseMusic(); // and closes
    EXPECT_TRUE(music->isPlaying());

    sound->EnableMusic(false);
    EXPECT_TRUE(music->isPlaying()); // the stored flag alone does not pause
    // With music disabled the pause still works, but the unpause is refused and the track stays
    // silent.
    sound->PauseMusic();
    sound->UnPauseMusic();
    EXPECT_FALSE(music->isPlaying());

    // Unlike EnableMusic, a toggle also acts on the source: it resumes when it switches music on
    // and pauses when it switches it off.
    sound->ToggleMusic();
    EXPECT_TRUE(sound->IsMusicEnabled());
    EXPECT_TRUE(music->isPlaying());
    sound->ToggleMusic();
    EXPECT_FALSE(sound->IsMusicEnabled());
    EXPECT_FALSE(music->isPlaying());
}

TEST_F(SoundManagerTest, DisabledMusicCreatesNoSourceAndLaterCallsDoNothing) {
    sound->EnableMusic(false);
    sound->PlayMusic("Music");
    EXPECT_EQ(sound->GetMusicAudiosource(), nullptr);
    // No source exists at this point, so each of these calls has to cope with a null one without
    // logging an error.
    sound->PauseMusic();
    sound->UnPauseMusic();
    sound->CheckStartStopMusic();
    sound->StopMusic();
    EXPECT_EQ(sound->GetMusicAudiosource(), nullptr);
    EXPECT_EQ(kit.ErrorCount(), 0u);
}

TEST_F(SoundManagerTest, EffectSettingsGoToTheStore) {
    EXPECT_TRUE(sound->AreEffectsEnabled());
    EXPECT_FLOAT_EQ(sound->GetEffectsVolume(), 1.0f);
    sound->ToggleEffects();
    EXPECT_FALSE(sound->AreEffectsEnabled());
    EXPECT_FALSE(kit.data->GetSoundEffect());
    EXPECT_EQ(sound->PlayEffect("Win"), nullptr);
    sound->EnableEffects(true);
    sound->SetEffectsVolume(0.25f);
    EXPECT_FLOAT_EQ(kit.data->GetSoundEffectVolume(), 0.25f);
    // Plays in the same frame as the refused attempt above, so a refusal by the gate must not
    // start a throttle window.
    EXPECT_NE(sound->PlayEffect("Win"), nullptr);
}

TEST(SoundManagerTemplate, HubTemplateFromDataWiresBothManagers) {
    services_test::KitWorld kit;
    // StartKit is not called here: the hub, its data manager and its configuration all come from
    // the parsed template.
    engine::Prefab hubTemplate;
    hubTemplate.SetRoot(nlohmann::json::parse(R"({
        "name": "PLManager",
        "components": [
            { "type": "SoundManager", "pfSoundElement": { "asset": "Prefabs/Kit/SoundElement" } },
            { "type": "VibrationManager" },
            { "type": "PLDataManager" },
            { "type": "PLManager" }
        ] })"));
    ASSERT_NE(engine::Instantiate(kit.world, hubTemplate), nullptr);
    auto* hub = Pellara::Hubwork::PLManager::instance.Get();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->soundManager(), nullptr); // registered after the hub, whatever the order in the file
    ASSERT_NE(hub->vibrationManager(), nullptr);
    ASSERT_NE(hub->plConfig, nullptr);
    // The fixture's configuration is not connected to this hub, so the flag is set on the hub's
    // own one.
    hub->plConfig->SoundEffect = true;
    AudioSource* source = hub->soundManager()->PlayEffect("Win", 1, "", 0.03f);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->gameObject()->name(), "AudioSourceEffects-Win");
}

TEST(SoundManagerTemplate, MissingTemplateIsAnErrorNotACrash) {
    services_test::KitWorld kit;
    kit.config->SoundEffect = true;
    // No callback is passed, so pfSoundElement stays unset. The play must log an error that names
    // the field and return null.
    SoundManager* sound = kit.StartKit<SoundManager>();
    EXPECT_EQ(sound->PlayEffect("Win"), nullptr);
    EXPECT_TRUE(kit.sink.Contains("pfSoundElement", engine::LogLevel::Error));
    EXPECT_EQ(sound->EffectPoolSize(), 0u);
}

} // namespace
