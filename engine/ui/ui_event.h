#pragma once
// UiEvent: a widget's event (a click, a value change). Code adds listeners (AddListener returns an id for
// RemoveListener); data adds bindings: {target, method name, optional argument} calls resolved through the
// type registry when the event fires, so screens authored as prefab JSON can wire their buttons:
//   "onClick": [ { "target": {"ref": "Menu", "component": "MenuHome"}, "method": "Play" },
//                { "target": {"ref": "Menu/Popup"}, "method": "SetLevel", "arg": 3 } ]
// A target naming an object (no "component") calls the method on every component of it that has one.
// Bindings run before the listeners; a listener may add or remove listeners while the event runs (an added
// one first runs at the next Invoke).
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace engine {

class Log;

struct UiCallBinding {
    Ref<Object> target;
    std::string method;
    MethodArg arg;
};

void ReadValue(const nlohmann::json& j, UiCallBinding& out, LoadContext& ctx);

// Calls each binding; a missing target or method logs one warning naming it.
void InvokeBindings(const std::vector<UiCallBinding>& bindings, TypeRegistry& registry, Log& log);

template <class... Args>
class UiEvent {
public:
    using Fn = std::function<void(Args...)>;

    std::vector<UiCallBinding> bindings;

    int AddListener(Fn fn) {
        entries_.push_back({nextId_, std::move(fn)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        for (Entry& e : entries_)
            if (e.id == id) e.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    void RemoveAllListeners() {
        for (Entry& e : entries_) e.fn = nullptr;
        if (depth_ == 0) Compact();
    }
    size_t listenerCount() const {
        size_t n = 0;
        for (const Entry& e : entries_) n += e.fn ? 1 : 0;
        return n;
    }
    // Runs the bindings (through `registry`, warnings to `log`), then the listeners.
    void Invoke(TypeRegistry& registry, Log& log, Args... args) {
        if (!bindings.empty()) InvokeBindings(bindings, registry, log);
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i)
            if (entries_[i].fn) entries_[i].fn(args...);
        if (--depth_ == 0) Compact();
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

// "onClick": [bindings...] and the like fill an event's bindings.
template <class... Args>
void ReadValue(const nlohmann::json& j, UiEvent<Args...>& out, LoadContext& ctx) {
    ReadValue(j, out.bindings, ctx);
}

} // namespace engine
