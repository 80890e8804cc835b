#pragma once
// Type registration of the player-facing services' components (fields as in data files, execution ranks).
// Register the hub's and the UI's types first: the managers inherit BaseManager's registration, the inverted
// switch the Toggle's.

namespace engine {
class TypeRegistry;
}

namespace Pellara::Hubwork {

void RegisterServicesTypes(engine::TypeRegistry& registry);

} // namespace Pellara::Hubwork
