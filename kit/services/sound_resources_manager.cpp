/*
 * Fills both clip tables at creation by copying the loader's results into ordered maps, which
 * FindClip then searches by name.
 */
#include "kit/services/sound_resources_manager.h"

#include "engine/audio/audio_clip.h"
#include "shared/store/a_resources_manager.h"

namespace Pellara::Hubwork {

namespace {

AudioClipTable LoadClips(const std::string& folder) {
    auto loaded = AResourcesManager::LoadDictionary<engine::AudioClip>(folder);
    return {loaded.begin(), loaded.end()};
}

} // namespace

const std::shared_ptr<engine::AudioClip>* FindClip(const AudioClipTable& table, std::string_view name) {
    const auto it = table.find(name);
    // Points into the table itself, so it must not be kept after that entry is removed.
    return it == table.end() ? nullptr : &it->second;
}

void SoundResourcesManager::Awake() {
    effects = LoadClips(EFFECTS_FOLDER);
    musics = LoadClips(MUSICS_FOLDER);
}

} // namespace Pellara::Hubwork
