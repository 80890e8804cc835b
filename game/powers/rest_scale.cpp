/*
 * Saves the local scale on creation and writes it back whenever the object is disabled.
 */
#include "game/powers/rest_scale.h"

#include "engine/core/transform.h"

namespace Pellara {

void RestScale::Awake() {
    PLBehaviour::Awake();
    _restScale = transform()->localScale();
}

void RestScale::OnDisable() {
    transform()->SetLocalScale(_restScale);
    PLBehaviour::OnDisable();
}

} // namespace Pellara
