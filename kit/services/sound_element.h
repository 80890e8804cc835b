#pragma once
// SoundElement: one pooled effect voice of the SoundManager, cloned from the SoundElement template. It carries
// the audio source the effect plays on and the throttle time of its pool key.
#include <functional>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class AudioSource;
}

namespace Pellara::Hubwork {

class SoundElement : public engine::Behaviour {
public:
    // The element's audio source; set on the template.
    engine::Ref<engine::AudioSource> audioSource;
    // Earliest game time (seconds, scaled clock) at which this element may be triggered again.
    double time = 0;
    // Run, in order, when the element's object is destroyed.
    std::vector<std::function<void()>> onDestroyAction;

    void OnDestroy() override;
};

} // namespace Pellara::Hubwork
