#include "app/type_setup.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "game/core/pl_behaviour.h"
#include "game/enemies/enemy.h"
#include "game/level/level_types.h"
#include "game/player/player_types.h"
#include "game/powers/powers_types.h"
#include "game/ui/game_ui_types.h"
#include "kit/ads/ads_types.h"
#include "kit/analytics/analytics_types.h"
#include "kit/analytics/attribution_types.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_types.h"
#include "kit/services/services_types.h"

namespace pellara_app {

void RegisterAllTypes(engine::TypeRegistry& registry) {
    engine::RegisterPhysicsTypes(registry);
    engine::RegisterNavTypes(registry);
    engine::RegisterAnimTypes(registry);
    engine::RegisterAudioTypes(registry);
    engine::RegisterRenderTypes(registry);
    engine::RegisterUiTypes(registry);
    Pellara::Hubwork::RegisterHubTypes(registry);
    Pellara::Hubwork::RegisterAnalyticsTypes(registry);
    Pellara::Hubwork::RegisterAttributionTypes(registry);
    Pellara::Hubwork::RegisterAdsTypes(registry);
    Pellara::Hubwork::RegisterServicesTypes(registry);
    Pellara::Hubwork::RegisterI18nTypes(registry);
    Pellara::RegisterGameCoreTypes(registry);
    Pellara::RegisterPlayerTypes(registry);
    Pellara::RegisterLevelTypes(registry);
    Pellara::RegisterPowerTypes(registry);
    Pellara::RegisterEnemyTypes(registry);
    Pellara::RegisterGameUiTypes(registry);
}

} // namespace pellara_app
