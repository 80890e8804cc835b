#pragma once
// Registers the level components (Map, Step, Box, MaterialStream, Rotating, FxPuff) with their fields and
// named methods.
namespace engine {
class TypeRegistry;
}

namespace Pellara {

void RegisterLevelTypes(engine::TypeRegistry& registry);

} // namespace Pellara
