#include "kit/services/sound_element.h"

namespace Pellara::Hubwork {

void SoundElement::OnDestroy() {
    // A callback may touch this list (it belongs to the dying element), so run a copy.
    const std::vector<std::function<void()>> actions = onDestroyAction;
    for (const auto& action : actions)
        if (action) action();
}

} // namespace Pellara::Hubwork
