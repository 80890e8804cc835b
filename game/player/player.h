#pragma once
// Player: the root of the player's avatar. It turns the character with a one-finger pan so the player aims
// the arms, carries the avatar's speed and invincibility, and ends the run when an enemy reaches it.
//
// Aiming: a pan recognizer (threshold 0) from the world's InputSystem, created at Start. On every Executing
// update, only while the game is Playing and the player is controllable, the character's local pitch moves by
// dy × −0.1 degrees (kept within ±40° by ClampAngle) and its yaw by dx × 0.1, the drag measured in points of a
// reference phone: the screen's short side counts REFERENCE_PHONE_WIDTH points, so the same gesture turns the
// view the same on any window or device (a drag across the whole width turns 36°, a little more than the
// view's horizontal field). A pan that begins on a UI raycast target (a button, a panel) does not aim until it
// ends.
#include <memory>

#include "engine/tween/tween.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class Animator;
class PanGesture;
class Rigidbody;
} // namespace engine

namespace Pellara {

class Character;

class Player : public PLBehaviour {
public:
    // The stored key of the coin balance.
    static constexpr const char* MONEY = "MONEY";
    // Points across the short side of the screen in which a drag is measured (a phone's width in points).
    static constexpr float REFERENCE_PHONE_WIDTH = 360;
    // A balance is read and kept within [0, MAX_MONEY], so adding a reward or taking a price never overflows.
    static constexpr int MAX_MONEY = 1000000000;

    // While true an enemy that reaches the player does not kill it.
    bool isInvincible = false;

    Character* character() const { return _character.Get(); }
    void SetCharacter(Character* c);
    // Units per second; 2 until the player starts, then 1.25.
    float playerSpeed() const { return _playerSpeed; }
    void SetPlayerSpeed(float speed) { _playerSpeed = speed; }
    // The persisted coin balance ("MONEY"), read from the store every time. Setting it writes the store at once
    // and shows the value on the lab's coin label.
    int money() const;
    void SetMoney(int value);

    // Aiming on or off; with revertTime > 0 (seconds of game time) the opposite again afterwards. Each call
    // starts its own timer; none cancels another. The timers die with the player's object.
    void SetControl(bool control, float revertTime);
    bool isControllable() const { return _isControllable; }
    // Back to the origin between runs: completes the player's tweens, zero rotation, resets the character.
    void Reset();
    // Speed tweens of playerSpeed (to 5.5 / to 1.25 in 1.5 s) with the character's animator at speed 3 / 1;
    // each stops the previous one where it is.
    void Run();
    void Slow();
    // The run is lost: punch and lose sounds, the character's "Lose" trigger and "Walk" off, state Lose.
    void Lose();
    // Clamps an Euler angle read back in [0, 360) to [from, to] around 0 (from < 0 < to, from > −180, to < 180).
    static float ClampAngle(float angle, float from, float to);

    // Wiring, then the character, its animator, the rigid body and the coin label.
    void Awake() override;
    // Registers the aiming gesture; playerSpeed becomes 1.25.
    void Start() override;
    // The forward-motion variant, on only while Playing with Game::ABNoStepMoney().
    void Update() override;

private:
    void OnPan(engine::PanGesture& gesture);

    int _money = 0;
    engine::Ref<Character> _character;
    float _playerSpeed = 2;
    bool _isControllable = true;
    engine::Ref<engine::Animator> _charanimator;
    engine::Ref<engine::Rigidbody> _rb;
    engine::Tween _tweenMove;
    std::shared_ptr<engine::PanGesture> _pan;
    bool _panOverUi = false; // the running pan began on the UI
};

} // namespace Pellara
