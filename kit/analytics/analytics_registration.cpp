/*
 * Enters the request, analytics and A/B testing managers into the engine's type registry, all
 * sharing rank -15 and one looked-up base; only the request manager exposes fields to templates.
 */
#include "kit/analytics/analytics_registration.h"

#include "engine/core/type_registry.h"
#include "kit/analytics/ab_testing_manager.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/request_manager.h"
#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

void RegisterAnalyticsTypes(engine::TypeRegistry& registry) {
    const engine::TypeInfo* base = registry.Find(typeid(BaseManager));
    // The quoted names are what templates use, so they must stay stable even when a member is
    // renamed.
    registry.Register<RequestManager>("RequestManager")
        .Rank(-15)
        .Base(base)
        .Field("apiBase", &RequestManager::apiBase)
        .Field("quitWaitSeconds", &RequestManager::quitWaitSeconds);
    registry.Register<AnalyticsManager>("AnalyticsManager").Rank(-15).Base(base);
    registry.Register<ABTestingManager>("ABTestingManager").Rank(-15).Base(base);
}

} // namespace Pellara::Hubwork
