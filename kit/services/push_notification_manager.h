#pragma once
// PushNotificationManager: the kit's local notifications. The desktop schedules none: the manager only
// registers in the hub; GetStatus answers "" (no permission state to report) and deleting does nothing.
// Rank -15.
#include <string>

#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

class PushNotificationManager : public BaseManager {
public:
    void Awake() override;
    void DeleteNotification(const std::string& key);
    // The notification permission state reported with the session; "" on this platform.
    std::string GetStatus() const;
};

} // namespace Pellara::Hubwork
