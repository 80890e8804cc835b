/*
 * Enters the attribution layer and two SDK start-up managers into the type registry. Four of the
 * types hang directly under BaseManager, while the Tenjin provider sits one level deeper, under
 * the abstract provider base.
 */
#include "kit/analytics/attribution_registration.h"

#include "engine/core/type_registry.h"
#include "kit/analytics/fb_manager.h"
#include "kit/analytics/firebase_manager.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/analytics/tenjin_manager.h"

namespace Pellara::Hubwork {

void RegisterAttributionTypes(engine::TypeRegistry& registry) {
    const engine::TypeInfo* base = registry.Find(typeid(BaseManager));
    registry.Register<MmpBaseManager>("MmpBaseManager").Abstract().Base(base);
    registry.Register<MmpManager>("MmpManager").Rank(-15).Base(base).Field("tenjinManager", &MmpManager::tenjinManager);
    // The base is looked up in the registry here, so MmpBaseManager must be registered before this
    // statement.
    registry.Register<TenjinManager>("TenjinManager")
        .Rank(-10)
        .Base(registry.Find(typeid(MmpBaseManager)))
        .Field("apiKey", &TenjinManager::apiKey);
    registry.Register<FBManager>("FBManager").Rank(-15).Base(base);
    registry.Register<FirebaseManager>("FirebaseManager").Rank(-15).Base(base);
}

} // namespace Pellara::Hubwork
