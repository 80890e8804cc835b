#include "app/autoplay.h"

#include <cmath>
#include <cstdio>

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
#include "game/player/player.h"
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
constexpr double kLevelStuckAfter = 600; // game seconds of one level: far beyond any map's longest fight
} // namespace

struct Autoplay::Impl {
    engine::World& world;
    int levels;
    int played = 0;
    int won = 0;
    bool stuck = false;
    int hook = 0;
    double lastPress = -1e9;
    double stateSince = 0;
    double levelStart = 0;
    int level = 0;
    Pellara::States state = Pellara::States::None;
    bool tapDown = false;
    engine::Vec2 tapAt{0};
    bool aiming = false;
    engine::Vec2 aimAt{0};
    double tappedAdAt = -1; // display time of the last ad the viewer tapped

    Impl(engine::World& w, int n) : world(w), levels(n) {}

    engine::InputSystem* input() const { return world.Service<engine::InputSystem>(); }

    // The rating popup's close button while the popup shows, else null.
    static engine::Selectable* RatePopupClose(const Pellara::MenuHome& home) {
        const Pellara::Hubwork::PLRatePopup* popup = home.ratePopup.Get();
        return popup && popup->gameObject()->activeInHierarchy() ? popup->_bStarClose.Get() : nullptr;
    }

    // Taps the middle of a visible, interactable button; one tap at a time.
    bool Press(engine::Selectable* button) {
        if (!button || !button->gameObject()->activeInHierarchy() || !button->IsInteractable()) return false;
        const double now = world.time().unscaledTime;
        if (tapDown || now - lastPress < kPressInterval) return true;
        auto* rect = button->GetComponent<engine::RectTransform>();
        if (!rect) return false;
        const engine::UiBox box = rect->ScreenRect();
        tapAt = {box.x + box.width / 2, box.y + box.height / 2};
        input()->InjectTouch(kTapFinger, engine::TouchPhase::Began, tapAt);
        tapDown = true;
        lastPress = now;
        return true;
    }

    void ReleaseTap() {
        if (!tapDown) return;
        input()->InjectTouch(kTapFinger, engine::TouchPhase::Ended, tapAt);
        tapDown = false;
    }

    void StopAiming() {
        if (!aiming) return;
        input()->InjectTouch(kAimFinger, engine::TouchPhase::Ended, aimAt);
        aiming = false;
    }

    // Drags a finger sideways and up or down until the closest enemy sits in the middle of the view.
    void Aim(Pellara::Game& game) {
        Pellara::Map* map = game.map();
        Pellara::Player* player = Pellara::PLBehaviour::PLAYER.Get();
        engine::Camera* camera = engine::Camera::Main(world);
        Pellara::Enemy* target = map && player ? map->GetClosestEnemy(player->transform()->position()) : nullptr;
        if (!target || !camera) {
            StopAiming();
            return;
        }
        const engine::Vec3 p = camera->WorldToScreenPoint(target->transform()->position() + engine::Vec3(0, 1, 0));
        const float w = static_cast<float>(camera->pixelWidth()), h = static_cast<float>(camera->pixelHeight());
        const engine::Vec2 offset(p.x - w / 2, p.y - h * 0.55f);
        if (p.z <= 0 || glm::length(offset) < w * 0.03f) {
            StopAiming();
            return;
        }
        if (!aiming) {
            aimAt = {w / 2, h * 0.4f};
            input()->InjectTouch(kAimFinger, engine::TouchPhase::Began, aimAt);
            aiming = true;
            return;
        }
        aimAt += glm::clamp(offset * 0.15f, engine::Vec2(-12), engine::Vec2(12));
        input()->InjectTouch(kAimFinger, engine::TouchPhase::Moved, aimAt);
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

    void Report(const char* outcome) {
        ++played;
        std::printf("autoplay: level %d %s after %.1f s\n", level, outcome, world.time().time - levelStart);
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
            if (now == Pellara::States::Playing) {
                levelStart = world.time().time;
                level = Pellara::PLBehaviour::DATAMANAGER ? Pellara::PLBehaviour::DATAMANAGER->GetLevel() : 0;
                std::printf("autoplay: level %d started at frame %lld\n", level,
                            static_cast<long long>(world.time().frameCount));
                std::fflush(stdout);
            }
            if (now == Pellara::States::Lose) Report("lost");
            if (now == Pellara::States::Win || now == Pellara::States::Unlock) {
                ++won;
                Report("won");
            }
            if (now != Pellara::States::Playing) StopAiming();
            state = now;
            stateSince = world.time().time;
            if (played >= levels && now != Pellara::States::Playing) {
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
            if (Pellara::MenuLab* lab = game->menuLab.Get())
                moving = Press(lab->bPlay.Get()) || Press(lab->bChoice.Get()) || Press(lab->bNext.Get());
            break;
        case Pellara::States::Playing:
            Aim(*game);
            if (Pellara::MenuGame* screen = game->menuGame.Get()) {
                Press(screen->BPowerRight.Get()) || Press(screen->BPowerLeft.Get());
            }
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
        if ((now == Pellara::States::Playing && inState > kLevelStuckAfter) ||
            (!moving && now != Pellara::States::Playing && inState > kStuckAfter)) {
            std::printf("autoplay: stuck in state %s\n", Pellara::StateName(now));
            stuck = true;
            world.RequestQuit();
        }
    }
};

Autoplay::Autoplay(engine::World& world, int levels) : impl_(std::make_unique<Impl>(world, levels)) {
    // Before the input module's own Input hook of the next frame sees the injected touches.
    impl_->hook = world.AddPhaseHook(engine::FramePhase::Render, [this] { impl_->Tick(); });
}

Autoplay::~Autoplay() { impl_->world.RemovePhaseHook(impl_->hook); }

int Autoplay::levelsPlayed() const { return impl_->played; }
int Autoplay::levelsWon() const { return impl_->won; }
bool Autoplay::stuck() const { return impl_->stuck; }

} // namespace pellara_app
