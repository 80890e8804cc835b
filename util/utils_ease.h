#pragma once
// Polynomial easing curves of a progress t (normally [0, 1]) under the game's name: the tween engine's own
// curves, so there is one copy of the maths. Values outside [0, 1] are not clamped.
#include "engine/tween/ease.h"

namespace Pellara {

namespace UtilsEase = engine::easing;

} // namespace Pellara
