#pragma once
// Registers every component class of the engine, the kit and the game, so data files can name them.
namespace engine {
class TypeRegistry;
}

namespace pellara_app {

void RegisterAllTypes(engine::TypeRegistry& registry);

} // namespace pellara_app
