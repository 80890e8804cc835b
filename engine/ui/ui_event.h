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

#include "engine/core/listeners.h"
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

    int AddListener(Fn fn) { return listeners_.Add(std::move(fn)); }
    void RemoveListener(int id) { listeners_.Remove(id); }
    void RemoveAllListeners() { listeners_.RemoveAll(); }
    size_t listenerCount() const { return listeners_.count(); }
    // Runs the bindings (through `registry`, warnings to `log`), then the listeners.
    void Invoke(TypeRegistry& registry, Log& log, Args... args) {
        if (!bindings.empty()) InvokeBindings(bindings, registry, log);
        listeners_.Invoke(args...);
    }

private:
    Listeners<void(Args...)> listeners_;
};

// "onClick": [bindings...] and the like fill an event's bindings.
template <class... Args>
void ReadValue(const nlohmann::json& j, UiEvent<Args...>& out, LoadContext& ctx) {
    ReadValue(j, out.bindings, ctx);
}

} // namespace engine
