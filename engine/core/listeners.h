#pragma once
// A list of callbacks with ids: Add returns an id for Remove. Listeners may add or remove listeners (themselves
// included) while being called; one added during a call is first called by the next Invoke.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class Signature> class Listeners;

template <class... Args>
class Listeners<void(Args...)> {
public:
    using Fn = std::function<void(Args...)>;

    int Add(Fn fn) {
        entries_.push_back({nextId_, std::move(fn)});
        return nextId_++;
    }
    void Remove(int id) {
        for (Entry& e : entries_)
            if (e.id == id) e.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    void Invoke(Args... args) {
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i)
            if (entries_[i].fn) entries_[i].fn(args...);
        if (--depth_ == 0) Compact();
    }
    void RemoveAll() {
        for (Entry& e : entries_) e.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    size_t size() const { return entries_.size(); }
    // Listeners not removed (removed ones may linger until the running Invoke ends).
    size_t count() const {
        size_t n = 0;
        for (const Entry& e : entries_) n += e.fn ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        int id;
        Fn fn;
    };
    void Compact() {
        std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    }
    std::vector<Entry> entries_;
    int nextId_ = 1;
    int depth_ = 0;
};

} // namespace engine
