#pragma once
// Tween handles: the fluent front of a tween or sequence owned by the TweenSystem.
//
// A handle is an index plus a generation into the system's pool. It reads as inactive (`IsActive()` false,
// `operator bool` false) once its tween has completed or been killed, and every call on such a handle does
// nothing. Handles can be kept in components and outlive both the tween and the system itself (they hold the
// pool weakly), so a stale handle is never a dangling pointer.
//
// Settings are meant to be chained right after creation, before the tween's first update:
//   Tween t = tweens.Move(transform, {0, 2, 0}, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/tween/ease.h"

namespace engine {

class TweenPool;

enum class LoopType {
    Restart, // each loop plays from the start values again
    Yoyo,    // odd loops (the 2nd, 4th...) play backwards along the same curve
};

class Tween {
public:
    Tween() = default;

    // True while the tween exists (waiting for its delay, playing, or nested in a playing sequence).
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    // Default OutQuad (Linear for sequences, shakes and punches).
    Tween& SetEase(Ease ease);
    // Seconds before the tween starts (once, not per loop); its start values are read when it ends.
    Tween& SetDelay(float seconds);
    // `loops` plays in all (1 by default); -1 loops forever (an infinite loop never completes).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: the tween advances with the unscaled (real) frame delta and ignores the time scale.
    Tween& SetUpdate(bool realTime);
    // The end value is an offset from the start value (rotations: the change itself, not wrapped).
    Tween& SetRelative(bool relative = true);
    // The object the tween belongs to for kill-by-target and IsTweening; the tween stops silently when that
    // object is destroyed. Creation calls that take a transform set it already.
    Tween& SetTarget(Ref<Object> target);
    Tween& SetId(std::string id);
    // Runs once, when the tween reaches its end (after every loop); not on a plain kill nor a destroyed target.
    Tween& OnComplete(std::function<void()> fn);
    // Runs after every update that applied values.
    Tween& OnUpdate(std::function<void()> fn);
    // Runs once, when the tween starts (its delay over, start values just read).
    Tween& OnStart(std::function<void()> fn);

    // Stops the tween. With `complete`, it first jumps to its end values and runs OnComplete (a tween that loops
    // forever is just stopped). Inside a sequence this does nothing: kill the sequence.
    void Kill(bool complete = false);

    // Seconds of one loop (a sequence: its timeline), and of every loop with the delay (-1: forever).
    float Duration() const;
    float FullDuration() const;
    // Seconds played so far, delay included.
    float Elapsed() const;

protected:
    friend class TweenSystem;
    friend class TweenPool;
    friend class Sequence;
    Tween(std::weak_ptr<TweenPool> pool, uint32_t index, uint32_t generation)
        : pool_(std::move(pool)), index_(index), generation_(generation) {}

    std::weak_ptr<TweenPool> pool_;
    uint32_t index_ = 0;
    uint32_t generation_ = 0; // 0 is never a live generation
};

// A timeline of tweens, intervals and callbacks, played as one tween (Linear by default). Build it right after
// CreateSequence, before its first update; the tweens added must be fresh (never updated, in no other
// sequence) and stop being separate tweens: control the sequence instead. A nested tween that loops forever
// plays once. Nested tweens read their start values when the playhead first reaches them, so consecutive moves
// of one property chain. Killing a sequence with `complete` sets every nested tween to its end and runs only the
// sequence's OnComplete (not the nested callbacks nor the appended ones still ahead).
class Sequence : public Tween {
public:
    Sequence() = default;
    // After the current end of the timeline.
    Sequence& Append(const Tween& tween);
    // At the start time of the item added last.
    Sequence& Join(const Tween& tween);
    // At `time` seconds from the timeline's start.
    Sequence& Insert(float time, const Tween& tween);
    // At the start; everything already there moves later by the tween's full duration.
    Sequence& Prepend(const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    // Callbacks run when the playhead reaches them going forwards.
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float time, std::function<void()> fn);
    Sequence& PrependCallback(std::function<void()> fn);

private:
    friend class TweenSystem;
    friend class TweenPool;
    Sequence(std::weak_ptr<TweenPool> pool, uint32_t index, uint32_t generation)
        : Tween(std::move(pool), index, generation) {}
    enum class Place { End, Last, Time };
    void Add(const Tween* child, Place place, float time, bool prepend, std::function<void()> callback);
};

} // namespace engine
