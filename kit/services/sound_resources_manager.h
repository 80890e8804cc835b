#pragma once
// SoundResourcesManager: the clip tables of the SoundManager, loaded once at creation from the resource folders
// "Sounds/Effects" and "Sounds/Musics", each clip keyed by its asset name ("Win" for Sounds/Effects/Win.wav).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace engine {
class AudioClip;
}

namespace Pellara::Hubwork {

// Clips by asset name; looked up by any text without a copy.
using AudioClipTable = std::map<std::string, std::shared_ptr<engine::AudioClip>, std::less<>>;

class SoundResourcesManager : public engine::Behaviour {
public:
    static constexpr const char* EFFECTS_FOLDER = "Sounds/Effects";
    static constexpr const char* MUSICS_FOLDER = "Sounds/Musics";

    AudioClipTable effects;
    AudioClipTable musics;

    // Creation step (rank -15): loads both tables through the kit's resource loader.
    void Awake() override;
};

// The clip named `name` in `table`, or null.
const std::shared_ptr<engine::AudioClip>* FindClip(const AudioClipTable& table, std::string_view name);

} // namespace Pellara::Hubwork
