/*
 * Registers itself with the hub at creation; beyond that, deletion has no effect and the status is
 * an empty string.
 */
#include "kit/services/push_notification_manager.h"

#include "kit/hub/pl_manager.h"

namespace Pellara::Hubwork {

void PushNotificationManager::Awake() {
    if (PLManager* hub = plManager()) hub->SetPushNotificationManager(this);
}

void PushNotificationManager::DeleteNotification(const std::string&) {}

std::string PushNotificationManager::GetStatus() const { return {}; }

} // namespace Pellara::Hubwork
