/*
 * Both overloads switch a whole object, so hiding one component also turns off the others on that
 * object.
 */
#include "game/ui/set_shown.h"

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace Pellara {

void SetShown(const engine::Component* component, bool shown) {
    if (component) component->gameObject()->SetActive(shown);
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

} // namespace Pellara
