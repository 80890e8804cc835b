#pragma once
// AudioListener: the ears of the scene, at its object's Transform (put it on the camera). At most one should
// be enabled; with several, the first enabled one is used and a warning names it. Without one the listener
// stays at the world origin facing forward.
#include "engine/core/component.h"

namespace engine {

class AudioListener final : public Component {
public:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
