#pragma once
// Registers the request client, analytics and A/B testing managers with their execution ranks and template
// fields. Needs the hub's types registered first (RegisterHubTypes), since every manager derives from BaseManager.
namespace engine {
class TypeRegistry;
}

namespace Pellara::Hubwork {

void RegisterAnalyticsTypes(engine::TypeRegistry& registry);

} // namespace Pellara::Hubwork
