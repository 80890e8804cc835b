#pragma once
// Registers the power components (fields as in the hand templates, clip-event methods) with the type registry.
namespace engine {
class TypeRegistry;
}

namespace Pellara {

void RegisterPowerTypes(engine::TypeRegistry& registry);

} // namespace Pellara
