#pragma once
// The tween pool behind TweenSystem and the handles. Slots live in a deque so that a callback running from a
// slot stays valid while other callbacks create tweens; dead slots return to the free list only between
// updates, never while a callback may still be running from them.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/tween.h"

namespace engine {

class Transform;
class Material;

enum class TweenKind : uint8_t {
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    Jump,
    Rotation,
    LocalRotation,
    Scale,
    ShakeLocalPosition,
    PunchScale,
    PunchLocalPosition,
    MaterialColor,
    MaterialAlpha,
    Value, // a getter and a setter, values carried in a Vec4
    Sequence,
};

constexpr uint32_t kNoTween = UINT32_MAX;

struct SequenceItem {
    float start = 0;                 // seconds from the timeline's start
    uint32_t child = kNoTween;       // a nested tween, or kNoTween for a callback
    std::function<void()> callback;
};

struct TweenData {
    uint32_t generation = 1;
    bool live = false;
    bool nested = false;   // owned by a sequence, not updated on its own
    bool started = false;  // start values read
    TweenKind kind = TweenKind::Value;

    Ref<Object> target;             // kill-by-target key; its destruction stops the tween
    Ref<Transform> transform;       // transform kinds
    std::weak_ptr<Material> material;
    const Material* materialKey = nullptr;
    std::function<Vec4()> get;      // Value kind
    std::function<void(const Vec4&)> set;

    float duration = 0; // one loop, seconds
    float delay = 0;
    float elapsed = 0;  // top level: seconds played, delay included
    float nestedLocal = -1; // nested: the local time last applied (-1: not reached)
    int loops = 1;      // -1 forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    Ease segmentEase = Ease::Linear; // shakes and punches
    bool realTime = false;
    bool relative = false;

    Vec4 endValue{0};
    Vec4 startValue{0};
    Vec4 change{0};
    int axis = 0;
    float power = 0;
    int jumps = 1;
    std::vector<Vec3> offsets;     // shakes and punches: the offset reached at the end of each segment
    std::vector<float> segmentEnds; // normalized end of each segment (the last is 1)

    std::function<void()> onComplete;
    std::function<void()> onUpdate;
    std::function<void()> onStart;
    std::string id;

    std::vector<SequenceItem> items; // sorted by start time, stable
    float lastPosition = -1;          // sequence playhead last applied (-1: before the start)
    int lastLoop = -1;
    float lastItemStart = 0; // where a Join goes
};

class TweenPool {
public:
    TweenPool(Log& log, size_t capacity, uint32_t seed);

    // A fresh live tween of `kind` on the top level.
    uint32_t Create(TweenKind kind, float duration);
    TweenData* Get(uint32_t index, uint32_t generation);
    TweenData& At(uint32_t index) { return slots_[index]; }
    Tween Handle(uint32_t index);
    Sequence SequenceHandle(uint32_t index);

    void Advance(float gameDelta, float realDelta);
    void KillOne(uint32_t index, bool complete);
    int KillMatching(const std::function<bool(uint32_t)>& match, bool complete);
    bool AnyMatching(const std::function<bool(uint32_t)>& match) const;
    size_t ActiveCount() const;
    // True when `index` or any tween nested in it satisfies `match`.
    bool TreeMatches(uint32_t index, const std::function<bool(const TweenData&)>& match) const;

    // Adds `child` to sequence `seq` at `start` (shifting everything for a prepend); false with a warning
    // when either cannot take part.
    bool AddItem(uint32_t seq, uint32_t child, float start, bool prepend, std::function<void()> callback);
    float TimelineEnd(const TweenData& seq) const;
    float LastItemStart(const TweenData& seq) const;
    float FullDuration(const TweenData& t) const;

    void MakeShake(TweenData& t, const Vec3& strength, int vibrato, float randomness, bool snapping, bool fadeOut);
    void MakePunch(TweenData& t, const Vec3& punch, int vibrato, float elasticity);

    Log& log() { return log_; }
    std::weak_ptr<TweenPool> self;

private:
    void Step(uint32_t index, float delta);
    void GoTo(uint32_t index, float local, bool callbacks);
    void Startup(TweenData& t);
    void ApplyAt(TweenData& t, float position);
    void Apply(TweenData& t, float eased);
    void SequenceGoTo(uint32_t index, float position, bool callbacks);
    void MoveTimeline(uint32_t index, float to, bool callbacks);
    void Rewind(uint32_t index);
    bool TargetsAlive(const TweenData& t) const;
    void MarkDead(TweenData& t);
    void Free(uint32_t index);
    void Compact();
    void SegmentTiming(TweenData& t, int segments, bool shorterTowardsEnd);

    Log& log_;
    std::deque<TweenData> slots_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_; // top-level tweens in creation order
    std::mt19937 random_;
};

} // namespace engine
