#pragma once
// Showing and hiding the parts of a screen by activating their objects.

namespace engine {
class Component;
class GameObject;
} // namespace engine

namespace Pellara {

// Activates or deactivates the object of `component` / `object`; nothing for null.
void SetShown(const engine::Component* component, bool shown);
void SetShown(engine::GameObject* object, bool shown);

} // namespace Pellara
