#pragma once
// Frame time: a scaled game clock and an unscaled real clock, both read at the start of a frame and constant
// during it. The fixed step is 0.02 s of game time; at most `maximumDeltaTime` of game time passes per frame.
#include <cstdint>

namespace engine {

// Slack when a clock value, a sum of many frame steps, is compared with a due time.
inline constexpr double kTimeEpsilon = 1e-9;

struct Time {
    double time = 0;           // seconds of game time since start (scaled)
    double unscaledTime = 0;   // seconds of real time since start
    double fixedTime = 0;      // game time of the last fixed step
    float deltaTime = 0;       // game seconds of this frame; in a fixed step, the fixed step
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 0.3333333f; // real seconds a frame may count at most
    float timeScale = 1;       // >= 0; 0 stops game time
    int64_t frameCount = 0;    // frames started so far; the first frame is 1
    bool inFixedStep = false;

    // Ignores negative values.
    void SetTimeScale(float scale) {
        if (scale >= 0) timeScale = scale;
    }
};

// Source of real time for the frame loop.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds since an arbitrary origin; called once at the start of every frame.
    virtual double Now() = 0;
};

// The wall clock, for a window.
class RealClock final : public FrameClock {
public:
    double Now() override;
};

// Headless runs: every frame advances a fixed real step, as fast as the machine allows.
class SimulatedClock final : public FrameClock {
public:
    explicit SimulatedClock(double frameStep = 1.0 / 60.0) : step_(frameStep) {}
    double Now() override {
        double t = now_;
        now_ += step_;
        return t;
    }
    double FrameStep() const { return step_; }
    void SetFrameStep(double step) { step_ = step; }

private:
    double step_;
    double now_ = 0;
};

} // namespace engine
