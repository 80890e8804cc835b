#pragma once
// AudioSystem: the OpenAL device, a fixed pool of voices (AL sources) and the per-frame audio update
// (EndOfFrame): listener pose, source positions, roll-off, volumes and finished voices back to the pool.
//
// Device: the named (or default) device is opened; when that fails one warning is logged and the system runs
// silent. Silent (also chosen directly by `silent`, as headless runs do) means no device and nothing mixed: each
// voice keeps its own clock, advanced by the frame's real (unscaled) delta times its pitch, so sources play,
// loop, pause and end exactly as they would with sound, and what OpenAL would hold is read from the voice.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class World;
class AudioSource;
class AudioListener;
class AudioClip;

struct AudioSettings {
    int maxSources = 32;      // voices in the pool (main voices and one-shots); reserved at start
    std::string deviceName;   // OpenAL device name; empty = the default device
    bool silent = false;      // open no device: voices only keep time
};

class AudioSystem {
public:
    // Registers itself as the world's AudioSystem service and its EndOfFrame hook.
    AudioSystem(World& world, AudioSettings settings = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // [0, 1], applied to the listener every frame.
    float masterVolume = 1;
    // Pauses every voice (full-screen ads); sounds started meanwhile wait. Sources keep reading isPlaying.
    // An application pause (World::SetApplicationPaused) has the same effect while it lasts.
    void SetPauseAll(bool paused);
    bool pauseAll() const { return pauseAll_; }

    // True when a sound device is open; false when the system runs silent (voices only keep time).
    bool hasDevice() const;
    int voiceCapacity() const;
    int voicesInUse() const;
    float DebugListenerGain() const;

    // The frame's audio update (also run by the EndOfFrame hook).
    void Update();

private:
    friend class AudioSource;
    friend class AudioListener;
    struct Impl;

    int StartVoice(AudioSource& source, const std::shared_ptr<AudioClip>& clip, bool oneShot, float volumeScale,
                   float startTime);
    bool OwnsMain(const AudioSource& source) const;
    void StopVoices(AudioSource& source);
    void PauseVoices(AudioSource& source, bool paused);
    bool AnyPlaying(const AudioSource& source) const;
    int VoiceCount(const AudioSource& source) const;
    int DebugVoice(const AudioSource& source) const;
    float VoiceTime(int voice) const;
    void SetVoiceTime(int voice, float seconds);
    float VoiceGain(int voice) const;
    float VoicePitch(int voice) const;
    bool VoicePlaying(int voice) const;
    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);

    bool pauseAll_ = false;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
