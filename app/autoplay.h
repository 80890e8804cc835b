#pragma once
// The autoplay player: plays levels through the real screens, as a person would, with injected touches:
// Play at home (declining the rating popup), two capsules and Play in the lab, aiming at the closest enemy and
// firing both powers during play, then Retry or Next. A full-screen ad is watched to its end on the run's clock (sometimes tapped, as the
// simulation's settings say) and closed with its close button. It prints one line per level and asks the
// program to stop after the last one.
#include <memory>

namespace engine {
class World;
}

namespace pellara_app {

class Autoplay {
public:
    // Plays `levels` levels in `world` (which must hold the level scene and an InputSystem).
    Autoplay(engine::World& world, int levels);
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
