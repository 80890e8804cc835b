#pragma once
// PLInvertedToggle: a switch whose check graphic shows while the switch is off (a "muted" mark over a sound
// icon): the check graphic's opacity is 0 while the switch is on and 1 while it is off, from its creation and
// at every change. Without a check graphic it behaves as a plain switch.
#include "engine/ui/toggle.h"

namespace Pellara::Hubwork {

class PLInvertedToggle final : public engine::Toggle {
protected:
    float CheckAlpha(bool on) const override { return on ? 0.0f : 1.0f; }
};

} // namespace Pellara::Hubwork
