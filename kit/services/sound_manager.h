#pragma once
// SoundManager: the kit's sound effects and its one music track.
//
// Effects: a clip is found by name in the SoundResourcesManager's table and played on a pooled SoundElement,
// one element per pool key (the effect name followed by the caller's key, no separator). An element re-triggered
// less than `delta` seconds of game time after its last play is dropped (the scaled clock: while the time scale
// is 0 nothing re-triggers). Volume is scaled by the stored effects volume. Elements are clones of the
// `pfSoundElement` template, children of the manager (or of a spacial parent, with which they die).
// Music: one looping audio source, created at the first allowed PlayMusic; the ads pause and resume it.
//
// Gates: effects sound when the configuration's SoundEffect is on, the stored effects flag is on and the stored
// effects volume is above 0; music likewise with SoundMusic and the stored music flag and volume. A gated call
// returns none and creates nothing, without a message. Without a hub, configuration or data manager every gate
// is closed and the stored settings read as their defaults.
//
// Errors (error level, followed by the name): "[SOUNDMANAGER] EFFECT NOT FOUND ",
// "[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING ", "[SOUNDMANAGER] MUSIC NOT FOUND ".
//
// PlayEffect overloads. The four of the kit's interface are:
//   (name, volume, pitch, spacialParent, spacialMaxDistance, loop = false, key = "", delta = 0.03)
//   (name, volume = 1, key = "", delta = 0.03)
//   (name, volume, pitch, key = "", delta = 0.03)
//   (name, volume, pitch, loop, key = "", delta = 0.03)
// In C++ a string literal converts to bool by a standard conversion, which beats the user-defined conversion to
// std::string: PlayEffect("Jump", 1, pitch, "k") would pick the loop overload and play a loop. Two extra
// declarations close that: a `const char*` key overload (an exact match, forwarding to the key overload) and a
// deleted overload for any other pointer in the fourth place (a spacial parent given without its maximum
// distance would otherwise turn into loop = true). Calls as the game writes them resolve as expected:
//   PlayEffect("Win", 1, "", 0.03f)          volume, key, delta
//   PlayEffect("Jump", 1, pitch, "", 0.03f)  volume, pitch, key, delta
//   PlayEffect("Ice", 1, 1, true)            volume, pitch, loop
//   PlayEffect("Hit", 1, 1, parent, 12)      positional
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "kit/hub/base_manager.h"

namespace engine {
class AudioClip;
class AudioSource;
class Prefab;
class Transform;
} // namespace engine

namespace Pellara::Hubwork {

class SoundElement;
class SoundResourcesManager;
class PLConfig;
class PLDataManager;

class SoundManager : public BaseManager {
public:
    // What one effect play asks for; a new record holds the defaults below.
    struct SoundEffectSetup {
        float delta = 0.03f;        // seconds of game time between two triggers of the same element, >= 0
        std::string key;            // appended to the effect name to form the pool key
        float volume = 1;           // [0, 1], before scaling by the stored effects volume
        float pitch = 1;            // playback speed factor
        bool loop = false;          // play as a looping clip instead of once
        engine::Transform* spacialParent = nullptr; // given: the element moves under it and plays positionally
        float spacialMaxDistance = 10; // metres, for a positional sound
    };

    // Template cloned for every new effect element (a GameObject with an AudioSource and a SoundElement).
    std::shared_ptr<engine::Prefab> pfSoundElement;

    // Creation step (rank -12): registers in the hub, then creates the "SoundResourcesManager" child.
    void Awake() override;

    // Each returns the element's audio source, or null when nothing was played. The pointer is valid until the
    // element is destroyed; keep it no longer than the current frame.
    engine::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch,
                                    engine::Transform* spacialParent, float spacialMaxDistance, bool loop = false,
                                    const std::string& key = "", float delta = 0.03f);
    engine::AudioSource* PlayEffect(const std::string& soundName, float volume = 1, const std::string& key = "",
                                    float delta = 0.03f);
    engine::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch,
                                    const std::string& key = "", float delta = 0.03f);
    engine::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, bool loop,
                                    const std::string& key = "", float delta = 0.03f);
    // A literal key in the fourth place: the key overload, not the loop one (see the header's note).
    engine::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, const char* key,
                                    float delta = 0.03f);
    engine::AudioSource* PlayEffect(const std::string& soundName, float volume, float pitch, const void* pointer,
                                    const std::string& key = "", float delta = 0.03f) = delete;

    // `soundName` is a pool key. Pause / resume a looping element; no entry: nothing, no message.
    void PauseEffect(const std::string& soundName);
    void UnPauseEffect(const std::string& soundName);
    void StopEffect(const std::string& soundName);
    engine::AudioSource* GetEffectAudioSource(const std::string& soundName);
    // The clip of that name; null with the "NOT FOUND" error when the table has none.
    std::shared_ptr<engine::AudioClip> GetEffectAudioClip(const std::string& soundName);
    std::shared_ptr<engine::AudioClip> GetMusicAudioClip(const std::string& soundName);

    // The stored effects settings (through the kit's data manager).
    void ToggleEffects();
    void EnableEffects(bool enable);
    void SetEffectsVolume(float volume);
    float GetEffectsVolume() const;   // 1 when never set
    bool AreEffectsEnabled() const;

    // Plays `musicName` in a loop at volume x the stored music volume.
    void PlayMusic(const std::string& musicName, float volume = 0.5f);
    void PauseMusic();
    // Resumes only while music is allowed (configuration and stored settings).
    void UnPauseMusic();
    // Stops the music and removes its clip.
    void StopMusic();
    engine::AudioSource* GetMusicAudiosource() const;
    // Resumes the music when the stored music flag is on, else pauses it.
    void CheckStartStopMusic();
    void ToggleMusic();
    // Writes the stored flag only; a playing music goes on.
    void EnableMusic(bool enable);
    // `volume` >= 0 is stored; then the music source gets the last requested volume x the stored one.
    // A negative value only re-applies.
    void SetMusicVolume(float volume = -1);
    float GetMusicVolume() const;     // 1 when never set
    bool IsMusicEnabled() const;

    // Elements in the pool (alive or not yet swept).
    size_t EffectPoolSize() const { return _effects.size(); }

private:
    engine::AudioSource* _PlayEffect(const std::string& soundName, const SoundEffectSetup& setup);
    bool CanEffects() const;
    bool CanMusic() const;
    void ClearDestroyedEffectObjects();
    // A new child object named `n` (the type's name when empty) carrying a new T.
    template <class T> T* AddSceneObject(const std::string& n = "");
    // The element that plays a new pool key: a clone of the template under this object.
    SoundElement* CreateElement(const std::string& soundName, const std::string& poolKey);
    PLConfig* Config() const;
    PLDataManager* Data() const;
    double GameTime() const;

    engine::Ref<engine::AudioSource> _audioSourceMusics;
    std::map<std::string, engine::Ref<SoundElement>, std::less<>> _effects;
    engine::Ref<SoundResourcesManager> _rc;
    float _targetMusicVolume = 0.5f;
    std::string _poolKey; // reused by every play, so a throttled call allocates nothing
};

} // namespace Pellara::Hubwork
