#pragma once
// The directional light: it shines along its Transform's forward axis. The first enabled one lights the
// scene; the ambient colours are settings of the RenderSystem.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RenderSystem;

class Light : public Component {
public:
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1; // >= 0, multiplies the colour

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
};

} // namespace engine
