/*
 * Turns drags into aim, moves the player forward, keeps the money and handles the loss. Two
 * transforms are involved: drags turn the character's, while forward movement and the jump act on
 * the player's own. Run and Slow tween the speed that Update reads, and Awake must find the
 * character first for them to have an animator to set.
 */
#include "game/player/player.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/input/pan_gesture.h"
#include "engine/physics/rigidbody.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/core/game.h"
#include "game/player/character.h"
#include "game/ui/menu_lab.h"
#include "shared/store/a_data_manager.h"

namespace Pellara {

void Player::Awake() {
    PLBehaviour::Awake();
    SetCharacter(GetComponentInChildren<Character>(true));
    _rb = GetComponent<engine::Rigidbody>();
    // Writing the stored amount back through SetMoney fills the field and, if the lab menu exists,
    // its text.
    SetMoney(money());
}

void Player::SetCharacter(Character* c) {
    _character = c;
    _charanimator = nullptr;
    if (!c) return;
    // An animator wired on the character takes precedence; otherwise one on the character's own
    // object is used.
    _charanimator = c->animator ? c->animator.Get() : c->GetComponent<engine::Animator>();
}

void Player::Start() {
    if (auto* input = world().Service<engine::InputSystem>()) {
        _pan = input->CreatePanGesture(0);
        _pan->onStateChanged.Add([this](engine::PanGesture& g) { OnPan(g); });
    }
    _playerSpeed = 1.25f;
}

void Player::OnPan(engine::PanGesture& gesture) {
    if (gesture.state() == engine::GestureState::Began) {
        engine::UiSystem* ui = world().Service<engine::UiSystem>();
        // This is decided only when the drag begins, and before the state check below. A drag that
        // starts on the UI is ignored to its end, and one that starts beside it keeps steering
        // when it crosses the UI.
        _panOverUi = ui && ui->events().IsPointerOverUI();
    }
    if (!GAME || GAME->state() != States::Playing) return;
    if (gesture.state() != engine::GestureState::Executing || !_isControllable || _panOverUi) return;
    Character* c = character();
    if (!c) return;
    engine::Transform* t = c->transform();
    const engine::Vec3 euler = t->localEulerAngles();
    // Scaling by the short side makes a drag turn the view equally at any resolution: if that side
    // is twice REFERENCE_PHONE_WIDTH, 100 pixels count as 50 points, which is 5 degrees.
    const float pointsPerPixel = REFERENCE_PHONE_WIDTH / ScreenShortSide();
    float pitch = euler.x + (gesture.DeltaY() * pointsPerPixel) * -0.1f;
    pitch = ClampAngle(pitch, -40, 40);
    const float yaw = euler.y + (gesture.DeltaX() * pointsPerPixel) * 0.1f;
    t->SetLocalEulerAngles({pitch, yaw, euler.z});
}

// Clamps an angle given in 0 to 360 form, where values above 180 stand for negative ones. With
// limits -40 and 40, -10 becomes 350 and stays, 300 rises to 320, and 60 drops to 40. This needs a
// negative `from` and a `to` between 0 and 180.
float Player::ClampAngle(float angle, float from, float to) {
    if (angle < 0) angle += 360;
    from += 360;
    if (angle > 180) return std::max(angle, from);
    return std::min(angle, to);
}

void Player::Update() {
    if (!GAME || GAME->state() != States::Playing || !GAME->ABNoStepMoney() || !_rb) return;
    _rb->MovePosition(transform()->position() + transform()->forward() * _playerSpeed * world().time().fixedDeltaTime);
}

int Player::money() const { return std::clamp(ADataManager::GetInt(MONEY, 0), 0, MAX_MONEY); }

void Player::SetMoney(int value) {
    // Clamping comes first so that the field, the stored value and the text all get the same
    // number.
    value = std::clamp(value, 0, MAX_MONEY);
    _money = value;
    ADataManager::SetInt(MONEY, value);
    if (GAME && GAME->menuLab && GAME->menuLab->tMoney) GAME->menuLab->tMoney->SetText(std::to_string(value));
}

void Player::SetControl(bool control, float revertTime) {
    _isControllable = control;
    // The flag flips to the opposite after the delay: SetControl(false, 2) gives steering back
    // after 2 s. With a zero or negative time the setting stays.
    if (revertTime > 0) InvokeCallback(revertTime, [this, control] { _isControllable = !control; });
}

void Player::Reset() {
    // The kill comes before the position is set, because a jump still running would otherwise
    // carry the player away from the origin again.
    if (auto* tweens = world().Service<engine::TweenSystem>()) tweens->Kill(transform(), true);
    transform()->SetPosition(engine::Vec3(0));
    transform()->SetLocalRotation(engine::Quat(1, 0, 0, 0));
    if (Character* c = character()) c->Reset();
}

namespace {
// Tweens the player's speed to `target` in 1.5 s with the character's animator at `animSpeed`.
engine::Tween SpeedTween(Player& player, engine::Animator* animator, float animSpeed, float target) {
    if (animator) animator->speed = animSpeed;
    auto* tweens = player.world().Service<engine::TweenSystem>();
    if (!tweens) {
        player.SetPlayerSpeed(target);
        return {};
    }
    // The tween's functions hold a reference, so they do nothing harmful if the player is
    // destroyed while the speed is changing.
    engine::Ref<Player> self(&player);
    return tweens->Float([self] { return self ? self->playerSpeed() : 0.0f; },
                         [self](float v) {
                             if (self) self->SetPlayerSpeed(v);
                         },
                         target, 1.5f, self);
}
} // namespace

void Player::Run() {
    // Stopping without completing leaves the speed where it was, and the new tween starts from
    // there. Completing would make it jump to the old target first.
    _tweenMove.Kill(false);
    _tweenMove = SpeedTween(*this, _charanimator.Get(), 3, 5.5f);
}

void Player::Slow() {
    _tweenMove.Kill(false);
    _tweenMove = SpeedTween(*this, _charanimator.Get(), 1, 1.25f);
}

void Player::Lose() {
    PlayEffectRandomPitch("Punch" + std::to_string(world().random().Range(1, 4)));
    PlayEffect("Lose");
    if (engine::Animator* a = _charanimator.Get()) {
        a->SetTrigger("Lose");
        a->SetBool("Walk", false);
    }
    // Map::Win checks for this state, so a win requested shortly before cannot replace the loss.
    if (GAME) GAME->SetState(States::Lose);
}

} // namespace Pellara
