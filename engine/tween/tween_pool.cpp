// Tween pool: creation, the per-frame step, value application by kind, sequences, kill and compaction.
//   1 slots and handles   2 stepping and timing   3 values by kind   4 sequences   5 kill and cleanup
//   6 shakes and punches
#include <algorithm>
#include <cmath>

#include "engine/assets/asset.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_internal.h"

namespace engine {
namespace {

// Advance steps the live top-level tweens: Step adds to a tween's clock, GoTo takes off the delay
// and reads the start values on first use, and ApplyAt or SequenceGoTo turns the position into
// eased values. A sequence calls GoTo again for its nested tweens, so both follow one path. Start
// and end values travel in a Vec4, which the helpers below convert. A finished or killed slot is
// marked dead at once but reset only by Compact, around the frame loop. Code that runs after a
// user callback must therefore test `live` again, since the callback may have killed the tween.
Vec3 V3(const Vec4& v) { return Vec3(v.x, v.y, v.z); }
Vec4 V4(const Vec3& v) { return Vec4(v, 0); }
Vec4 V4(const Color& c) { return Vec4(c.r, c.g, c.b, c.a); }
Color ToColor(const Vec4& v) { return Color{v.x, v.y, v.z, v.w}; }

// Relies on the enum order: transform kinds come first and PunchLocalPosition is the last of them.
// A transform kind added after it would get no transform check in TargetsAlive and no value in
// Apply.
bool IsTransformKind(TweenKind k) { return k <= TweenKind::PunchLocalPosition; }
bool IsMaterialKind(TweenKind k) { return k == TweenKind::MaterialColor || k == TweenKind::MaterialAlpha; }

} // namespace

// --- 1 slots and handles ---------------------------------------------------------------------------------

TweenPool::TweenPool(Log& log, size_t capacity, uint32_t seed) : log_(log), random_(seed) {
    slots_.resize(capacity);
    free_.reserve(capacity);
    active_.reserve(capacity);
    // Filled from high to low because Create takes from the back, so a new pool hands out index 0
    // first, then 1, 2 and so on.
    for (size_t i = capacity; i-- > 0;) free_.push_back(static_cast<uint32_t>(i));
}

// Takes a free slot, or grows the deque when none is left, so the capacity is a starting size and
// not a limit. Free has already put a reused slot back to its defaults, so just the fields that
// differ are set here. The generation is left alone: MarkDead raised it when the slot's last tween
// died.
uint32_t TweenPool::Create(TweenKind kind, float duration) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    TweenData& t = slots_[index];
    t.live = true;
    t.kind = kind;
    t.duration = std::max(0.0f, duration);
    // These kinds have a timing of their own inside (nested eases, or segmentEnds with
    // segmentEase), which an OutQuad over the whole would warp.
    if (kind == TweenKind::Sequence || kind == TweenKind::ShakeLocalPosition || kind == TweenKind::PunchScale ||
        kind == TweenKind::PunchLocalPosition)
        t.ease = Ease::Linear;
    if (kind == TweenKind::PunchScale || kind == TweenKind::PunchLocalPosition) t.segmentEase = Ease::OutQuad;
    active_.push_back(index);
    return index;
}

// Resolves a handle. MarkDead raises the generation, so a handle to an earlier tween in a reused
// slot gets null, and so does a default handle, whose generation is 0.
TweenData* TweenPool::Get(uint32_t index, uint32_t generation) {
    if (index >= slots_.size()) return nullptr;
    TweenData& t = slots_[index];
    return t.live && t.generation == generation ? &t : nullptr;
}

Tween TweenPool::Handle(uint32_t index) { return Tween(self, index, slots_[index].generation); }
Sequence TweenPool::SequenceHandle(uint32_t index) { return Sequence(self, index, slots_[index].generation); }

// --- 2 stepping and timing ---------------------------------------------------------------------------------

float TweenPool::FullDuration(const TweenData& t) const {
    // Callers test for a negative result before using it as a time, since -1 means the tween has
    // no end.
    if (t.loops < 0) return -1;
    // The delay counts once and a loop count below 1 plays as 1: delay 0.5, duration 2 and 3 loops
    // give 6.5 seconds.
    return t.delay + t.duration * static_cast<float>(std::max(1, t.loops));
}

void TweenPool::Advance(float gameDelta, float realDelta) {
    Compact();
    // Tweens created by callbacks below land after `count` and first update in the next frame.
    const size_t count = active_.size();
    // Walks by index because Create may push to `active_` from a callback, which can reallocate
    // the vector and would break an iterator.
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = active_[i];
        const TweenData& t = slots_[index];
        // Tested at each tween's turn, because a callback run earlier in this same loop may have
        // killed it or added it to a sequence.
        if (!t.live || t.nested) continue;
        Step(index, t.realTime ? realDelta : gameDelta);
    }
    Compact();
}

void TweenPool::Step(uint32_t index, float delta) {
    TweenData& t = slots_[index];
    // Comes before any value is read or written, because Startup uses the transform pointer
    // without testing it. The tween ends here without OnComplete.
    if (!TargetsAlive(t)) {
        MarkDead(t);
        return;
    }
    // A negative delta counts as 0, so the clock of a top-level tween never runs backwards.
    t.elapsed += std::max(0.0f, delta);
    const float total = FullDuration(t);
    const bool done = total >= 0 && t.elapsed >= total;
    // Cuts off the overshoot so the last update lands on the end exactly: with a total of 1
    // second, 0.98 plus a 0.05 delta is played as 1, not 1.03.
    if (done) t.elapsed = total;
    GoTo(index, t.elapsed, true);
    if (!done || !t.live) return;
    // Marked dead before OnComplete, so the tween's own handle already reads as inactive inside
    // the callback and a Kill from there does nothing. `t` can still be used, since the slot is
    // not reset until Compact.
    MarkDead(t);
    if (t.onComplete) t.onComplete();
}

// Plays tween `index` at `local` seconds (delay included): reads start values once the delay is over, applies
// the values, runs OnStart / OnUpdate when `callbacks`.
void TweenPool::GoTo(uint32_t index, float local, bool callbacks) {
    TweenData& t = slots_[index];
    float position = local - t.delay;
    if (position < 0) {
        // Still in the delay and never started: nothing is read or written. A tween that has
        // started can come back here when a sequence plays backwards or rewinds, and is then held
        // at its start values.
        if (!t.started) return;
        position = 0;
    }
    if (!t.started) {
        Startup(t);
        // Set before OnStart runs. From here on AddItem refuses this sequence, so its item list
        // cannot change while MoveTimeline walks it.
        t.started = true;
        if (callbacks && t.onStart) {
            t.onStart();
            if (!t.live) return;
        }
    }
    if (t.kind == TweenKind::Sequence) SequenceGoTo(index, position, callbacks);
    else ApplyAt(t, position);
    if (callbacks && t.live && t.onUpdate) t.onUpdate();
}

// Finds the loop and the fraction `x` within it. With duration 2 and 3 loops, position 5 is loop 2
// at x = 0.5.
void TweenPool::ApplyAt(TweenData& t, float position) {
    const bool yoyo = t.loopType == LoopType::Yoyo;
    float x = 1;
    int loop = 0;
    if (t.duration > 0) {
        loop = static_cast<int>(std::floor(position / t.duration));
        float within = position - static_cast<float>(loop) * t.duration;
        // At the very end the division points one loop too far: position 6 with duration 2 and 3
        // loops gives loop 3. It is pulled back to the last loop at its full length, so x is 1
        // instead of 0.
        if (t.loops >= 0 && loop >= std::max(1, t.loops)) {
            loop = std::max(1, t.loops) - 1;
            within = t.duration;
        }
        x = within / t.duration;
    } else {
        // Zero duration leaves x at 1 and goes straight to the last loop, which avoids dividing by
        // zero and still gives a yoyo the right final direction.
        loop = std::max(1, t.loops) - 1;
    }
    // Mirrors the time before easing, so the way back retraces the same curve. A yoyo with 2 loops
    // therefore ends at its start values.
    if (yoyo && loop % 2 == 1) x = 1 - x;
    Apply(t, Evaluate(t.ease, x));
}

// --- 3 values by kind ------------------------------------------------------------------------------------

void TweenPool::Startup(TweenData& t) {
    Transform* tr = t.transform.Get();
    Vec4 start{0};
    switch (t.kind) {
    case TweenKind::Position:
    case TweenKind::Jump: start = V4(tr->position()); break;
    case TweenKind::LocalPosition:
    case TweenKind::ShakeLocalPosition:
    case TweenKind::PunchLocalPosition: start = V4(tr->localPosition()); break;
    // The single coordinate is copied into all four components; Apply reads it back from `x`.
    case TweenKind::PositionAxis: start = Vec4(tr->position()[t.axis]); break;
    case TweenKind::LocalPositionAxis: start = Vec4(tr->localPosition()[t.axis]); break;
    case TweenKind::Rotation: start = V4(tr->eulerAngles()); break;
    case TweenKind::LocalRotation: start = V4(tr->localEulerAngles()); break;
    case TweenKind::Scale:
    case TweenKind::PunchScale: start = V4(tr->localScale()); break;
    case TweenKind::MaterialColor:
    case TweenKind::MaterialAlpha:
        if (auto m = t.material.lock()) start = V4(m->color);
        break;
    case TweenKind::Value: start = t.get(); break;
    case TweenKind::Sequence: break;
    }
    t.startValue = start;
    if (t.kind == TweenKind::Rotation || t.kind == TweenKind::LocalRotation) {
        if (t.relative) {
            // Taken as given, so a relative turn of 720 degrees really makes two full turns.
            t.change = t.endValue;
        } else {
            for (int i = 0; i < 3; ++i) t.change[i] = DeltaAngle(start[i], WrapDegrees(t.endValue[i]));
        }
        return;
    }
    const Vec4 end = t.relative ? start + t.endValue : t.endValue;
    t.change = end - start;
    // Keeps just the alpha part of the change; Apply likewise writes nothing but alpha, so other
    // code can change the material's colour meanwhile.
    if (t.kind == TweenKind::MaterialAlpha) t.change = Vec4(0, 0, 0, t.change.w);
}

void TweenPool::Apply(TweenData& t, float eased) {
    const Vec4 value = t.startValue + t.change * eased;
    if (IsTransformKind(t.kind)) {
        Transform* tr = t.transform.Get();
        // Checked again although Step tested it, because an OnStart callback may have destroyed
        // the object in between.
        if (!tr) return;
        switch (t.kind) {
        case TweenKind::Position: tr->SetPosition(V3(value)); break;
        case TweenKind::LocalPosition: tr->SetLocalPosition(V3(value)); break;
        case TweenKind::PositionAxis: {
            // Reads the current position on each update and replaces one coordinate, so tweens on
            // different axes of one transform can run together.
            Vec3 p = tr->position();
            p[t.axis] = value.x;
            tr->SetPosition(p);
            break;
        }
        case TweenKind::LocalPositionAxis: {
            Vec3 p = tr->localPosition();
            p[t.axis] = value.x;
            tr->SetLocalPosition(p);
            break;
        }
        // Each jump is two halves, one up and one down. With 2 jumps and p = 0.375, h is 1.5, so
        // this is half 1 (coming down) with u = 0.5, and the arc is OutQuad(0.5) = 0.75 of
        // `power`.
        case TweenKind::Jump: {
            const float p = std::clamp(eased, 0.0f, 1.0f);
            const int halves = 2 * t.jumps;
            const float h = p * static_cast<float>(halves);
            // At p = 1 `h` equals `halves`; the limit keeps the last falling half with u = 1,
            // where the arc is 0 and the jump lands on its end height.
            const int k = std::min(static_cast<int>(h), halves - 1);
            const float u = h - static_cast<float>(k);
            const float arc = Evaluate(Ease::OutQuad, k % 2 == 0 ? u : 1 - u);
            Vec3 pos = V3(value);
            pos.y = t.startValue.y + t.change.y * Evaluate(Ease::OutQuad, p) + t.power * arc;
            tr->SetPosition(pos);
            break;
        }
        case TweenKind::Rotation: tr->SetRotation(EulerToQuat(V3(value))); break;
        case TweenKind::LocalRotation: tr->SetLocalRotation(EulerToQuat(V3(value))); break;
        case TweenKind::Scale: tr->SetLocalScale(V3(value)); break;
        default: {
            // Shakes and punches: a piecewise path of offsets from the start value.
            const float p = std::clamp(eased, 0.0f, 1.0f);
            // Picks the first segment whose end is at or past p. With ends 0.4, 0.7, 0.9 and 1, p
            // = 0.55 falls in segment 1, halfway from offsets[0] to offsets[1]. Needs MakeShake or
            // MakePunch to have filled both lists.
            size_t i = 0;
            while (i + 1 < t.segmentEnds.size() && p > t.segmentEnds[i]) ++i;
            const float from = i > 0 ? t.segmentEnds[i - 1] : 0.0f;
            const float span = t.segmentEnds[i] - from;
            const float local = span > 0 ? std::clamp((p - from) / span, 0.0f, 1.0f) : 1.0f;
            const Vec3 a = i > 0 ? t.offsets[i - 1] : Vec3(0);
            const Vec3 offset = a + (t.offsets[i] - a) * Evaluate(t.segmentEase, local);
            const Vec3 at = V3(t.startValue) + offset;
            if (t.kind == TweenKind::PunchScale) tr->SetLocalScale(at);
            else tr->SetLocalPosition(at);
            break;
        }
        }
        return;
    }
    if (IsMaterialKind(t.kind)) {
        if (auto m = t.material.lock()) {
            if (t.kind == TweenKind::MaterialAlpha) m->color.a = value.w;
            else m->color = ToColor(value);
        }
        return;
    }
    if (t.kind == TweenKind::Value) t.set(value);
}

// --- 4 sequences -----------------------------------------------------------------------------------------

float TweenPool::TimelineEnd(const TweenData& seq) const {
    float end = 0;
    // A callback has no length but still stretches the timeline: one at 3 seconds after a tween
    // that ends at 2 gives 3. Nested lengths are never -1 here, because AddItem turns endless
    // loops into one.
    for (const SequenceItem& item : seq.items)
        end = std::max(end, item.start + (item.child == kNoTween ? 0.0f : FullDuration(slots_[item.child])));
    return end;
}

float TweenPool::LastItemStart(const TweenData& seq) const {
    return seq.lastItemStart;
}

bool TweenPool::AddItem(uint32_t seqIndex, uint32_t child, float start, bool prepend, std::function<void()> callback) {
    TweenData& seq = slots_[seqIndex];
    // A nested sequence is refused as well: its parent's timeline was measured when it was added
    // and would not follow a new length. This also keeps two sequences from containing each other.
    if (seq.started || seq.nested) {
        log_.Warning("Sequence: items can only be added before the sequence starts playing");
        return false;
    }
    float length = 0;
    if (child != kNoTween) {
        TweenData& c = slots_[child];
        // `elapsed` catches a tween still waiting in its delay, which has not started but has
        // already been updated on its own.
        if (child == seqIndex || !c.live || c.nested || c.started || c.elapsed > 0) {
            log_.Warning("Sequence: only a fresh tween (never updated, in no sequence) can be added");
            return false;
        }
        if (c.loops < 0) {
            log_.Warning("Sequence: a nested tween cannot loop forever; it plays once");
            c.loops = 1;
        }
        c.nested = true;
        length = FullDuration(c);
    }
    if (prepend) {
        for (SequenceItem& item : seq.items) item.start += length;
        start = 0;
    }
    SequenceItem item;
    item.start = std::max(0.0f, start);
    item.child = child;
    item.callback = std::move(callback);
    // Finds the place after items with the same start, so items that begin together keep the order
    // in which they were added.
    auto pos = std::upper_bound(seq.items.begin(), seq.items.end(), item.start,
                                [](float s, const SequenceItem& it) { return s < it.start; });
    // Goes ahead of every item, even ones that also start at 0, as happens when the new item has
    // no length and shifted nothing.
    if (prepend) pos = seq.items.begin();
    seq.lastItemStart = item.start;
    seq.items.insert(pos, std::move(item));
    seq.duration = TimelineEnd(seq);
    return true;
}

void TweenPool::SequenceGoTo(uint32_t index, float position, bool callbacks) {
    TweenData& seq = slots_[index];
    const float d = seq.duration;
    const bool yoyo = seq.loopType == LoopType::Yoyo;
    int loop = 0;
    float x = 1;
    if (d > 0) {
        loop = static_cast<int>(std::floor(position / d));
        float within = position - static_cast<float>(loop) * d;
        if (seq.loops >= 0 && loop >= std::max(1, seq.loops)) {
            loop = std::max(1, seq.loops) - 1;
            within = d;
        }
        x = within / d;
    } else {
        loop = std::max(1, seq.loops) - 1;
    }
    // With a 2 second restart loop, a step from 1.9 to 2.1 first plays up to 2, so that late items
    // and callbacks are not lost, then rewinds and plays to 0.1.
    if (seq.lastLoop >= 0 && loop != seq.lastLoop) {
        // Finish the loop being left, then start the next one from its beginning.
        const bool wasBackwards = yoyo && seq.lastLoop % 2 == 1;
        MoveTimeline(index, wasBackwards ? 0 : d, callbacks);
        if (!seq.live) return;
        // A yoyo is not rewound: it turns round at the end where the playhead already stands.
        if (!yoyo) Rewind(index);
    }
    seq.lastLoop = loop;
    if (yoyo && loop % 2 == 1) x = 1 - x;
    MoveTimeline(index, d * Evaluate(seq.ease, x), callbacks);
}

void TweenPool::MoveTimeline(uint32_t index, float to, bool callbacks) {
    TweenData& seq = slots_[index];
    const float from = seq.lastPosition;
    const bool forwards = to >= from;
    const size_t n = seq.items.size();
    // Going backwards visits the last items first, so where two tweens share a property, the
    // earlier one writes last and its value stays.
    for (size_t step = 0; step < n; ++step) {
        const size_t j = forwards ? step : n - 1 - step;
        const SequenceItem& item = seq.items[j];
        if (item.child == kNoTween) {
            // Open at `from` and closed at `to`, so a callback lying exactly on a frame's position
            // runs once, not again in the next frame. As the playhead begins at -1, a callback at
            // 0 runs too.
            if (callbacks && forwards && item.callback && from < item.start && item.start <= to) {
                item.callback();
                if (!seq.live) return;
            }
            continue;
        }
        TweenData& c = slots_[item.child];
        const bool reached = to >= item.start;
        // Not reached yet, so its start values stay unread until the tweens before it have done
        // their work.
        if (c.nestedLocal < 0 && !reached) continue;
        const float length = FullDuration(c);
        const float local = std::clamp(to - item.start, 0.0f, length);
        // A finished tween stays clamped at its length and is skipped here. Otherwise it would
        // write its end value each frame over a later tween of the same property.
        if (c.nestedLocal == local) continue;
        const float before = c.nestedLocal;
        c.nestedLocal = local;
        GoTo(item.child, local, callbacks);
        if (!seq.live) return;
        // Fires when the end is crossed from below. A tween with no length also passes, since
        // `before` is -1 the first time.
        if (callbacks && local >= length && before < length && c.onComplete) {
            c.onComplete();
            if (!seq.live) return;
        }
    }
    seq.lastPosition = to;
}

// Puts every reached tween back at its start, last first, so that the earliest tween's start values win.
void TweenPool::Rewind(uint32_t index) {
    TweenData& seq = slots_[index];
    for (size_t step = seq.items.size(); step-- > 0;) {
        const SequenceItem& item = seq.items[step];
        if (item.child == kNoTween) continue;
        TweenData& c = slots_[item.child];
        if (c.nestedLocal < 0) continue;
        // A nested sequence resets its own items and playhead, so that it can play from the
        // beginning in the next loop.
        if (c.kind == TweenKind::Sequence) Rewind(item.child);
        else GoTo(item.child, 0, false);
        // Marks the item as not reached, but `started` stays true: later loops reuse the start
        // values read the first time and do not run OnStart again.
        c.nestedLocal = -1;
    }
    seq.lastPosition = -1;
    seq.lastLoop = -1;
}

// --- 5 kill and cleanup ----------------------------------------------------------------------------------

bool TweenPool::TargetsAlive(const TweenData& t) const {
    // A target without a life block passes, so a tween that has no target is not stopped by this
    // test.
    if (t.target.LifeBlock() && !t.target.Get()) return false;
    if (IsTransformKind(t.kind) && !t.transform) return false;
    if (IsMaterialKind(t.kind) && t.material.expired()) return false;
    // One lost target among the nested tweens, at any depth, ends the whole sequence.
    if (t.kind == TweenKind::Sequence)
        for (const SequenceItem& item : t.items)
            if (item.child != kNoTween && !TargetsAlive(slots_[item.child])) return false;
    return true;
}

void TweenPool::MarkDead(TweenData& t) {
    if (!t.live) return;
    t.live = false;
    // Makes existing handles stale at once. On overflow it skips 0, the generation of a default
    // handle, which must not match a slot.
    if (++t.generation == 0) t.generation = 1;
    for (const SequenceItem& item : t.items)
        if (item.child != kNoTween) MarkDead(slots_[item.child]);
}

void TweenPool::KillOne(uint32_t index, bool complete) {
    TweenData& t = slots_[index];
    if (!t.live || t.nested) return;
    const float total = FullDuration(t);
    // An endless tween has no end to jump to, and a lost target cannot take values, so both are
    // stopped without OnComplete.
    if (!complete || total < 0 || !TargetsAlive(t)) {
        MarkDead(t);
        return;
    }
    t.elapsed = total;
    // May be the tween's first update, in which case it reads the start values now. Callbacks are
    // off, so OnStart, OnUpdate and nested callbacks stay silent.
    GoTo(index, total, false);
    if (!t.live) return;
    MarkDead(t);
    if (t.onComplete) t.onComplete();
}

// Returns the number of top-level tweens stopped, a sequence counting as one. Entries are just
// marked dead and stay in `active_`, so this can be called from a callback while Advance is
// looping.
int TweenPool::KillMatching(const std::function<bool(uint32_t)>& match, bool complete) {
    int killed = 0;
    const size_t count = active_.size(); // tweens created by completion callbacks are not part of this kill
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = active_[i];
        const TweenData& t = slots_[index];
        if (!t.live || t.nested || !match(index)) continue;
        KillOne(index, complete);
        ++killed;
    }
    return killed;
}

bool TweenPool::AnyMatching(const std::function<bool(uint32_t)>& match) const {
    for (uint32_t index : active_) {
        const TweenData& t = slots_[index];
        if (t.live && !t.nested && match(index)) return true;
    }
    return false;
}

// Lets a sequence be found through what its nested tweens hold, such as a target or an id, at any
// depth.
bool TweenPool::TreeMatches(uint32_t index, const std::function<bool(const TweenData&)>& match) const {
    const TweenData& t = slots_[index];
    if (match(t)) return true;
    for (const SequenceItem& item : t.items)
        if (item.child != kNoTween && TreeMatches(item.child, match)) return true;
    return false;
}

// Counts instead of taking the list's size, because killed and nested entries stay in it until the
// next Compact.
size_t TweenPool::ActiveCount() const {
    size_t n = 0;
    for (uint32_t index : active_) {
        const TweenData& t = slots_[index];
        if (t.live && !t.nested) ++n;
    }
    return n;
}

void TweenPool::Free(uint32_t index) {
    TweenData& t = slots_[index];
    for (const SequenceItem& item : t.items)
        if (item.child != kNoTween) Free(item.child);
    // Carried over the reset; starting again at 1 would let an old handle match the slot's next
    // tween.
    const uint32_t generation = t.generation;
    std::vector<Vec3> offsets = std::move(t.offsets);
    std::vector<float> ends = std::move(t.segmentEnds);
    std::vector<SequenceItem> items = std::move(t.items);
    offsets.clear();
    ends.clear();
    items.clear();
    // Destroys the stored callbacks and whatever they captured, which is why this must not run
    // while one of them is executing.
    t = TweenData();
    t.generation = generation;
    t.offsets = std::move(offsets); // keep the capacity for the next shake
    t.segmentEnds = std::move(ends);
    t.items = std::move(items);
    free_.push_back(index);
}

// Moves the kept entries forward in place, so creation order, and with it update order, is
// preserved.
void TweenPool::Compact() {
    size_t out = 0;
    for (uint32_t index : active_) {
        const TweenData& t = slots_[index];
        if (t.nested) continue; // its sequence owns it now
        if (!t.live) {
            Free(index);
            continue;
        }
        active_[out++] = index;
    }
    active_.resize(out);
}

// --- 6 shakes and punches ----------------------------------------------------------------------------------

void TweenPool::SegmentTiming(TweenData& t, int segments, bool shorterTowardsEnd) {
    t.segmentEnds.resize(static_cast<size_t>(segments));
    float sum = 0;
    // Weights fall by one per segment when they shorten: 4 segments weigh 4, 3, 2, 1 out of 10 and
    // end at 0.4, 0.7, 0.9 and 1.
    for (int i = 0; i < segments; ++i) sum += shorterTowardsEnd ? static_cast<float>(segments - i) : 1.0f;
    float acc = 0;
    for (int i = 0; i < segments; ++i) {
        acc += shorterTowardsEnd ? static_cast<float>(segments - i) : 1.0f;
        t.segmentEnds[static_cast<size_t>(i)] = acc / sum;
    }
    // Set outright, because rounding in the division must not leave the last end short of 1.
    t.segmentEnds.back() = 1;
}

void TweenPool::MakeShake(TweenData& t, const Vec3& strength, int vibrato, float randomness, bool snapping,
                          bool fadeOut) {
    // `vibrato` counts segments per second, so 10 over 0.5 seconds gives 5. At least 2 are needed:
    // one to move out and the last to come back.
    const int segments = std::max(2, static_cast<int>(static_cast<float>(vibrato) * t.duration));
    SegmentTiming(t, segments, fadeOut);
    t.offsets.resize(static_cast<size_t>(segments));
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto randomDirection = [&] {
        for (;;) {
            Vec3 v(unit(random_), unit(random_), unit(random_));
            const float len = glm::length(v);
            // Points outside the unit ball are drawn again, since keeping the cube's corners would
            // favour diagonals. Very short ones are dropped because dividing by their length is
            // unreliable.
            if (len > 1e-3f && len <= 1) return v / len;
        }
    };
    Vec3 dir = randomDirection();
    for (int i = 0; i < segments; ++i) {
        Vec3& offset = t.offsets[static_cast<size_t>(i)];
        if (i == segments - 1) {
            // The last offset is zero, so the shake ends where it began.
            offset = Vec3(0);
            break;
        }
        if (i > 0) {
            // Turn about 180 degrees from the previous direction, off by up to `randomness` degrees.
            Vec3 axisOfTurn = glm::cross(dir, randomDirection());
            // The cross product nearly vanishes when the random direction lies along `dir`, and
            // normalizing it would then fail, so a fixed direction is used instead.
            if (glm::length(axisOfTurn) < 1e-4f) axisOfTurn = glm::cross(dir, Vec3(0, 1, 0.5f));
            axisOfTurn = glm::normalize(axisOfTurn);
            const float off = glm::radians(unit(random_) * randomness);
            dir = glm::angleAxis(off, axisOfTurn) * -dir;
        }
        // With 5 segments and fading, the sizes are 1, 0.8, 0.6 and 0.4 before the final zero.
        const float size = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(segments) : 1.0f;
        offset = dir * strength * size;
        if (snapping) offset = glm::round(offset);
    }
}

void TweenPool::MakePunch(TweenData& t, const Vec3& punch, int vibrato, float elasticity) {
    const int segments = std::max(2, static_cast<int>(static_cast<float>(vibrato) * t.duration));
    SegmentTiming(t, segments, true);
    t.offsets.resize(static_cast<size_t>(segments));
    elasticity = std::clamp(elasticity, 0.0f, 1.0f);
    for (int i = 0; i < segments; ++i) {
        const float size = 1.0f - static_cast<float>(i) / static_cast<float>(segments);
        // Even segments swing along the punch and odd ones against it, scaled by `elasticity`; at
        // 0 the odd ones just return to the start. Four segments, a punch of 1 and elasticity 0.5
        // give 1, -0.375, 0.5 and 0.
        Vec3 offset = i % 2 == 0 ? punch * size : -punch * elasticity * size;
        if (i == segments - 1) offset = Vec3(0);
        t.offsets[static_cast<size_t>(i)] = offset;
    }
}

} // namespace engine
