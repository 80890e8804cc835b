#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/hand_names.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/sdk/simulated_ad_mediation_sdk.h"
#include "engine/sdk/simulated_ad_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/enemies/enemy.h"
#include "game/level/map.h"
#include "game/level/step.h"
#include "game/player/arm.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "game/ui/capsule.h"
#include "game/ui/menu_game.h"
#include "game/ui/menu_home.h"
#include "game/ui/menu_lab.h"
#include "game/ui/menu_lose.h"
#include "game/ui/menu_unlock.h"
#include "game/ui/menu_win.h"
#include "kit/services/pl_rate_popup.h"

namespace pellara_app {

namespace {
constexpr int kTapFinger = 0;
constexpr int kAimFinger = 1;
constexpr double kPressInterval = 0.6; // real seconds between two taps
constexpr double kStuckAfter = 120;    // game seconds in one state without a way forward

// The aiming finger, in the screen's short side (a phone's width) and seconds of game time.
constexpr float kReactionTime = 0.25f; // before the finger follows a new target
constexpr float kFingerSpeed = 1.5f;   // fastest drag, short sides per second
constexpr float kFollow = 8;           // share of the remaining distance the finger covers per second
constexpr float kOnTarget = 0.03f;     // the enemy is in the sights within this distance of where the arms point
constexpr float kEdge = 0.1f;          // the finger lifts and takes hold again this near an edge
constexpr float kArmHeight = 1.2f;     // metres above the character's feet the arms point from
constexpr float kTorsoHeight = 1.0f;   // metres above an enemy's feet a player aims at

int CompletedLevels() {
    const Pellara::DataManager* data = Pellara::PLBehaviour::DATAMANAGER.Get();
    return (data ? data->GetLevel() : Pellara::DataManager::DEFAULT_LEVEL) - 1;
}

bool Shown(const engine::Selectable* button) {
    return button && button->gameObject()->activeInHierarchy() && button->isActiveAndEnabled() &&
           button->IsInteractable();
}

// Enemy components under `t`, inactive ones included. Counted in place: it runs every frame of play.
int EnemiesUnder(const engine::Transform& t) {
    int n = 0;
    for (const auto& c : t.gameObject()->components())
        if (c->IsAlive() && dynamic_cast<const Pellara::Enemy*>(c.get())) ++n;
    for (const engine::Transform* child : t.children()) n += EnemiesUnder(*child);
    return n;
}

// Enemies still standing on the map's steps (not dead, not debris, not held by a kraken arm).
int StandingEnemies(const Pellara::Map& map) {
    const engine::Transform* root = map.transform();
    return root->childCount() == 0 ? 0 : EnemiesUnder(*root->GetChild(0));
}
} // namespace

struct Autoplay::Impl {
    engine::World& world;
    AutoplaySettings settings;
    int played = 0;
    int won = 0;
    bool stuck = false;
    int hook = 0;
    double lastPress = -1e9;
    double stateSince = 0;
    Pellara::States state = Pellara::States::None;
    bool tapDown = false;
    engine::Vec2 tapAt{0};
    double tappedAdAt = -1; // display time of the last ad the viewer tapped

    // The level being played.
    double levelStart = 0;
    int level = 0;
    int enemiesAtStart = 0;
    int kills = 0;
    int shots = 0;

    // The lab's plan: hand indices for the right and the left arm.
    std::array<int, 2> plan{1, 1};
    bool planned = false;

    // The aiming finger and what it follows.
    bool aiming = false;
    engine::Vec2 aimAt{0};
    engine::Ref<Pellara::Enemy> target;
    double targetSince = 0;

    // The power buttons whose clicks are counted as shots.
    struct Counted {
        engine::Ref<engine::Button> button;
        int listener = 0;
    };
    Counted counted[2];

    Impl(engine::World& w, AutoplaySettings s) : world(w), settings(s) {}

    ~Impl() {
        for (Counted& c : counted)
            if (c.button) c.button->onClick.RemoveListener(c.listener);
    }

    engine::InputSystem* input() const { return world.Service<engine::InputSystem>(); }
    double now() const { return world.time().unscaledTime; }

    // The rating popup's close button while the popup shows, else null.
    static engine::Selectable* RatePopupClose(const Pellara::MenuHome& home) {
        const Pellara::Hubwork::PLRatePopup* popup = home.ratePopup.Get();
        return popup && popup->gameObject()->activeInHierarchy() ? popup->_bStarClose.Get() : nullptr;
    }

    // Taps the middle of a visible, interactable button; one tap at a time.
    bool Press(engine::Selectable* button) {
        if (!Shown(button)) return false;
        if (tapDown || now() - lastPress < kPressInterval) return true;
        auto* rect = button->GetComponent<engine::RectTransform>();
        if (!rect) return false;
        const engine::UiBox box = rect->ScreenRect();
        tapAt = {box.x + box.width / 2, box.y + box.height / 2};
        input()->InjectTouch(kTapFinger, engine::TouchPhase::Began, tapAt);
        tapDown = true;
        lastPress = now();
        return true;
    }

    void ReleaseTap() {
        if (!tapDown) return;
        input()->InjectTouch(kTapFinger, engine::TouchPhase::Ended, tapAt);
        tapDown = false;
    }

    // While a simulated full-screen ad is on screen: true, and the viewer watches it to its end (the reward
    // included), taps it when the simulation's draw says so, then closes it.
    bool WatchAd() {
        auto* ads = world.Service<engine::SimulatedAdMediationSdk>();
        if (!ads || !ads->shownAd()) return false;
        const engine::SimulatedAdMediationSdk::ShownAd& ad = *ads->shownAd();
        if (ad.closing) return true;
        if (tappedAdAt != ad.shownAt && ads->ViewerTaps()) {
            tappedAdAt = ad.shownAt;
            ads->ClickAd();
        }
        const bool rewarded = ad.info.format == engine::AdFormat::Rewarded;
        const bool ended = ads->now() >= ad.shownAt + ad.length && (!rewarded || ad.rewardEarned);
        if (!ended || ads->now() < ad.closableAt) return true;
        auto* view = world.Service<engine::SimulatedAdView>();
        if (view && view->closeButton())
            Press(view->closeButton());
        else
            ads->CloseAd();
        return true;
    }

    void StopAiming() {
        if (!aiming) return;
        input()->InjectTouch(kAimFinger, engine::TouchPhase::Ended, aimAt);
        aiming = false;
    }

    void CountShots(Pellara::MenuGame& screen) {
        engine::Button* buttons[2] = {screen.BPowerRight.Get(), screen.BPowerLeft.Get()};
        for (int i = 0; i < 2; ++i) {
            if (!buttons[i] || counted[i].button.Get() == buttons[i]) continue;
            if (counted[i].button) counted[i].button->onClick.RemoveListener(counted[i].listener);
            counted[i].button = buttons[i];
            counted[i].listener = buttons[i]->onClick.AddListener([this] { ++shots; });
        }
    }

    // --- The lab -------------------------------------------------------------------------------------------

    // The capsule at row position `i` can be taken now, for free or with the coins at hand.
    static bool CanTake(const Pellara::Capsule& c, int coins) {
        return !c.isFake && CompletedLevels() >= c.unlockLevel && (!c.isReward || coins >= c.price);
    }

    // A player's pick: the newest capsule that opens for the right arm, the one before for the left; at most
    // one of them paid for.
    void PlanHands(const Pellara::MenuLab& lab) {
        planned = true;
        if (settings.hands) {
            plan = *settings.hands;
            return;
        }
        const int coins = Pellara::PLBehaviour::PLAYER ? Pellara::PLBehaviour::PLAYER->money() : 0;
        std::vector<int> picks;
        bool paid = false;
        for (int i = lab.capsuleCount() - 1; i >= 0 && picks.size() < 2; --i) {
            const Pellara::Capsule* c = lab.GetCapsule(i);
            if (!c || !CanTake(*c, paid ? 0 : coins)) continue;
            paid = paid || c->isReward;
            picks.push_back(c->ID);
        }
        if (picks.empty()) picks.push_back(1);
        plan = {picks[0], picks.size() > 1 ? picks[1] : picks[0]};
    }

    // Browsing is open: the last Next, Previous or choice has run its lock.
    static bool LabReady(const Pellara::MenuLab& lab) { return Shown(lab.bNext.Get()) || Shown(lab.bPrevious.Get()); }

    bool Lab(Pellara::MenuLab& lab) {
        if (Press(lab.bPlay.Get())) return true;
        Pellara::Character* c = Pellara::PLBehaviour::PLAYER ? Pellara::PLBehaviour::PLAYER->character() : nullptr;
        if (!c || lab.capsuleCount() == 0) return false;
        if (!planned) PlanHands(lab);
        if (c->armRReady() && c->armLReady()) return true; // the lab ends on its own
        if (lab.previousHand(0) == plan[0] && lab.previousHand(1) == plan[1] && Press(lab.bPreviousHands.Get()))
            return true;
        if (!LabReady(lab) || tapDown || now() - lastPress < kPressInterval) return true;
        const int wanted = plan[c->armRReady() ? 1 : 0] - 1;
        if (lab.posValue() < wanted) return Press(lab.bNext.Get());
        if (lab.posValue() > wanted) return Press(lab.bPrevious.Get());
        if (Press(lab.bChoice.Get()) || Press(lab.bUnlockMoney.Get())) return true;
        if (!settings.hands) return false;
        // A tester's hand is taken even where the lab would not offer it yet.
        lab.Choice(lab.GetCapsule(wanted));
        lastPress = now();
        return true;
    }

    // --- Play ----------------------------------------------------------------------------------------------

    // The closest enemy still running at the player on the running step.
    static Pellara::Enemy* ChooseTarget(Pellara::Map& map, const engine::Vec3& from) {
        Pellara::Step* step = map.runningStep();
        if (!step) return nullptr;
        Pellara::Enemy* best = nullptr;
        float bestDistance = 0;
        for (const engine::Ref<Pellara::Enemy>& e : step->enemies) {
            if (!e || !e->isActive() || e->transform()->parent() != step->transform()) continue;
            const float d = glm::distance(e->transform()->position(), from);
            if (!best || d < bestDistance) {
                best = e.Get();
                bestDistance = d;
            }
        }
        return best;
    }

    // Drags the aiming finger so the target comes where the arms point; true when it is there.
    bool Aim(Pellara::Game& game, Pellara::Player& player) {
        Pellara::Map* map = game.map();
        Pellara::Character* character = player.character();
        engine::Camera* camera = engine::Camera::Main(world);
        Pellara::Enemy* next = map && character && player.isControllable()
                                   ? ChooseTarget(*map, player.transform()->position())
                                   : nullptr;
        if (!next || !camera) {
            target = nullptr;
            StopAiming();
            return false;
        }
        if (next != target.Get()) {
            target = next;
            targetSince = world.time().time;
        }
        const engine::Transform* body = character->transform();
        const engine::Vec3 from = body->position() + engine::Vec3(0, kArmHeight, 0);
        const engine::Vec3 torso = next->transform()->position() + engine::Vec3(0, kTorsoHeight, 0);
        const engine::Vec3 sights = from + body->forward() * glm::distance(from, torso);
        const float w = static_cast<float>(camera->pixelWidth()), h = static_cast<float>(camera->pixelHeight());
        const float side = std::min(w, h);
        const engine::Vec3 p = camera->WorldToScreenPoint(torso);
        const engine::Vec3 s = camera->WorldToScreenPoint(sights);
        engine::Vec2 offset(p.x - s.x, p.y - s.y);
        if (p.z <= 0) // behind: turn towards its side
            offset = {glm::dot(torso - from, body->right()) >= 0 ? side : -side, 0};
        const bool onTarget = p.z > 0 && glm::length(offset) < kOnTarget * side;
        if (onTarget || world.time().time - targetSince < kReactionTime) return onTarget;

        const float dt = world.time().deltaTime;
        engine::Vec2 step = offset * std::min(1.0f, kFollow * dt);
        const float fastest = kFingerSpeed * side * dt;
        if (glm::length(step) > fastest) step *= fastest / glm::length(step);
        const engine::Vec2 next2 = aimAt + step;
        const bool nearEdge = next2.x < kEdge * w || next2.x > (1 - kEdge) * w || next2.y < kEdge * h ||
                              next2.y > (1 - kEdge) * h;
        if (aiming && nearEdge) {
            StopAiming(); // takes hold again in the middle on the next frame
            return false;
        }
        if (!aiming) {
            aimAt = {w / 2, h / 2};
            input()->InjectTouch(kAimFinger, engine::TouchPhase::Began, aimAt);
            aiming = true;
            return false;
        }
        aimAt = next2;
        input()->InjectTouch(kAimFinger, engine::TouchPhase::Moved, aimAt);
        return false;
    }

    void Play(Pellara::Game& game) {
        if (game.map()) kills = enemiesAtStart - StandingEnemies(*game.map());
        Pellara::MenuGame* screen = game.menuGame.Get();
        Pellara::Player* player = Pellara::PLBehaviour::PLAYER.Get();
        if (!screen || !player) return;
        CountShots(*screen);
        const bool fire = !settings.aim || Aim(game, *player);
        if (fire) Press(screen->BPowerRight.Get()) || Press(screen->BPowerLeft.Get());
    }

    // --- Levels --------------------------------------------------------------------------------------------

    std::string Hands() const {
        Pellara::Character* c = Pellara::PLBehaviour::PLAYER ? Pellara::PLBehaviour::PLAYER->character() : nullptr;
        if (!c || !c->armR || !c->armL) return "?/?";
        return HandName(*c->armR, c->armR->id()) + "/" + HandName(*c->armL, c->armL->id());
    }

    void Started(Pellara::Game& game) {
        levelStart = world.time().time;
        level = CompletedLevels() + 1;
        enemiesAtStart = game.map() ? StandingEnemies(*game.map()) : 0;
        kills = 0;
        shots = 0;
        target = nullptr;
        std::printf("autoplay: level %d started at frame %lld\n", level, static_cast<long long>(world.time().frameCount));
        std::fflush(stdout);
    }

    void Report(Pellara::Game& game, const char* outcome) {
        ++played;
        if (game.map()) kills = enemiesAtStart - StandingEnemies(*game.map());
        std::printf("autoplay: level %d %s after %.1f s, hands %s, kills %d, shots %d\n", level, outcome,
                    world.time().time - levelStart, Hands().c_str(), kills, shots);
        std::fflush(stdout);
    }

    void Tick() {
        Pellara::Game* game = Pellara::PLBehaviour::GAME.Get();
        if (!game || !input()) return;
        ReleaseTap();
        if (WatchAd()) {
            StopAiming();
            return;
        }
        const Pellara::States now = game->state();
        if (now != state) {
            if (now == Pellara::States::Playing) Started(*game);
            if (now == Pellara::States::Lose) Report(*game, "lost");
            if (now == Pellara::States::Win || now == Pellara::States::Unlock) {
                ++won;
                Report(*game, "won");
            }
            if (now == Pellara::States::Lab) planned = false;
            if (now != Pellara::States::Playing) StopAiming();
            state = now;
            stateSince = world.time().time;
            if (played >= settings.levels && now != Pellara::States::Playing) {
                world.RequestQuit();
                return;
            }
        }
        bool moving = false;
        switch (now) {
        case Pellara::States::Home:
            // From level 4 the rating popup may stand over the screen: the player declines it.
            moving = game->menuHome && (Press(RatePopupClose(*game->menuHome)) || Press(game->menuHome->bPlay.Get()));
            break;
        case Pellara::States::Lab:
            moving = game->menuLab && Lab(*game->menuLab);
            break;
        case Pellara::States::Playing:
            Play(*game);
            moving = true;
            break;
        case Pellara::States::Lose:
            moving = game->menuLose && Press(game->menuLose->bRetry.Get());
            break;
        case Pellara::States::Win:
            moving = game->menuWin && Press(game->menuWin->bNext.Get());
            break;
        case Pellara::States::Unlock:
            moving = game->menuUnlock && Press(game->menuUnlock->bNext.Get());
            break;
        case Pellara::States::None: break;
        }
        // A level may take long, but not for ever; any other screen that offers nothing to press for long is a
        // fault.
        const double inState = world.time().time - stateSince;
        if ((now == Pellara::States::Playing && inState > settings.levelDeadline) ||
            (!moving && now != Pellara::States::Playing && inState > kStuckAfter)) {
            std::printf("autoplay: stuck in state %s\n", Pellara::StateName(now));
            std::fflush(stdout);
            stuck = true;
            world.RequestQuit();
        }
    }
};

Autoplay::Autoplay(engine::World& world, AutoplaySettings settings)
    : impl_(std::make_unique<Impl>(world, settings)) {
    // Before the input module's own Input hook of the next frame sees the injected touches.
    impl_->hook = world.AddPhaseHook(engine::FramePhase::Render, [this] { impl_->Tick(); });
}

Autoplay::~Autoplay() { impl_->world.RemovePhaseHook(impl_->hook); }

int Autoplay::levelsPlayed() const { return impl_->played; }
int Autoplay::levelsWon() const { return impl_->won; }
bool Autoplay::stuck() const { return impl_->stuck; }

} // namespace pellara_app
