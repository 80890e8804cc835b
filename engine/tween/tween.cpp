/*
 * Implements the Tween and Sequence handles, which hold a weak pointer to the pool, an index and a
 * generation instead of the tween itself. Each access goes through WithTween, which looks the
 * tween up and passes its data to a lambda. On a dead handle setters do nothing and queries give
 * false or 0, and setters return the handle so that calls can be chained. Sequence methods work
 * out a start time and leave the insertion to the pool's AddItem.
 */
#include "engine/tween/tween.h"

#include <algorithm>

#include "engine/tween/tween_internal.h"

namespace engine {
namespace {

// Runs `fn` on the live tween behind a handle; nothing when the handle is empty, stale or its pool is gone.
template <class Fn>
void WithTween(const std::weak_ptr<TweenPool>& weak, uint32_t index, uint32_t generation, Fn&& fn) {
    // The locked pointer keeps the pool alive until fn returns, even if its owner lets go of it
    // meanwhile.
    if (auto pool = weak.lock())
        if (TweenData* t = pool->Get(index, generation)) fn(*pool, *t);
}

} // namespace

bool Tween::IsActive() const {
    bool active = false;
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData&) { active = true; });
    return active;
}

Tween& Tween::SetEase(Ease ease) {
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { t.ease = ease; });
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { t.delay = std::max(0.0f, seconds); });
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) {
        // Any negative count is stored as -1 and 0 becomes 1, so -5 gives -1, 0 gives 1 and 3
        // stays 3.
        t.loops = loops < 0 ? -1 : std::max(1, loops);
        t.loopType = type;
    });
    return *this;
}

Tween& Tween::SetUpdate(bool realTime) {
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { t.realTime = realTime; });
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { t.relative = relative; });
    return *this;
}

Tween& Tween::SetTarget(Ref<Object> target) {
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { t.target = std::move(target); });
    return *this;
}

Tween& Tween::SetId(std::string id) {
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { t.id = std::move(id); });
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    // There is one slot per event: a second call replaces the earlier function, as it does for
    // OnUpdate and OnStart.
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { t.onComplete = std::move(fn); });
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { t.onUpdate = std::move(fn); });
    return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { t.onStart = std::move(fn); });
    return *this;
}

void Tween::Kill(bool complete) {
    // KillOne takes only the index; WithTween has just checked the generation, so a stale handle
    // can't kill another tween in that slot.
    WithTween(pool_, index_, generation_, [&](TweenPool& pool, TweenData&) { pool.KillOne(index_, complete); });
}

float Tween::Duration() const {
    float d = 0;
    WithTween(pool_, index_, generation_, [&](TweenPool&, TweenData& t) { d = t.duration; });
    return d;
}

float Tween::FullDuration() const {
    float d = 0;
    WithTween(pool_, index_, generation_, [&](TweenPool& pool, TweenData& t) { d = pool.FullDuration(t); });
    return d;
}

float Tween::Elapsed() const {
    float e = 0;
    // A nested tween takes its time from nestedLocal instead of its own elapsed. A negative value
    // reads as 0.
    WithTween(pool_, index_, generation_,
              [&](TweenPool&, TweenData& t) { e = t.nested ? std::max(0.0f, t.nestedLocal) : t.elapsed; });
    return e;
}

// --- sequences -------------------------------------------------------------------------------------------

void Sequence::Add(const Tween* child, Place place, float time, bool prepend, std::function<void()> callback) {
    WithTween(pool_, index_, generation_, [&](TweenPool& pool, TweenData& seq) {
        // Without a child the item keeps kNoTween and carries just the callback, which is how the
        // callback methods use Add.
        uint32_t c = kNoTween;
        if (child) {
            // Two weak pointers share an owner when neither orders before the other, and this
            // needs no lock. The check matters because an index means something only in its own
            // pool: in this one it could belong to an unrelated tween.
            const bool samePool = !child->pool_.owner_before(pool_) && !pool_.owner_before(child->pool_);
            if (!samePool || !pool.Get(child->index_, child->generation_)) {
                pool.log().Warning("Sequence: the tween to add is not alive (or belongs to another tween system)");
                return;
            }
            c = child->index_;
        }
        // If the timeline ends at 2 and its last item starts at 0, Append places at 2, Join at 0
        // and Insert(1, ...) at 1.
        const float at = place == Place::End ? pool.TimelineEnd(seq) : place == Place::Last ? pool.LastItemStart(seq) : time;
        pool.AddItem(index_, c, at, prepend, std::move(callback));
    });
}

Sequence& Sequence::Append(const Tween& tween) {
    Add(&tween, Place::End, 0, false, {});
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    Add(&tween, Place::Last, 0, false, {});
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    Add(&tween, Place::Time, time, false, {});
    return *this;
}

Sequence& Sequence::Prepend(const Tween& tween) {
    Add(&tween, Place::Time, 0, true, {});
    return *this;
}

// An interval is an empty item that holds the timeline's end where the pause ends.
Sequence& Sequence::AppendInterval(float seconds) {
    WithTween(pool_, index_, generation_, [&](TweenPool& pool, TweenData& seq) {
        const float start = pool.TimelineEnd(seq);
        // The item sits at the end of the pause, but lastItemStart is set to its beginning. With
        // an end of 2 and an interval of 1, the item is at 3 and lastItemStart is 2. Nothing
        // changes if AddItem refuses.
        if (pool.AddItem(index_, kNoTween, start + std::max(0.0f, seconds), false, {})) seq.lastItemStart = start;
    });
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    WithTween(pool_, index_, generation_, [&](TweenPool& pool, TweenData& seq) {
        // Must come before the loop, which would otherwise shift the items of a sequence that is
        // already running or nested.
        if (seq.started || seq.nested) return;
        // Items at 0 and 2 move to 0.5 and 2.5 for a pause of 0.5. The empty item added next marks
        // the end of the pause, even in a sequence that had no items.
        for (SequenceItem& item : seq.items) item.start += std::max(0.0f, seconds);
        pool.AddItem(index_, kNoTween, std::max(0.0f, seconds), false, {});
        // The pause now counts as the last item, and it begins at 0.
        seq.lastItemStart = 0;
    });
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    Add(nullptr, Place::End, 0, false, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> fn) {
    Add(nullptr, Place::Time, time, false, std::move(fn));
    return *this;
}

Sequence& Sequence::PrependCallback(std::function<void()> fn) {
    Add(nullptr, Place::Time, 0, true, std::move(fn));
    return *this;
}

} // namespace engine
