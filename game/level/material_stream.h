#pragma once
// MaterialStream: scrolls the main texture of one material of the renderer on the same object, at
// `scrollSpeed` texture units per second of game time since start.
#include <memory>

#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class Material;
}

namespace Pellara {

class MaterialStream : public PLBehaviour {
public:
    int materialIndex = 0;
    engine::Vec2 scrollSpeed{0, 0};

    void OnEnable() override;
    // Takes the renderer's own copy of slot `materialIndex`; call again after swapping the renderer's materials.
    void Init();
    // Offset = game time x scrollSpeed.
    void Update() override;

    const std::shared_ptr<engine::Material>& render() const { return _render; }

private:
    std::shared_ptr<engine::Material> _render;
};

} // namespace Pellara
