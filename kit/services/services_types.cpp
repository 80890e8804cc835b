/*
 * Registers the sound and vibration components with the engine's type registry, giving their
 * data-file names, fields and creation order.
 */
#include "kit/services/services_types.h"

#include "engine/assets/prefab.h"
#include "engine/audio/audio_source.h"
#include "engine/core/type_registry.h"
#include "kit/services/sound_element.h"
#include "kit/services/sound_manager.h"
#include "kit/services/sound_resources_manager.h"
#include "kit/services/vibration_manager.h"

namespace Pellara::Hubwork {

void RegisterServicesTypes(engine::TypeRegistry& registry) {
    // BaseManager has to be in the registry by now, since this only looks it up.
    const engine::TypeInfo* baseManager = registry.Find(typeid(BaseManager));
    registry.Register<SoundElement>("SoundElement")
        .Field("audioSource", &SoundElement::audioSource)
        .Field("time", &SoundElement::time);
    registry.Register<SoundResourcesManager>("SoundResourcesManager").Rank(-15);
    registry.Register<VibrationManager>("VibrationManager").Rank(-15).Base(baseManager);
    // Rank -12 comes after -15, so the sound resources are created before this manager.
    registry.Register<SoundManager>("SoundManager")
        .Rank(-12)
        .Base(baseManager)
        .Field("pfSoundElement", &SoundManager::pfSoundElement);
}

} // namespace Pellara::Hubwork
