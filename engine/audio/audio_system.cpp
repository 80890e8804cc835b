// AudioSystem on OpenAL Soft.
//   device        open the device, or run silent
//   voice state   one set of calls over an AL source or, silent, the voice's own clock
//   voices        the pool: start, steal, pause, release
//   update        listener, per-voice parameters and roll-off, finished voices, silent clocks
// Attenuation is computed here for every roll-off mode and sent as the voice's gain (OpenAL's distance model is
// off), so all three modes behave alike and what reached OpenAL is the whole answer. Positions go to OpenAL with
// z negated: our world is left-handed, OpenAL's right-handed.
#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// Keeps the divisors in Attenuation above zero: a minDistance of 0 would otherwise divide 0 by 0
// for a listener standing on the source.
constexpr float kMinDistanceFloor = 0.0001f;
// After a stall, silent clocks move at most this far in one update: the rest is dropped, not caught up (as a
// device's mixer does).
constexpr double kMaxSilentStep = 0.25;

// One slot of the pool. StartVoice fills it, Apply refreshes its parameters each update and
// Release returns it. The slot itself is never removed before shutdown, so a pool index stays in
// range while its user may change.
struct Voice {
    ALuint source = 0; // 0 when silent
    // Silent, what the AL source would hold: its state (AL_INITIAL, AL_PLAYING, AL_PAUSED, AL_STOPPED),
    // seconds into the clip and the last gain and pitch applied.
    ALint state = AL_INITIAL;
    double offset = 0;
    float gain = 1;
    float pitch = 1;
    bool looping = false;
    // Reads null once the source is destroyed; Update then releases the voice and FreeVoice treats
    // it as the first to steal.
    Ref<AudioSource> owner;
    // A strong reference on purpose: while a voice uses the clip, its entry in `buffers` cannot
    // expire, so the attached AL buffer is not deleted.
    std::shared_ptr<AudioClip> clip;
    bool inUse = false;
    bool oneShot = false;
    bool userPaused = false; // Pause() on its source
    bool held = false;       // waiting for the global pause to end
    float volumeScale = 1;
    // New for each start, restarts included. It tells a source whether the slot still holds its
    // own playback and gives FreeVoice the age of a voice.
    uint64_t serial = 0;
};

// The samples of one clip as uploaded to OpenAL, shared by the voices playing it. The weak pointer
// lets the clip die; Update then deletes the buffer.
struct BufferEntry {
    std::weak_ptr<AudioClip> clip;
    ALuint buffer = 0;
};

// Anything other than two channels counts as mono, and anything other than 8 bits as 16.
ALenum FormatOf(const AudioClip& clip) {
    if (clip.channels() == 2) return clip.bitsPerSample() == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    return clip.bitsPerSample() == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
}

// Gain of the custom roll-off at x = distance / maxDistance, never below 0. With keys (0, 1),
// (0.5, 0.4), (1, 0) and x = 0.75, the last two keys enclose x, t is 0.5 and the gain 0.2. Two
// keys at the same x make a step: x itself takes the first key's gain, anything just past it
// continues from the second.
float CurveGain(const std::vector<Vec2>& keys, float x) {
    if (keys.empty()) return 1;
    if (x <= keys.front().x) return std::max(0.0f, keys.front().y);
    for (size_t i = 1; i < keys.size(); ++i) {
        const Vec2& a = keys[i - 1];
        const Vec2& b = keys[i];
        if (x <= b.x) {
            const float t = b.x > a.x ? (x - a.x) / (b.x - a.x) : 1.0f;
            return std::max(0.0f, a.y + (b.y - a.y) * t);
        }
    }
    return std::max(0.0f, keys.back().y);
}

// Gain for a distance in metres. Logarithmic with range 1 to 500 gives 1 within 1 m, 0.1 at 10 m
// and stays at 0.002 past 500 m, so it never reaches silence. Linear with range 10 to 110 gives 1
// - 50 / 100 = 0.5 at 60 m.
float Attenuation(const AudioSource& s, float distance) {
    const float minD = std::max(kMinDistanceFloor, s.minDistance);
    // A maxDistance below minDistance is raised to it, which keeps the clamp bounds in order. The
    // range is then empty and Linear returns 1 at every distance instead of dividing by zero.
    const float maxD = std::max(minD, s.maxDistance);
    switch (s.rolloffMode) {
    case RolloffMode::Logarithmic: return minD / std::clamp(distance, minD, maxD);
    case RolloffMode::Linear:
        return maxD > minD ? 1.0f - (std::clamp(distance, minD, maxD) - minD) / (maxD - minD) : 1.0f;
    case RolloffMode::Custom: return CurveGain(s.rolloffCurve, distance / maxD);
    }
    // Reached only when rolloffMode holds a number outside the enum: no attenuation.
    return 1;
}

} // namespace

struct AudioSystem::Impl {
    World* world = nullptr;
    AudioSettings settings;
    int hookId = 0;
    int backgroundHookId = 0;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr; // null when silent
    float listenerGain = 1;

    std::vector<Voice> voices;
    // Starts at 1 so that the 0 in a source that has never played matches no voice.
    uint64_t nextSerial = 1;
    // Keyed by raw address, which a new clip may reuse after the old one dies; BufferFor checks
    // the weak pointer before trusting a hit.
    std::unordered_map<const AudioClip*, BufferEntry> buffers;
    std::vector<Ref<AudioListener>> listeners;
    bool globallyPaused = false;
    // Set by Update before the voices are applied. A voice started between updates is placed with
    // the last update's value.
    Vec3 listenerPosition{0};

    // AL calls act on whichever context is current, so each entry point that reaches OpenAL calls
    // this first. It does nothing when silent.
    void MakeCurrent() const {
        if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }
    // Voice state: the AL source's, or the voice's own clock when silent.
    ALint State(const Voice& v) const;
    void Play(Voice& v);
    void Pause(Voice& v);
    void Stop(Voice& v);
    void SetClip(Voice& v, ALuint buffer);
    double Offset(const Voice& v) const;
    void SetOffset(Voice& v, double seconds);
    void AdvanceClocks(double seconds);

    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip);
    void Release(Voice& v);
    int FreeVoice(int priority);
    void Apply(Voice& v, const AudioSource& s);
    void SetGlobalPause(bool paused);
};

// --- device -------------------------------------------------------------------------------------------------

AudioSystem::AudioSystem(World& world, AudioSettings settings) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.world = &world;
    m.settings = std::move(settings);

    if (!m.settings.silent) {
        const std::string& name = m.settings.deviceName;
        m.device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
        if (m.device) {
            m.context = alcCreateContext(m.device, nullptr);
            // A device without a context is of no use: it is closed and the system goes silent,
            // just as when the device does not open.
            if (!m.context) {
                alcCloseDevice(m.device);
                m.device = nullptr;
            }
        }
        if (!m.context)
            world.log().Warning("audio: cannot open the sound device " +
                                (name.empty() ? std::string("(default)") : "'" + name + "'") +
                                "; sounds play silently");
    }

    const int capacity = std::max(1, m.settings.maxSources);
    m.voices.reserve(static_cast<size_t>(capacity));
    if (m.context) {
        m.MakeCurrent();
        alDistanceModel(AL_NONE);
        for (int i = 0; i < capacity; ++i) {
            ALuint id = 0;
            // Clears an error left by an earlier call, which would otherwise end the loop as if
            // the device had run out of sources.
            alGetError();
            alGenSources(1, &id);
            // The pool then has fewer voices than maxSources; voiceCapacity reports the real
            // number.
            if (alGetError() != AL_NO_ERROR) break; // the device's own limit
            Voice v;
            v.source = id;
            m.voices.push_back(std::move(v));
        }
        m.buffers.reserve(64);
    } else {
        // Silent voices need no AL source, so the pool gets its full size at once.
        m.voices.resize(static_cast<size_t>(capacity));
    }
    m.listeners.reserve(4);
    world.SetService<AudioSystem>(this);
    m.hookId = world.AddPhaseHook(FramePhase::EndOfFrame, [this] { Update(); });
    // In the background no end of frame comes, so the sound would play on unseen: hold every voice until the
    // first frame back, whose update lets them go.
    m.backgroundHookId = world.AddPhaseHook(FramePhase::Background, [this] {
        impl_->MakeCurrent();
        impl_->SetGlobalPause(true);
    });
}

AudioSystem::~AudioSystem() {
    Impl& m = *impl_;
    // The hooks capture `this` and must go before the object does, with or without a device.
    m.world->RemovePhaseHook(m.hookId);
    m.world->RemovePhaseHook(m.backgroundHookId);
    // Another AudioSystem may have registered since; its registration is left alone.
    if (m.world->Service<AudioSystem>() == this) m.world->SetService<AudioSystem>(nullptr);
    if (!m.context) return;
    m.MakeCurrent();
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source. The context is then made non-current before it is destroyed, and the device is
    // closed last.
    for (Voice& v : m.voices) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
    }
    for (auto& [clip, entry] : m.buffers) alDeleteBuffers(1, &entry.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.context);
    alcCloseDevice(m.device);
}

bool AudioSystem::hasDevice() const { return impl_->context != nullptr; }
int AudioSystem::voiceCapacity() const { return static_cast<int>(impl_->voices.size()); }
int AudioSystem::voicesInUse() const {
    return static_cast<int>(std::count_if(impl_->voices.begin(), impl_->voices.end(), [](const Voice& v) { return v.inUse; }));
}
float AudioSystem::DebugListenerGain() const {
    if (!impl_->context) return impl_->listenerGain;
    impl_->MakeCurrent();
    ALfloat gain = -1;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

// Takes effect at once rather than at the next update. The application's own pause is combined in,
// so ending this one while the application is still paused keeps the voices held.
void AudioSystem::SetPauseAll(bool paused) {
    pauseAll_ = paused;
    impl_->MakeCurrent();
    impl_->SetGlobalPause(pauseAll_ || impl_->world->applicationPaused());
}

// --- voice state --------------------------------------------------------------------------------------------
// Silent clocks follow OpenAL's rules: play starts an initial source at its offset, resumes a paused one and
// restarts a playing or stopped one from the beginning; a stopped source reads offset 0.

ALint AudioSystem::Impl::State(const Voice& v) const {
    if (!context) return v.state;
    // If the query fails this stays AL_STOPPED, and Update returns the voice to the pool.
    ALint state = AL_STOPPED;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    return state;
}

void AudioSystem::Impl::Play(Voice& v) {
    if (context) {
        alSourcePlay(v.source);
        return;
    }
    if (v.state == AL_PLAYING || v.state == AL_STOPPED) v.offset = 0;
    v.state = AL_PLAYING;
}

void AudioSystem::Impl::Pause(Voice& v) {
    if (context) alSourcePause(v.source);
    else if (v.state == AL_PLAYING) v.state = AL_PAUSED;
}

// A voice that has not started yet stays AL_INITIAL and keeps its offset, as an AL source does.
void AudioSystem::Impl::Stop(Voice& v) {
    if (context) {
        alSourceStop(v.source);
    } else if (v.state != AL_INITIAL) {
        v.state = AL_STOPPED;
        v.offset = 0;
    }
}

void AudioSystem::Impl::SetClip(Voice& v, ALuint buffer) {
    if (context) {
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        return;
    }
    // Back to initial, not stopped: Play would reset a stopped voice to 0 and lose the start time
    // StartVoice sets after this call.
    v.state = AL_INITIAL;
    v.offset = 0;
}

double AudioSystem::Impl::Offset(const Voice& v) const {
    if (!context) return v.state == AL_STOPPED ? 0.0 : v.offset;
    ALfloat t = 0;
    alGetSourcef(v.source, AL_SEC_OFFSET, &t);
    return t;
}

void AudioSystem::Impl::SetOffset(Voice& v, double seconds) {
    if (context) alSourcef(v.source, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
    else if (v.clip && seconds >= 0 && seconds <= v.clip->length()) v.offset = seconds;
}

// Moves the silent voices by real time times pitch. A looping 2 s clip at 1.9 s with pitch 2 and a
// step of 0.1 s reaches 2.1 and wraps to 0.1; without looping it stops. At pitch 0 the clock
// stands still and the voice remains playing.
void AudioSystem::Impl::AdvanceClocks(double seconds) {
    seconds = std::min(seconds, kMaxSilentStep);
    for (Voice& v : voices) {
        if (!v.inUse || v.state != AL_PLAYING) continue;
        const double length = v.clip ? static_cast<double>(v.clip->samples()) / v.clip->frequency() : 0.0;
        v.offset += seconds * v.pitch;
        if (v.offset < length) continue;
        // The remainder is kept so that loops do not drift, even when one step spans several
        // rounds of a short clip. A clip of length 0 stops even when looping, as fmod by 0 gives
        // no number.
        if (v.looping && length > 0) {
            v.offset = std::fmod(v.offset, length);
        } else {
            v.state = AL_STOPPED;
            v.offset = 0;
        }
    }
}

// --- voices -------------------------------------------------------------------------------------------------

ALuint AudioSystem::Impl::BufferFor(const std::shared_ptr<AudioClip>& clip) {
    if (!context) return 0;
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) {
        if (!it->second.clip.expired()) return it->second.buffer;
        alDeleteBuffers(1, &it->second.buffer); // a dead clip whose address was reused
        buffers.erase(it);
    }
    ALuint buffer = 0;
    // Drops older errors so that the check below covers only the creation and the upload.
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, FormatOf(*clip), clip->data().data(), static_cast<ALsizei>(clip->data().size()),
                 clip->frequency());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        world->log().Error("audio: OpenAL refused the samples of clip '" + clip->path() + "'");
        return 0;
    }
    buffers[clip.get()] = BufferEntry{clip, buffer};
    return buffer;
}

// Returns a voice to the pool. It stops first because OpenAL does not change the buffer of a
// playing source, and detaches the buffer before dropping the clip, whose entry may then expire.
// The source's mainVoice_ is left as it is; OwnsMain sees that it is stale.
void AudioSystem::Impl::Release(Voice& v) {
    Stop(v);
    if (context) alSourcei(v.source, AL_BUFFER, 0);
    v.inUse = false;
    v.owner.Reset();
    v.clip.reset();
    v.userPaused = false;
    v.held = false;
}

// Index of a free voice, or of one stolen and released, or -1. The threshold starts at the
// caller's priority, so only a strictly larger number loses its voice, and among equals the oldest
// does. For a request at 128 against voices at 200 (serial 9), 200 (serial 4) and 128, the one
// with serial 4 is taken; if all were at 128 the result would be -1.
int AudioSystem::Impl::FreeVoice(int priority) {
    for (size_t i = 0; i < voices.size(); ++i)
        if (!voices[i].inUse) return static_cast<int>(i);
    int victim = -1;
    int victimPriority = priority;
    for (size_t i = 0; i < voices.size(); ++i) {
        const AudioSource* owner = voices[i].owner.Get();
        const int p = owner ? owner->priority : 1 << 30; // an orphan goes first
        const bool older = victim >= 0 && p == victimPriority && voices[i].serial < voices[static_cast<size_t>(victim)].serial;
        if (p > victimPriority || older) {
            victim = static_cast<int>(i);
            victimPriority = p;
        }
    }
    if (victim >= 0) Release(voices[static_cast<size_t>(victim)]);
    return victim;
}

// Computes the voice's parameters from its source's current fields, and sends them to OpenAL if
// there is a device. The stored copies are what silent mode runs on and reports.
void AudioSystem::Impl::Apply(Voice& v, const AudioSource& s) {
    const float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    float attenuation = 1;
    Vec3 p(0);
    if (blend > 0) {
        // The distance is measured to the blended point, not to the object. With the object 20 m
        // away and blend 0.5 the point is 10 m away: logarithmic roll-off from 1 m gives 0.1, and
        // volume 0.8 makes the gain 0.08.
        p = glm::mix(listenerPosition, s.transform()->position(), blend);
        attenuation = Attenuation(s, glm::distance(p, listenerPosition));
    }
    const float volume = s.mute ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f);
    v.gain = volume * std::max(0.0f, v.volumeScale) * attenuation;
    v.pitch = std::max(0.0f, s.pitch);
    v.looping = !v.oneShot && s.loop;
    if (!context) return;
    // At blend 0 the position is the origin relative to the listener, so it follows the listener
    // wherever it goes.
    alSourcei(v.source, AL_SOURCE_RELATIVE, blend > 0 ? AL_FALSE : AL_TRUE);
    alSource3f(v.source, AL_POSITION, p.x, p.y, -p.z);
    alSourcef(v.source, AL_GAIN, v.gain);
    alSourcef(v.source, AL_PITCH, v.pitch);
    alSourcei(v.source, AL_LOOPING, v.looping ? AL_TRUE : AL_FALSE);
}

// Holds or resumes the whole pool, acting only on a change, so Update can call it every frame.
// Only voices that were playing become held; those paused by their source are left alone.
void AudioSystem::Impl::SetGlobalPause(bool paused) {
    if (paused == globallyPaused) return;
    globallyPaused = paused;
    for (Voice& v : voices) {
        if (!v.inUse) continue;
        if (paused && State(v) == AL_PLAYING) {
            Pause(v);
            v.held = true;
        } else if (!paused && v.held) {
            v.held = false;
            // A voice that its source paused during the hold stays paused and waits for UnPause.
            if (!v.userPaused) Play(v);
        }
    }
}

// Starts a clip on a voice and returns the pool index, or -1 if the clip is missing or empty, the
// upload was refused or no voice could be had. The buffer is obtained before a voice is chosen, so
// a refused clip does not cost another source its voice.
int AudioSystem::StartVoice(AudioSource& source, const std::shared_ptr<AudioClip>& clip, bool oneShot,
                            float volumeScale, float startTime) {
    Impl& m = *impl_;
    if (!clip || clip->samples() == 0) return -1;
    m.MakeCurrent();
    const ALuint buffer = m.BufferFor(clip);
    if (m.context && !buffer) return -1;
    int index = -1;
    if (!oneShot && OwnsMain(source)) {
        index = source.mainVoice_;
        // The main voice is reused in place, so a restart cannot lose its slot to the pool. It
        // must be stopped before SetClip can change its buffer.
        m.Stop(m.voices[static_cast<size_t>(index)]);
    } else {
        index = m.FreeVoice(source.priority);
    }
    if (index < 0) return -1;
    Voice& v = m.voices[static_cast<size_t>(index)];
    v.inUse = true;
    v.owner = &source;
    v.clip = clip;
    v.oneShot = oneShot;
    v.volumeScale = volumeScale;
    v.userPaused = false;
    v.held = false;
    v.serial = m.nextSerial++;
    m.SetClip(v, buffer);
    // Before Play, or the first samples would sound with the gain, pitch and position of the
    // slot's previous use.
    m.Apply(v, source);
    if (startTime > 0) m.SetOffset(v, startTime);
    // Under a global pause the voice is only marked; SetGlobalPause plays it when the pause ends.
    if (m.globallyPaused) v.held = true;
    else m.Play(v);
    if (!oneShot) {
        source.mainVoice_ = index;
        source.mainSerial_ = v.serial;
    }
    return index;
}

// Whether mainVoice_ still refers to this source's main playback. The slot may have been released,
// stolen or reused, even by a one-shot of the same source, so the index alone proves nothing; the
// serial does.
bool AudioSystem::OwnsMain(const AudioSource& source) const {
    const int i = source.mainVoice_;
    if (i < 0 || static_cast<size_t>(i) >= impl_->voices.size()) return false;
    const Voice& v = impl_->voices[static_cast<size_t>(i)];
    return v.inUse && !v.oneShot && v.serial == source.mainSerial_ && v.owner.Get() == &source;
}

void AudioSystem::StopVoices(AudioSource& source) {
    impl_->MakeCurrent();
    for (Voice& v : impl_->voices)
        if (v.inUse && v.owner.Get() == &source) impl_->Release(v);
}

void AudioSystem::PauseVoices(AudioSource& source, bool paused) {
    Impl& m = *impl_;
    m.MakeCurrent();
    for (Voice& v : m.voices) {
        // Voices already in the wanted state are skipped. This matters for UnPause: Play on a
        // voice that is already playing would restart it from the beginning.
        if (!v.inUse || v.owner.Get() != &source || v.userPaused == paused) continue;
        v.userPaused = paused;
        if (paused) {
            if (m.State(v) == AL_PLAYING) m.Pause(v);
        } else if (m.globallyPaused) {
            // Not played yet: the end of the global pause will do it.
            v.held = true;
        } else {
            m.Play(v);
        }
    }
}

bool AudioSystem::AnyPlaying(const AudioSource& source) const {
    const Impl& m = *impl_;
    m.MakeCurrent();
    for (const Voice& v : m.voices) {
        if (!v.inUse || v.userPaused || v.owner.Get() != &source) continue;
        // A held voice counts as playing although its state is paused or initial, so a global
        // pause does not look like the end of the sound.
        if (v.held || m.State(v) == AL_PLAYING) return true;
    }
    return false;
}

int AudioSystem::VoiceCount(const AudioSource& source) const {
    return static_cast<int>(std::count_if(impl_->voices.begin(), impl_->voices.end(),
                                          [&](const Voice& v) { return v.inUse && v.owner.Get() == &source; }));
}

// The main voice if there is one, else the source's first in pool order, which need not be the
// oldest; -1 when it has none.
int AudioSystem::DebugVoice(const AudioSource& source) const {
    if (OwnsMain(source)) return source.mainVoice_;
    for (size_t i = 0; i < impl_->voices.size(); ++i)
        if (impl_->voices[i].inUse && impl_->voices[i].owner.Get() == &source) return static_cast<int>(i);
    return -1;
}

// This and the other calls taking `voice` index the pool unchecked: callers must rule out -1
// first.
float AudioSystem::VoiceTime(int voice) const {
    impl_->MakeCurrent();
    return static_cast<float>(impl_->Offset(impl_->voices[static_cast<size_t>(voice)]));
}

void AudioSystem::SetVoiceTime(int voice, float seconds) {
    impl_->MakeCurrent();
    impl_->SetOffset(impl_->voices[static_cast<size_t>(voice)], seconds);
}

float AudioSystem::VoiceGain(int voice) const {
    const Voice& v = impl_->voices[static_cast<size_t>(voice)];
    if (!impl_->context) return v.gain;
    impl_->MakeCurrent();
    ALfloat g = -1;
    alGetSourcef(v.source, AL_GAIN, &g);
    return g;
}

float AudioSystem::VoicePitch(int voice) const {
    const Voice& v = impl_->voices[static_cast<size_t>(voice)];
    if (!impl_->context) return v.pitch;
    impl_->MakeCurrent();
    ALfloat p = -1;
    alGetSourcef(v.source, AL_PITCH, &p);
    return p;
}

bool AudioSystem::VoicePlaying(int voice) const {
    impl_->MakeCurrent();
    return impl_->State(impl_->voices[static_cast<size_t>(voice)]) == AL_PLAYING;
}

// --- listeners ----------------------------------------------------------------------------------------------

void AudioSystem::AddListener(AudioListener& listener) {
    auto& list = impl_->listeners;
    std::erase_if(list, [&](const Ref<AudioListener>& r) { return !r || r.Get() == &listener; });
    list.emplace_back(&listener);
    if (list.size() > 1)
        impl_->world->log().Warning("audio: " + std::to_string(list.size()) +
                                    " AudioListeners are enabled; the one on '" + list.front()->gameObject()->name() +
                                    "' is used");
}

void AudioSystem::RemoveListener(AudioListener& listener) {
    std::erase_if(impl_->listeners, [&](const Ref<AudioListener>& r) { return !r || r.Get() == &listener; });
}

// --- update -------------------------------------------------------------------------------------------------

void AudioSystem::Update() {
    Impl& m = *impl_;
    m.MakeCurrent();

    // With no active listener, sound is heard from the world origin with no rotation.
    Vec3 position(0);
    Quat rotation(1, 0, 0, 0);
    for (const Ref<AudioListener>& l : m.listeners) {
        if (l && l->isActiveAndEnabled()) {
            position = l->transform()->position();
            rotation = l->transform()->rotation();
            break;
        }
    }
    m.listenerPosition = position;
    m.listenerGain = std::clamp(masterVolume, 0.0f, 1.0f);
    if (m.context) {
        const Vec3 f = rotation * axis::Forward;
        const Vec3 u = rotation * axis::Up;
        // OpenAL expects the forward vector first, then up.
        const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
        alListener3f(AL_POSITION, position.x, position.y, -position.z);
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, m.listenerGain);
    }

    m.SetGlobalPause(pauseAll_ || m.world->applicationPaused());

    for (Voice& v : m.voices) {
        if (!v.inUse) continue;
        const AudioSource* s = v.owner.Get();
        // Finished voices and those whose source is gone are freed here, so a voice that ends
        // between updates stays in use until the next one. A silent clock that runs out below is
        // released one update later.
        if (!s || m.State(v) == AL_STOPPED) {
            m.Release(v);
            continue;
        }
        m.Apply(v, *s);
    }

    if (!m.context) {
        m.AdvanceClocks(m.world->time().unscaledDeltaTime);
        return;
    }

    // Deletes the buffers of clips that no longer exist. Coming after the releases above, it also
    // catches a clip whose last owner was a voice that has just ended.
    for (auto it = m.buffers.begin(); it != m.buffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.buffer);
            it = m.buffers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
