/*
 * Fills one type registry by passing it in turn to a registration function of each module. The
 * order runs from the lower layers to the upper ones: the engine's physics to UI, then the kit's
 * hub to i18n, then the game's core to its UI. Nothing is returned or kept here, so the registry
 * the caller passed in holds the whole result.
 */
#include "app/type_setup.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_registration.h"
#include "engine/ui/ui_registration.h"
#include "game/core/pl_behaviour.h"
#include "game/enemies/enemy.h"
#include "game/level/level_registration.h"
#include "game/player/player_registration.h"
#include "game/powers/powers_registration.h"
#include "game/ui/ui_registration.h"
#include "kit/ads/ads_registration.h"
#include "kit/analytics/analytics_registration.h"
#include "kit/analytics/attribution_registration.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_registration.h"
#include "kit/services/services_registration.h"

namespace pellara_app {

void RegisterAllTypes(engine::TypeRegistry& registry) {
    engine::RegisterPhysicsTypes(registry);
    engine::RegisterNavTypes(registry);
    engine::RegisterAnimTypes(registry);
    engine::RegisterAudioTypes(registry);
    engine::RegisterRenderTypes(registry);
    engine::RegisterUiTypes(registry);
    // The kit's types come after the engine's and before the game's; a new kit module gets its
    // call in this group.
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
