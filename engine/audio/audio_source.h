#pragma once
// AudioSource: plays clips at its object. Fields may change at any time; the audio system applies them to the
// playing voices every frame (EndOfFrame) and at once when playback starts.
//
// Voices: Play() uses the source's one main voice (restarting it when already playing); each PlayOneShot takes
// another voice from the system's pool, so one-shots overlap each other and the main clip. Every voice follows
// the source's volume, pitch, mute and position. When the pool is full a request takes the voice of the least
// important playing source (largest `priority`) if that is less important than this one, else it stays silent.
//
// Space: spatialBlend 0 plays at the listener (no attenuation, no panning); 1 at the object's position with
// the roll-off; in between, from a point that far along the way from the listener to the object.
// Roll-off: Logarithmic (gain minDistance / distance between minDistance and maxDistance), Linear (1 at
// minDistance to 0 at maxDistance), Custom (the `rolloffCurve` keys, see below).
//
// Disabling the component or deactivating its object stops it; with playOnAwake it plays its clip when enabled.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class AudioClip;
class AudioSystem;
class TypeRegistry;

enum class RolloffMode { Logarithmic = 0, Linear = 1, Custom = 2 };

class AudioSource final : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1;         // [0, 1]
    float pitch = 1;          // playback speed factor, >= 0 (negative counts as 0)
    bool loop = false;        // the main clip only; one-shots never loop
    bool playOnAwake = true;
    bool mute = false;
    float spatialBlend = 0;   // [0, 1]: 0 = 2D, 1 = 3D
    float minDistance = 1;    // metres
    float maxDistance = 500;  // metres
    RolloffMode rolloffMode = RolloffMode::Logarithmic;
    // Custom roll-off: (distance / maxDistance, gain) keys in increasing distance, interpolated linearly and
    // held flat past either end. Empty: no attenuation.
    std::vector<Vec2> rolloffCurve;
    int priority = 128;       // [0, 256]: 0 most important

    // Plays `clip` from the start, or from the time set while stopped. Warns on a disabled source.
    void Play();
    // Plays `oneShot` once at volume x volumeScale on a voice of its own; a running Play() is untouched.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
    // Pause, resume and stop every voice of this source.
    void Pause();
    void UnPause();
    void Stop();

    // True while the main clip or a one-shot sounds (false while paused by Pause(); a global pause for an ad
    // or the application keeps it true).
    bool isPlaying() const;
    // Seconds into the main clip; setting it while stopped makes the next Play() start there.
    float time() const;
    void SetTime(float seconds);

    // What OpenAL holds for the main voice (or the first one-shot when there is none): -1 when no voice.
    float DebugAlGain() const;
    float DebugAlPitch() const;
    // Whether that voice is sounding (not paused, held or stopped); false when no voice.
    bool DebugAlPlaying() const;
    // Voices in use by this source, the main one included.
    int ActiveVoiceCount() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    AudioSystem* System() const;
    int mainVoice_ = -1;   // pool index, valid while the pool says this source owns it with mainSerial_
    uint64_t mainSerial_ = 0;
    float startTime_ = 0;
};

// Registers AudioSource and AudioListener with their serialized fields and named methods.
void RegisterAudioTypes(TypeRegistry& registry);

} // namespace engine
