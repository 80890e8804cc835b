#pragma once
// The autoplay player: plays levels through the real screens, as a person would, with injected touches:
// Play at home (declining the rating popup); in the lab it walks the row of capsules and takes one hand for each
// arm; during play it drags one finger to bring the closest enemy in front of the arms, at a finger's speed and
// after a moment to react, and taps a power button when the enemy is in its sights; then Retry or Next. A
// full-screen ad is watched to its end on the run's clock (sometimes tapped, as the simulation's settings say)
// and closed with its close button. It prints one line per level:
//   autoplay: level N won|lost after S s, hands RIGHT/LEFT, kills K, shots F
// (S seconds of game time in play, K enemies gone from the level's steps, F power buttons fired) and asks the
// program to stop after the last one.
//
// Its choice of hands, unless told: the newest capsule it can open for the right arm (free, or paid with the
// coins it has), the one before for the left, and the same two again on a retry.
#include <array>
#include <memory>
#include <optional>

namespace engine {
class World;
}

namespace pellara_app {

struct AutoplaySettings {
    int levels = 1; // levels to play, >= 1
    // The hand indices of the right and the left arm (capsule IDs from 1), taken in the lab whether their
    // capsules are open or not; none: chosen as a player would.
    std::optional<std::array<int, 2>> hands;
    // False: the power buttons are tapped with no aiming at all.
    bool aim = true;
    // Game seconds a level may last (> 0) before the player reports being stuck: far beyond any map's longest
    // fight, so only a level that can neither be won nor lost reaches it.
    double levelDeadline = 600;
};

class Autoplay {
public:
    // Plays in `world`, which must hold the level scene and an InputSystem.
    Autoplay(engine::World& world, AutoplaySettings settings);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    int levelsPlayed() const;
    int levelsWon() const;
    // True when the player found no way forward for too long (a broken screen or data).
    bool stuck() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pellara_app
