/*
 * Plays effects on pooled voices and music on a single looping source. An effect request passes
 * the settings check, the clip lookup and the throttle of its pool key, then reuses or creates the
 * SoundElement kept in _effects under that key. Switches and volumes are not held here: they are
 * read from and written to the hub's data manager, so the settings window and the playback code
 * see the same values. Voices can die with a scene object they were attached to, so the pool is
 * swept before each effect.
 */
#include "kit/services/sound_manager.h"

#include <algorithm>

#include "engine/assets/prefab.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/sound_element.h"
#include "kit/services/sound_resources_manager.h"
#include "shared/store/a_resources_manager.h"

namespace Pellara::Hubwork {

namespace {

constexpr std::string_view kEffectNotFound = "[SOUNDMANAGER] EFFECT NOT FOUND ";
constexpr std::string_view kEffectNotLooping = "[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING ";
constexpr std::string_view kMusicNotFound = "[SOUNDMANAGER] MUSIC NOT FOUND ";

// Builds a log line from one of the prefixes above, which end with a space, and the sound's name.
std::string Line(std::string_view prefix, const std::string& name) {
    std::string line(prefix);
    line += name;
    return line;
}

} // namespace

// --- creation --------------------------------------------------------------------------------------------------

void SoundManager::Awake() {
    // The resource manager gets an object of its own under this one; the clip lookups below go
    // through it and find nothing when it is gone.
    if (PLManager* hub = plManager()) hub->SetSoundManager(this);
    _rc = engine::Ref<SoundResourcesManager>(AddSceneObject<SoundResourcesManager>());
}

template <class T> T* SoundManager::AddSceneObject(const std::string& n) {
    // An empty name falls back to the component's type name.
    const std::string name = n.empty() ? ShortTypeName(typeid(T)) : n;
    engine::GameObject* go = world().CreateGameObject(name, transform());
    return go->AddComponent<T>();
}

// Makes the voice for a pool key and records it in _effects. The destroy action keeps its own copy
// of poolKey, because the caller passes the reused _poolKey buffer, which the next effect
// overwrites. Null is returned, after an error, when the template is missing or incomplete.
SoundElement* SoundManager::CreateElement(const std::string& soundName, const std::string& poolKey) {
    if (!pfSoundElement) {
        world().log().Error("[SOUNDMANAGER] no SoundElement template (pfSoundElement) set on '" +
                            gameObject()->name() + "'");
        return nullptr;
    }
    engine::InstantiateOptions options;
    options.parent = transform();
    engine::GameObject* go = engine::Instantiate(world(), *pfSoundElement, options);
    SoundElement* element = go ? go->GetComponent<SoundElement>() : nullptr;
    if (!element || !element->audioSource) {
        world().log().Error("[SOUNDMANAGER] the SoundElement template '" + pfSoundElement->path() +
                            "' lacks a SoundElement with its audio source");
        // The faulty copy is removed at once, so repeated requests do not pile up useless objects
        // under the manager.
        if (go) world().DestroyImmediate(go);
        return nullptr;
    }
    go->SetName("AudioSourceEffects-" + soundName);
    // Removes the entry only while it still names this element: a swept key may already hold a newer one.
    element->onDestroyAction.push_back(
        [manager = engine::Ref<SoundManager>(this), poolKey, self = engine::Ref<SoundElement>(element)] {
            // Voices start as children of the manager and can be destroyed along with it; there is
            // then no pool left to update.
            if (!manager) return;
            auto it = manager->_effects.find(poolKey);
            if (it != manager->_effects.end() && it->second.LifeBlock() == self.LifeBlock())
                manager->_effects.erase(it);
        });
    // From here on the key leads to this voice, until it is destroyed or swept.
    _effects[poolKey] = engine::Ref<SoundElement>(element);
    return element;
}

// --- hub access ------------------------------------------------------------------------------------------------

PLConfig* SoundManager::Config() const {
    // Null without a hub, which CanEffects and CanMusic treat as switched off.
    PLManager* hub = plManager();
    return hub ? hub->plConfig.get() : nullptr;
}

PLDataManager* SoundManager::Data() const {
    PLManager* hub = plManager();
    return hub ? hub->dataManager() : nullptr;
}

// Scaled time, so throttling follows the game's speed: at time scale 0.5 a delta of 1 lasts two
// real seconds, and at 0 it does not run out.
double SoundManager::GameTime() const { return world().time().time; }

// --- effects ---------------------------------------------------------------------------------------------------

engine::AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, float pitch,
                                              engine::Transform* spacialParent, float spacialMaxDistance, bool loop,
                                              const std::string& key, float delta) {
    // The fullest form: the shorter ones fill in defaults and end up here, so _PlayEffect has a
    // single set of inputs to handle.
    SoundEffectSetup setup;
    setup.volume = volume;
    setup.pitch = pitch;
    setup.spacialParent = spacialParent;
    setup.spacialMaxDistance = spacialMaxDistance;
    setup.loop = loop;
    setup.key = key;
    setup.delta = delta;
    return _PlayEffect(soundName, setup);
}

// The short forms: pitch 1, no spacial parent, maximum distance 10, once.
engine::AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, const std::string& key,
                                              float delta) {
    return PlayEffect(soundName, volume, 1.0f, false, key, delta);
}

engine::AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, float pitch,
                                              const std::string& key, float delta) {
    return PlayEffect(soundName, volume, pitch, false, key, delta);
}

engine::AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, float pitch, bool loop,
                                              const std::string& key, float delta) {
    return PlayEffect(soundName, volume, pitch, static_cast<engine::Transform*>(nullptr), 10.0f, loop, key, delta);
}

engine::AudioSource* SoundManager::PlayEffect(const std::string& soundName, float volume, float pitch,
                                              const char* key, float delta) {
    // Takes literal keys: a const char* converts to bool in preference to std::string, so without
    // this form a key could be taken for the loop flag. The explicit std::string also keeps the
    // call from coming back here. A null pointer counts as no key.
    return PlayEffect(soundName, volume, pitch, std::string(key ? key : ""), delta);
}

// Returns the source now playing, or null when effects are off, the clip is unknown, the key is
// still throttled or no voice could be made. Callers must expect null in normal play.
engine::AudioSource* SoundManager::_PlayEffect(const std::string& soundName, const SoundEffectSetup& setup) {
    // Comes first so that the lookup below cannot return a voice whose source is gone; the source
    // is used further down without a check.
    ClearDestroyedEffectObjects();
    // Checked before the clip lookup, so an unknown name is not reported while effects are off.
    if (!CanEffects()) return nullptr;

    const SoundResourcesManager* rc = _rc.Get();
    const std::shared_ptr<engine::AudioClip>* clip = rc ? FindClip(rc->effects, soundName) : nullptr;
    if (!clip) {
        world().log().Error(Line(kEffectNotFound, soundName));
        return nullptr;
    }

    // The sound name and the key together choose the voice: "shot" with key "A" uses "shotA",
    // apart from plain "shot". The member string is reused, which saves building a new one on each
    // call.
    _poolKey.assign(soundName);
    _poolKey += setup.key;
    const double now = GameTime();
    SoundElement* pooled = nullptr;
    if (const auto it = _effects.find(_poolKey); it != _effects.end()) pooled = it->second.Get();
    // Requests that come too early are dropped, not queued. With delta 0.2 a sound started at 5.0
    // is refused at 5.1 and plays again at 5.3.
    if (pooled && now < pooled->time) return nullptr;

    SoundElement* element = pooled ? pooled : CreateElement(soundName, _poolKey);
    if (!element) return nullptr;

    // The delta of this request decides when the next one is let through. With 0 the same key may
    // be triggered again within the same frame.
    element->time = now + setup.delta;
    engine::AudioSource* source = element->audioSource.Get();
    // The caller's volume is scaled by the player's: 0.8 with a stored 0.5 gives 0.4. It is worked
    // out at the trigger, so a later settings change reaches this voice only when it is triggered
    // again.
    source->volume = setup.volume * GetEffectsVolume();
    source->pitch = setup.pitch;

    if (setup.spacialParent) {
        engine::Transform* t = source->transform();
        // Moves the voice under the given object and centres it there, so the sound follows that
        // object. It also shares its fate: if the parent is destroyed, the voice goes too, and the
        // next request for the key makes a new one.
        t->SetParent(setup.spacialParent, true);
        t->SetLocalPosition(engine::Vec3(0));
        source->maxDistance = setup.spacialMaxDistance;
        source->spatialBlend = 1;
        source->rolloffMode = engine::RolloffMode::Custom;
    }

    // Looping sounds go through the source's own clip, which is what lets PauseEffect,
    // UnPauseEffect and StopEffect control them later. The loop flag set here is the one the first
    // two test.
    if (setup.loop) {
        source->clip = *clip;
        source->loop = true;
        source->Play();
    } else {
        source->PlayOneShot(*clip);
    }
    return source;
}

void SoundManager::ClearDestroyedEffectObjects() {
    // Checks the source as well as the element, since a source on a separate object can be
    // destroyed while its element lives on.
    std::erase_if(_effects, [](const auto& entry) { return !entry.second || !entry.second->audioSource; });
}

bool SoundManager::CanEffects() const {
    const PLConfig* config = Config();
    const PLDataManager* data = Data();
    // The configuration must offer effects, the player must have them on and the volume must be
    // above zero; at exactly 0 no voice is created at all.
    return config && config->SoundEffect && data && data->GetSoundEffect() && data->GetSoundEffectVolume() > 0;
}

// The name is looked up as a pool key, so an effect played as "shot" with key "A" is reached with
// "shotA". A key with no voice is ignored silently; a voice that does not loop is reported.
void SoundManager::PauseEffect(const std::string& soundName) {
    auto it = _effects.find(soundName);
    if (it == _effects.end()) return;
    engine::AudioSource* source = it->second ? it->second->audioSource.Get() : nullptr;
    if (source && source->loop) source->Pause();
    else world().log().Error(Line(kEffectNotLooping, soundName));
}

void SoundManager::UnPauseEffect(const std::string& soundName) {
    auto it = _effects.find(soundName);
    if (it == _effects.end()) return;
    engine::AudioSource* source = it->second ? it->second->audioSource.Get() : nullptr;
    // Resumes without asking CanEffects, so callers decide whether effects should be heard.
    if (source && source->loop) source->UnPause();
    else world().log().Error(Line(kEffectNotLooping, soundName));
}

void SoundManager::StopEffect(const std::string& soundName) {
    // The voice stays in the pool for the next request. An unknown key is logged by the lookup.
    if (engine::AudioSource* source = GetEffectAudioSource(soundName)) source->Stop();
}

engine::AudioSource* SoundManager::GetEffectAudioSource(const std::string& soundName) {
    auto it = _effects.find(soundName);
    if (it == _effects.end()) {
        world().log().Error(Line(kEffectNotFound, soundName));
        return nullptr;
    }
    // Can be null without a log line, when the voice has been destroyed but not yet swept.
    return it->second ? it->second->audioSource.Get() : nullptr;
}

// Looks in the loaded effect clips, not in the pool, so it takes the plain sound name and works
// for an effect that has never been played.
std::shared_ptr<engine::AudioClip> SoundManager::GetEffectAudioClip(const std::string& soundName) {
    const SoundResourcesManager* rc = _rc.Get();
    if (const auto* clip = rc ? FindClip(rc->effects, soundName) : nullptr) return *clip;
    world().log().Error(Line(kEffectNotFound, soundName));
    return nullptr;
}

std::shared_ptr<engine::AudioClip> SoundManager::GetMusicAudioClip(const std::string& soundName) {
    const SoundResourcesManager* rc = _rc.Get();
    if (const auto* clip = rc ? FindClip(rc->musics, soundName) : nullptr) return *clip;
    world().log().Error(Line(kMusicNotFound, soundName));
    return nullptr;
}

void SoundManager::ToggleEffects() {
    // Only the stored switch changes: loops already running go on, and the next _PlayEffect sees
    // the new state.
    if (PLDataManager* data = Data()) data->ToggleSoundEffect();
}

void SoundManager::EnableEffects(bool enable) {
    if (PLDataManager* data = Data()) data->SetSoundEffect(enable);
}

void SoundManager::SetEffectsVolume(float volume) {
    if (PLDataManager* data = Data()) data->SetSoundEffectVolume(volume);
}

float SoundManager::GetEffectsVolume() const {
    const PLDataManager* data = Data();
    // The fallback of 1 leaves a caller's volume unchanged when there is no data manager.
    return data ? data->GetSoundEffectVolume() : 1.0f;
}

bool SoundManager::AreEffectsEnabled() const {
    const PLDataManager* data = Data();
    // Reports the player's switch alone; CanEffects also weighs the configuration and the volume.
    return data && data->GetSoundEffect();
}

// --- music -----------------------------------------------------------------------------------------------------

bool SoundManager::CanMusic() const {
    const PLConfig* config = Config();
    const PLDataManager* data = Data();
    return config && config->SoundMusic && data && data->GetSoundMusic() && data->GetSoundMusicVolume() > 0;
}

// One source serves all music, so a new track replaces the current one. A request made while music
// is off is dropped and not remembered for later.
void SoundManager::PlayMusic(const std::string& musicName, float volume) {
    if (!CanMusic()) return;
    engine::AudioSource* music = _audioSourceMusics.Get();
    // Created on the first track that is allowed to play, then reused; until then the other music
    // functions find no source and leave playback alone.
    if (!music) {
        engine::GameObject* go = world().CreateGameObject("AudioSourceMusics", transform());
        music = go->AddComponent<engine::AudioSource>();
        music->loop = true;
        _audioSourceMusics = engine::Ref<engine::AudioSource>(music);
    }
    _targetMusicVolume = volume;
    const SoundResourcesManager* rc = _rc.Get();
    const std::shared_ptr<engine::AudioClip>* clip = rc ? FindClip(rc->musics, musicName) : nullptr;
    if (!clip) {
        world().log().Error(Line(kMusicNotFound, musicName));
        return;
    }
    music->clip = *clip;
    // A negative volume stores nothing and only applies the mix: a track volume of 0.8 with a
    // stored 0.5 sets the source to 0.4. Done before Play so that the track starts at the right
    // level.
    SetMusicVolume(-1);
    music->Play();
}

void SoundManager::PauseMusic() {
    if (engine::AudioSource* music = _audioSourceMusics.Get()) music->Pause();
}

void SoundManager::UnPauseMusic() {
    engine::AudioSource* music = _audioSourceMusics.Get();
    // The settings are asked again, so game code that resumes after a pause does not bring back
    // music the player has turned off meanwhile.
    if (music && CanMusic()) music->UnPause();
}

void SoundManager::StopMusic() {
    engine::AudioSource* music = _audioSourceMusics.Get();
    if (!music) return;
    music->Stop();
    // Without a clip a later UnPause has no track to bring back; the source itself is kept for the
    // next PlayMusic.
    music->clip = nullptr;
}

engine::AudioSource* SoundManager::GetMusicAudiosource() const { return _audioSourceMusics.Get(); }

void SoundManager::CheckStartStopMusic() {
    engine::AudioSource* music = _audioSourceMusics.Get();
    if (!music) return;
    // Follows the player's switch only, not the configuration or the volume.
    if (IsMusicEnabled()) music->UnPause();
    else music->Pause();
}

void SoundManager::ToggleMusic() {
    // Stored first, because CheckStartStopMusic reads the switch back to decide between pause and
    // resume.
    if (PLDataManager* data = Data()) data->ToggleSoundMusic();
    CheckStartStopMusic();
}

void SoundManager::EnableMusic(bool enable) {
    // Unlike ToggleMusic this leaves the source alone. In the settings window the coupled slider
    // then moves to 0 or 10, and SetMusicVolume makes the running track silent or audible.
    if (PLDataManager* data = Data()) data->SetSoundMusic(enable);
}

void SoundManager::SetMusicVolume(float volume) {
    PLDataManager* data = Data();
    if (volume >= 0 && data) data->SetSoundMusicVolume(volume);
    // The track's own volume is kept apart in _targetMusicVolume, so moving the slider rescales it
    // without loss: a 0.8 track goes to 0.4 at 0.5 and back to 0.8 at 1.
    if (engine::AudioSource* music = _audioSourceMusics.Get()) music->volume = _targetMusicVolume * GetMusicVolume();
}

float SoundManager::GetMusicVolume() const {
    const PLDataManager* data = Data();
    return data ? data->GetSoundMusicVolume() : 1.0f;
}

bool SoundManager::IsMusicEnabled() const {
    const PLDataManager* data = Data();
    return data && data->GetSoundMusic();
}

} // namespace Pellara::Hubwork
