/*
 * Checks how creating a PLBehaviour component finds the shared scene objects (game, data,
 * resources, player, camera and hub), and how its helpers behave with and without a hub. The tests
 * build small scenes in a test world, create a Probe or a real component, and read the static
 * references or the Probe's results. Where several objects must exist before the scan, they are
 * created between BeginCreateBatch and EndCreateBatch. Timed callbacks, the keyboard and haptics
 * advance only through world.Frame(), so their tests step frames by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/platform/platform.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/player/cam.h"
#include "game/player/player.h"
#include "engine/sdk/haptics.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/services_registration.h"
#include "kit/services/vibration_manager.h"
#include "tests/support/game_world.h"

using namespace engine;
using namespace Pellara;

namespace {

// A plain game component: its creation runs the wiring.
class Probe : public PLBehaviour {
public:
    // Hands out the raw pointer so that a test can type, submit or cancel in place of a person.
    ScreenKeyboard* keyboard() const { return _keyboard.get(); }
    using PLBehaviour::IsInterstitialOrRewardedVisible;
    using PLBehaviour::PlayEffect;
    using PLBehaviour::PlayEffectRandomPitch;
    using PLBehaviour::PlayMusic;
    using PLBehaviour::ReportGameFinished;
    using PLBehaviour::ReportGameStarted;
    using PLBehaviour::ShowInterstitial;
    using PLBehaviour::ShowRewarded;
    using PLBehaviour::ShowSettings;
    using PLBehaviour::ShowTranslation;
    using PLBehaviour::SmartImpact;
    using PLBehaviour::Translate;
};

// Records the presets that reach the haptics port.
struct RecordingHaptics final : Haptics {
    std::vector<HapticPreset> presets;
    void PlayPreset(HapticPreset preset) override { presets.push_back(preset); }
    // A constant vibration is noted as None, so an unexpected one makes the comparison of recorded
    // presets fail instead of passing unseen.
    void PlayConstant(float, float, float) override { presets.push_back(HapticPreset::None); }
};

// Each test gets a fresh world from the TestWorld base. Probe is registered with PLBehaviour as
// its base, so the registry knows it as one of that family.
struct WiringTest : ::testing::Test, test_support::TestWorld {
    WiringTest() : TestWorld(test_support::GameSettings()) {
        world.registry().Register<Probe>("Probe").Base(world.registry().Find(typeid(PLBehaviour)));
    }
    template <class T> T* Make(const std::string& name, Transform* parent = nullptr) {
        return world.CreateGameObject(name, parent)->AddComponent<T>();
    }
};

} // namespace

// The five components are spread over three roots: Game alone, then Level with two children, then
// Player with the camera below it. A scan that stopped at the first root with a match would leave
// four references empty.
TEST_F(WiringTest, ScanContinuesOverLaterRootsUntilAllFiveAreFound) {
    world.BeginCreateBatch();
    Game* game = Make<Game>("Game");
    auto* level = world.CreateGameObject("Level");
    DataManager* data = Make<DataManager>("Data", level->transform());
    ResourcesManager* res = Make<ResourcesManager>("Resources", level->transform());
    Player* player = Make<Player>("Player");
    Cam* cam = Make<Cam>("Cam", player->transform());
    world.EndCreateBatch();
    EXPECT_TRUE(PLBehaviour::IsInit());
    EXPECT_EQ(PLBehaviour::GAME.Get(), game);
    EXPECT_EQ(PLBehaviour::DATAMANAGER.Get(), data);
    EXPECT_EQ(PLBehaviour::RESOURCESMANAGER.Get(), res);
    EXPECT_EQ(PLBehaviour::PLAYER.Get(), player);
    EXPECT_EQ(PLBehaviour::CAM.Get(), cam);
}

// Depth-first order visits First, Hidden, Deep, then Later, and OtherRoot comes after the whole
// first root. Deep must win although its parent is inactive, so the scan may not skip inactive
// objects.
TEST_F(WiringTest, EarlierRootWinsAndWithinARootTheFirstInDepthFirstOrderEvenInactive) {
    world.BeginCreateBatch();
    auto* first = world.CreateGameObject("First");
    auto* hidden = world.CreateGameObject("Hidden", first->transform());
    hidden->SetActive(false);
    Player* inactivePlayer = Make<Player>("Deep", hidden->transform());
    Make<Player>("Later", first->transform());
    Make<Player>("OtherRoot");
    world.EndCreateBatch();
    EXPECT_EQ(PLBehaviour::PLAYER.Get(), inactivePlayer);
    EXPECT_FALSE(PLBehaviour::IsInit()) << "no Game, Cam... in this scene";
}

TEST_F(WiringTest, DestroyedGameIsFoundAgainByTheNextCreatedComponent) {
    Game* old = Make<Game>("Game");
    EXPECT_EQ(PLBehaviour::GAME.Get(), old);
    world.DestroyImmediate(old->gameObject());
    // The static reference reads as empty once its object is destroyed, which is what lets a later
    // component look for a new Game.
    EXPECT_FALSE(PLBehaviour::GAME);
    Game* fresh = Make<Game>("Game2");
    Make<Probe>("Probe");
    EXPECT_EQ(PLBehaviour::GAME.Get(), fresh);
}

TEST_F(WiringTest, HubReferenceIsRefreshedByEveryComponent) {
    Make<Hubwork::PLManager>("PLManager");
    Probe* p = Make<Probe>("Probe");
    EXPECT_EQ(p->plManager(), Hubwork::PLManager::instance.Get());
    EXPECT_NE(p->plManager(), nullptr);
    // IsInit covers the five scene references only, so finding the hub does not turn it true.
    EXPECT_FALSE(PLBehaviour::IsInit()) << "the hub is not part of the test";
}

TEST_F(WiringTest, EmptySceneWiresNothing) {
    world.CreateGameObject("Empty")->SetActive(false);
    Probe* p = Make<Probe>("Probe");
    EXPECT_EQ(p->game(), nullptr);
    EXPECT_FALSE(PLBehaviour::IsInit());
}

// With a time scale of 0.5, a wait of 1.5 game seconds takes 3.0 real seconds, while the real-time
// wait still takes 1.5. The 200 frames of 1/60 s cover about 3.33 s, enough for both. A zero delay
// fires on the following frame, at 1/60 s.
TEST_F(WiringTest, InvokeCallbackWaitsGameOrRealTime) {
    Probe* p = Make<Probe>("Probe");
    world.Frame();
    world.time().SetTimeScale(0.5f);
    double gameAt = -1, realAt = -1, zeroAt = -1;
    const double start = world.time().unscaledTime;
    p->InvokeCallback(1.5f, [&] { gameAt = world.time().unscaledTime - start; }, false);
    p->InvokeCallback(1.5f, [&] { realAt = world.time().unscaledTime - start; }, true);
    p->InvokeCallback(0, [&] { zeroAt = world.time().unscaledTime - start; }, false);
    // The value is still -1 here, which shows that the callback was queued and not run inside
    // InvokeCallback.
    EXPECT_LT(zeroAt, 0) << "never in the same frame";
    for (int i = 0; i < 200; ++i) world.Frame();
    EXPECT_NEAR(zeroAt, 1.0 / 60, 1e-6);
    EXPECT_NEAR(realAt, 1.5, 1.0 / 60 + 1e-6);
    EXPECT_NEAR(gameAt, 3.0, 1.0 / 60 + 1e-6);
}

TEST_F(WiringTest, InvokeCallbackDiesWithItsObject) {
    Probe* p = Make<Probe>("Probe");
    world.Frame();
    bool called = false;
    p->InvokeCallback(0.1f, [&] { called = true; }, false);
    // Deactivating the object is enough to drop the pending call. The 20 frames last about 0.33 s,
    // well past the 0.1 s delay.
    p->gameObject()->SetActive(false);
    for (int i = 0; i < 20; ++i) world.Frame();
    EXPECT_FALSE(called);
}

// Watch counts its OnDestroyNotQuitting calls through a pointer to a local. Destroying the first
// object during play raises the count to 1, and quitting with the second still alive must leave it
// there.
TEST_F(WiringTest, OnDestroyNotQuittingOnlyDuringPlay) {
    Ref<Probe> ref(Make<Probe>("Probe"));
    int count = 0;
    struct Watch : Probe {
        int* out = nullptr;
        void OnDestroyNotQuitting() override { ++*out; }
    };
    auto* w = Make<Watch>("Watch");
    w->out = &count;
    world.DestroyImmediate(w->gameObject());
    EXPECT_EQ(count, 1);
    auto* q = Make<Watch>("Quitter");
    q->out = &count;
    world.Quit();
    EXPECT_EQ(count, 1) << "shutdown calls nothing";
    // Quit also destroys the remaining objects, so the reference taken at the start is empty.
    EXPECT_FALSE(ref);
}

TEST_F(WiringTest, ScreenScaleAgainstTheReferenceResolution) {
    platform->SetScreenSize(1080, 2340);
    Probe* p = Make<Probe>("Probe");
    // 0.8705 equals 2340 / 2688 to four decimals, and the width factor below is 1080 / 1248, about
    // 0.8654.
    EXPECT_NEAR(p->ScreenScaleH(), 0.8705f, 1e-4);
    EXPECT_NEAR(p->ScreenScaleW(), 1080.0f / 1248.0f, 1e-6);
}

TEST_F(WiringTest, KeyboardActionGetsTheTextOnlyWhenDone) {
    // The input system has to exist before OpenKeyboard is called, since the keyboard is driven
    // through it here.
    input = std::make_unique<InputSystem>(world);
    Probe* p = Make<Probe>("Probe");
    world.Frame();
    std::string got = "-";
    p->OpenKeyboard([&](const std::string& t) { got = t; }, "abc");
    ScreenKeyboard* kb = p->keyboard();
    ASSERT_NE(kb, nullptr);
    kb->Type("d");
    world.Frame();
    // Typing changes the keyboard's text but not the caller's. The action waits for Submit and one
    // more frame, then receives the starting text with the typed letter: "abc" plus "d".
    EXPECT_EQ(got, "-");
    kb->Submit();
    world.Frame();
    EXPECT_EQ(got, "abcd");

    got = "-";
    p->OpenKeyboard([&](const std::string& t) { got = t; }, "x");
    // A cancelled keyboard never calls its action, and the second frame makes sure that it is not
    // merely late.
    p->keyboard()->Cancel();
    world.Frame();
    world.Frame();
    EXPECT_EQ(got, "-");
}

// With no hub, callers must still be able to go on: the interstitial returns false but runs its
// continuation once, and the rewarded call reports false, meaning no reward was earned. Translate
// falls back to the key itself with its placeholders filled in.
TEST_F(WiringTest, KitDoorWithoutAHubRunsEachContinuationOnceAndStillDrawsThePitch) {
    Probe* p = Make<Probe>("Probe");
    ASSERT_EQ(p->plManager(), nullptr);
    int interstitials = 0;
    EXPECT_FALSE(p->ShowInterstitial([&] { ++interstitials; }));
    EXPECT_EQ(interstitials, 1);
    std::vector<bool> rewards;
    EXPECT_FALSE(p->ShowRewarded([&](bool earned) { rewards.push_back(earned); }));
    EXPECT_EQ(rewards, std::vector<bool>{false});
    EXPECT_FALSE(p->IsInterstitialOrRewardedVisible());
    EXPECT_EQ(p->Translate("Level {0}", {"3"}), "Level 3");

    // Without sound the pitch is drawn all the same, so a run without the kit draws like one with it.
    world.random().Seed(7);
    // The call must use up exactly one Range draw. The number drawn after it is compared with the
    // number that follows a single draw from the same seed, so skipping the draw or adding another
    // would fail the test.
    p->PlayEffectRandomPitch("Jump", 1.0f, 1.2f);
    const float next = world.random().Range(0.0f, 1.0f);
    world.random().Seed(7);
    world.random().Range(1.0f, 1.2f);
    EXPECT_EQ(world.random().Range(0.0f, 1.0f), next);

    // The rest does nothing, and nothing fails.
    p->PlayEffect("Win");
    p->PlayEffect("Win", 1.0f, 1.1f);
    p->PlayMusic("Music");
    p->SmartImpact(0.5f);
    p->ShowSettings();
    p->ShowTranslation(nullptr, "Key");
    p->ReportGameStarted(1);
    p->ReportGameFinished(true);
}

TEST_F(WiringTest, KitDoorHapticsFollowTheImpactStrength) {
    RecordingHaptics haptics;
    // The recorder is in place before the hub and its vibration component are created, so they
    // find it as the haptics port.
    world.SetService<Haptics>(&haptics);
    Hubwork::RegisterServicesTypes(world.registry());
    // The batch lets the config be filled and the data and vibration components be attached before
    // the hub starts working with them.
    world.BeginCreateBatch();
    GameObject* hubObject = world.CreateGameObject("PLManager");
    auto* hub = hubObject->AddComponent<Hubwork::PLManager>();
    hub->plConfig = std::make_shared<Hubwork::PLConfig>();
    hub->plConfig->Vibration = true;
    hubObject->AddComponent<Hubwork::PLDataManager>();
    hubObject->AddComponent<Hubwork::VibrationManager>();
    world.EndCreateBatch();
    world.Frame();
    Probe* p = Make<Probe>("Probe");
    ASSERT_EQ(p->plManager(), hub);

    // Each strength uses its own key, because the throttle works per key. 0.9 gives a heavy
    // impact, 0.5 a medium one and 0.1 a light one.
    p->SmartImpact(0.9f, 0.03f, "a");
    p->SmartImpact(0.5f, 0.03f, "b");
    p->SmartImpact(0.1f, 0.03f, "c");
    const std::vector<HapticPreset> strongToWeak{HapticPreset::HeavyImpact, HapticPreset::MediumImpact,
                                                 HapticPreset::LightImpact};
    EXPECT_EQ(haptics.presets, strongToWeak);
    // No frame has passed since key "a" was last used, so the call falls inside its 0.03 delta and
    // the list stays at three entries.
    p->SmartImpact(0.9f, 0.03f, "a");
    EXPECT_EQ(haptics.presets.size(), 3u) << "the same key within its delta is throttled";
}
