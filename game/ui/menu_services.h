#pragma once
// Showing and hiding a screen's parts. The screens reach the service kit through PLBehaviour, not here.

namespace engine {
class Component;
class GameObject;
} // namespace engine

namespace Pellara {

// Activates or deactivates the object of `component` / `object`; nothing for null.
void SetShown(const engine::Component* component, bool shown);
void SetShown(engine::GameObject* object, bool shown);

} // namespace Pellara
