/*
 * Forwards playback requests from components to the world's AudioSystem, which runs the voices. A
 * source itself remembers little more than its settings, a pending start time and the number of
 * its main voice, and asks the system whether that voice is still its own before using it.
 * Enabling and disabling drive the rest: sources start or stop, listeners join or leave the
 * system. The system is looked up on each call, and without one the calls do nothing or return a
 * neutral value.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"

namespace engine {

AudioSystem* AudioSource::System() const { return world().Service<AudioSystem>(); }

// A pending start time is used once: SetTime(3) on an idle source makes the next Play begin at 3
// seconds, and a later one at 0. The early returns come before the reset, so a call that fails for
// lack of a system or clip keeps it.
void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        world().log().Warning("audio: cannot play the disabled AudioSource on '" + gameObject()->name() + "'");
        return;
    }
    AudioSystem* system = System();
    if (!system || !clip) return;
    const float start = startTime_;
    startTime_ = 0;
    system->StartVoice(*this, clip, false, 1, start);
}

// Starts at 0 and leaves the pending start time for the next Play.
void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!isActiveAndEnabled()) {
        world().log().Warning("audio: cannot play the disabled AudioSource on '" + gameObject()->name() + "'");
        return;
    }
    if (AudioSystem* system = System()) system->StartVoice(*this, oneShot, true, volumeScale, 0);
}

void AudioSource::Pause() {
    if (AudioSystem* system = System()) system->PauseVoices(*this, true);
}

void AudioSource::UnPause() {
    if (AudioSystem* system = System()) system->PauseVoices(*this, false);
}

void AudioSource::Stop() {
    startTime_ = 0;
    if (AudioSystem* system = System()) system->StopVoices(*this);
}

bool AudioSource::isPlaying() const {
    AudioSystem* system = System();
    return system && system->AnyPlaying(*this);
}

// mainVoice_ means something only while OwnsMain holds; otherwise the pending start time is the
// answer.
float AudioSource::time() const {
    AudioSystem* system = System();
    return system && system->OwnsMain(*this) ? system->VoiceTime(mainVoice_) : startTime_;
}

// Limited to the clip's length, so 5 on a 2-second clip becomes 2, and without a clip the result
// is 0. Moves the main voice if there is one, otherwise stores the value for Play.
void AudioSource::SetTime(float seconds) {
    seconds = std::clamp(seconds, 0.0f, clip ? clip->length() : 0.0f);
    AudioSystem* system = System();
    if (system && system->OwnsMain(*this)) system->SetVoiceTime(mainVoice_, seconds);
    else startTime_ = seconds;
}

// -1 means no system or no voice; a real OpenAL gain is never negative.
float AudioSource::DebugAlGain() const {
    AudioSystem* system = System();
    const int voice = system ? system->DebugVoice(*this) : -1;
    return voice < 0 ? -1.0f : system->VoiceGain(voice);
}

float AudioSource::DebugAlPitch() const {
    AudioSystem* system = System();
    const int voice = system ? system->DebugVoice(*this) : -1;
    return voice < 0 ? -1.0f : system->VoicePitch(voice);
}

bool AudioSource::DebugAlPlaying() const {
    AudioSystem* system = System();
    const int voice = system ? system->DebugVoice(*this) : -1;
    return voice >= 0 && system->VoicePlaying(voice);
}

int AudioSource::ActiveVoiceCount() const {
    AudioSystem* system = System();
    return system ? system->VoiceCount(*this) : 0;
}

// Runs at every enabling, not just the first, so switching a source off and on starts its clip
// again.
void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

// Stop also clears the pending start time, so neither the position nor a paused state survives
// disabling.
void AudioSource::OnDisable() { Stop(); }

void AudioListener::OnEnable() {
    if (AudioSystem* system = world().Service<AudioSystem>()) system->AddListener(*this);
}

void AudioListener::OnDisable() {
    if (AudioSystem* system = world().Service<AudioSystem>()) system->RemoveListener(*this);
}

// These strings are the type and field names that scene and prefab JSON uses, so renaming one
// breaks existing files. The registered methods all take no arguments; PlayOneShot and SetTime are
// reachable from C++ only through the class.
void RegisterAudioTypes(TypeRegistry& registry) {
    registry.Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance)
        .Field("rolloffMode", &AudioSource::rolloffMode)
        .Field("rolloffCurve", &AudioSource::rolloffCurve)
        .Field("priority", &AudioSource::priority)
        .Method("Play", &AudioSource::Play)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop);
    registry.Register<AudioListener>("AudioListener");
}

} // namespace engine
