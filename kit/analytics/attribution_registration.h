#pragma once
// Registration of the attribution and SDK start-up managers: MmpBaseManager, MmpManager (rank -15, field
// "tenjinManager"), TenjinManager (-10), FBManager (-15) and FirebaseManager (-15). Call after
// RegisterHubTypes, which registers their base BaseManager.
namespace engine {
class TypeRegistry;
}

namespace Pellara::Hubwork {

void RegisterAttributionTypes(engine::TypeRegistry& registry);

} // namespace Pellara::Hubwork
