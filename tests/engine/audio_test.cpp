/*
 * Tests sound playback from WAV parsing to voice handling. Helpers build WAV files byte by byte in
 * a temporary folder, the database loads them as clips, and AudioSource components play them
 * through an AudioSystem attached to the world. Advancing world frames applies changed settings,
 * moves silent playback on and returns finished voices to the pool. The fixtures differ in the
 * audio system they supply: one with default settings, a silent one with three voices, or none, so
 * that a test can create its own or do without.
 */
#include "engine/audio/audio_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioSettings;
using engine::AudioSource;
using engine::AudioSystem;
using engine::RolloffMode;
using engine::Vec2;
using engine::Vec3;

namespace {

// WAV stores numbers low byte first: 1000 is 0x03E8 and is written as E8 03.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    // The low half goes first, which keeps all four bytes in little-endian order.
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A PCM WAV of `frames` frames of a quiet square wave; `dataSize` overrides the data chunk's announced size.
std::string MakeWav(int channels, int bits, int rate, int frames, int64_t dataSize = -1) {
    // Bytes per frame, meaning one sample for each channel: 16-bit stereo gives 2 * 16 / 8 = 4.
    const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    std::string data;
    // Counts single samples, which lie interleaved by channel. The level flips every 50 samples,
    // so a mono clip at 8000 Hz has a period of 100 samples, or 80 Hz.
    for (int i = 0; i < frames * channels; ++i) {
        const bool high = (i / 50) % 2 == 0;
        // 8-bit WAV samples are unsigned with silence at 128, so 140 and 116 lie 12 above and
        // below it. 16-bit samples are signed and swing around 0.
        if (bits == 8) data += static_cast<char>(high ? 140 : 116);
        else Put16(data, high ? 1000 : static_cast<uint16_t>(-1000));
    }
    std::string w = "RIFF";
    // The RIFF size counts everything after itself: "WAVE" (4), the fmt chunk (8 + 16), the LIST
    // chunk (8 + 4), the data header (8) and the samples. 100 frames of 16-bit mono hold 200
    // bytes, which gives 248.
    Put32(w, static_cast<uint32_t>(4 + 8 + 16 + 8 + 4 + 8 + data.size()));
    w += "WAVE";
    w += "LIST"; // a chunk the parser must skip
    Put32(w, 4);
    w += "INFO";
    w += "fmt ";
    Put32(w, 16);
    // Format tag 1 stands for uncompressed PCM.
    Put16(w, 1);
    Put16(w, static_cast<uint32_t>(channels));
    Put32(w, static_cast<uint32_t>(rate));
    // Bytes per second, then bytes per frame; both must agree with the rate, channels and bits
    // around them.
    Put32(w, static_cast<uint32_t>(rate) * block);
    Put16(w, block);
    Put16(w, static_cast<uint32_t>(bits));
    w += "data";
    // A negative dataSize announces the true size. The truncated case announces 100000 bytes but
    // supplies only 200.
    Put32(w, dataSize >= 0 ? static_cast<uint32_t>(dataSize) : static_cast<uint32_t>(data.size()));
    return w + data;
}

AudioSettings Settings(int maxSources, bool silent, const std::string& deviceName = "") {
    AudioSettings s;
    s.maxSources = maxSources;
    s.silent = silent;
    s.deviceName = deviceName;
    return s;
}

// Supplies the world, log sink and clip loading but no AudioSystem, so sources created directly on
// this fixture have nothing to play through.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        world_.log().AddSink(&sink_);
        db_ = std::make_unique<engine::AssetDatabase>(dir_.str(), world_.log());
        engine::RegisterAudioLoaders(*db_);
    }
    void TearDown() override {
        // sink_ is declared after world_ and dies before it, so it has to be detached while both
        // still exist.
        world_.log().RemoveSink(&sink_);
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    // Writes a mono 16-bit clip of seconds * rate frames and loads it; 2 seconds at 8000 Hz make
    // 16000 frames. Calling it again with a name whose clip is still in use returns the cached
    // clip, so a different length needs a different name.
    std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds, int rate = 8000) {
        WriteFile(name + ".wav", MakeWav(1, 16, rate, static_cast<int>(seconds * static_cast<float>(rate))));
        return db_->Load<AudioClip>(name);
    }
    AudioSource* Source(const std::string& name = "source") {
        auto* s = world_.CreateGameObject(name)->AddComponent<AudioSource>();
        // The flag is on by default; with it off, a test decides itself when playback starts.
        s->playOnAwake = false;
        return s;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world_.Frame();
    }

    test_support::TempDir dir_{"pellara-audio"};
    engine::World world_;
    engine::MemorySink sink_;
    std::unique_ptr<engine::AssetDatabase> db_;
};

// Plays on the null device CTest selects (ALSOFT_DRIVERS=null), or silently elsewhere.
class DeviceAudioTest : public AudioTest {
protected:
    // A member of the derived class is built after world_ and destroyed before it, so the system
    // has a live world for its whole lifetime.
    AudioSystem audio_{world_};
};

// Silent voices keep time with the simulated clock, so playback time is exact per frame.
class SilentAudioTest : public AudioTest {
protected:
    // Three voices are few enough for a test to fill the pool.
    AudioSystem audio_{world_, Settings(3, true)};
};

} // namespace

TEST_F(DeviceAudioTest, WavFilesLoadWithTheirLength) {
    struct Case {
        int channels, bits, rate, frames;
    };
    // The first three clips last 0.5, 0.5 and 1 second. The last has only 5 frames, about 0.2 ms,
    // to cover a very short sound.
    const Case cases[] = {{1, 16, 8000, 4000}, {2, 16, 44100, 22050}, {1, 8, 11025, 11025}, {2, 8, 22050, 5}};
    for (const Case& c : cases) {
        const std::string name = "clip" + std::to_string(c.channels) + "_" + std::to_string(c.bits) + "_" +
                                 std::to_string(c.rate);
        WriteFile(name + ".wav", MakeWav(c.channels, c.bits, c.rate, c.frames));
        auto clip = db_->Load<AudioClip>(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->bitsPerSample(), c.bits);
        EXPECT_EQ(clip->frequency(), c.rate);
        // samples() counts frames, not values across channels: the stereo clip reports 22050, not
        // 44100.
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.frames) / static_cast<float>(c.rate));
        EXPECT_EQ(clip->name(), name);

        AudioSource* s = Source(name);
        s->PlayOneShot(clip); // every format reaches OpenAL
        // Checked with no frame in between, so even the shortest clip still holds its voice.
        EXPECT_EQ(s->ActiveVoiceCount(), 1) << name;
    }
    EXPECT_FALSE(sink_.Contains("audio:", engine::LogLevel::Error));
    // Whether a device opens elsewhere depends on the machine, so the check applies only when the
    // null driver was requested.
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    if (drivers && std::string(drivers) == "null") {
        EXPECT_TRUE(audio_.hasDevice()); // the null back end opened
    }
}

TEST_F(DeviceAudioTest, BrokenWavLogsItsPathAndLoadsAsNull) {
    std::string extensible = MakeWav(1, 16, 8000, 10);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The headless bytes contain zeros, so their length of 12 is passed explicitly; without it the
    // string would end at the first zero. They form a RIFF header with no chunks after it.
    const Case cases[] = {
        {"text", "this is not audio", "not a RIFF/WAVE file"},
        {"truncated", MakeWav(1, 16, 8000, 100, 100000), "data chunk is truncated"},
        {"deep", MakeWav(1, 24, 8000, 10), "unsupported sample size 24"},
        {"surround", MakeWav(6, 16, 8000, 10), "unsupported channel count 6"},
        {"headless", std::string("RIFF\x04\0\0\0WAVE", 12), "no fmt chunk"},
    };
    for (const Case& c : cases) {
        sink_.Clear();
        WriteFile(std::string(c.name) + ".wav", c.bytes);
        EXPECT_EQ(db_->Load<AudioClip>(c.name), nullptr) << c.name;
        // One broken file produces exactly one log entry, with no second report from the database
        // or the loader. The sink is cleared each round for this count.
        ASSERT_EQ(sink_.Entries().size(), 1u) << c.name;
        const std::string& line = sink_.Entries()[0].line;
        EXPECT_EQ(sink_.Entries()[0].level, engine::LogLevel::Error);
        EXPECT_NE(line.find((dir_ / (std::string(c.name) + ".wav")).string()), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
}

TEST_F(DeviceAudioTest, OneShotsOverlapOnOneSource) {
    auto clip = Clip("long", 2);
    AudioSource* s = Source();
    s->clip = clip;
    s->PlayOneShot(clip);
    s->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(s->ActiveVoiceCount(), 2);
    s->Play(); // the main voice comes on top of the one-shots
    world_.Frame();
    EXPECT_EQ(s->ActiveVoiceCount(), 3);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(audio_.voicesInUse(), 3);
    // Stop ends the one-shots as well as the main voice.
    s->Stop();
    EXPECT_EQ(s->ActiveVoiceCount(), 0);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(DeviceAudioTest, VolumePitchAndMuteReachTheOpenAlSource) {
    auto clip = Clip("tone", 2);
    AudioSource* s = Source();
    // -1 marks the absence of a voice, which sets it apart from a muted voice with gain 0.
    EXPECT_FLOAT_EQ(s->DebugAlGain(), -1); // no voice yet
    s->clip = clip;
    s->volume = 0.5f;
    s->pitch = 1.5f;
    s->Play();
    // Play hands over volume and pitch at once, with no frame needed. Later changes wait for the
    // next one.
    EXPECT_FLOAT_EQ(s->DebugAlGain(), 0.5f);
    EXPECT_FLOAT_EQ(s->DebugAlPitch(), 1.5f);

    s->volume = 0.25f;
    s->pitch = 0.8f;
    world_.Frame(); // changes apply in the frame's audio update
    EXPECT_FLOAT_EQ(s->DebugAlGain(), 0.25f);
    EXPECT_FLOAT_EQ(s->DebugAlPitch(), 0.8f);
    s->mute = true;
    world_.Frame();
    EXPECT_FLOAT_EQ(s->DebugAlGain(), 0);

    AudioSource* shots = Source("shots");
    shots->volume = 0.4f;
    shots->PlayOneShot(clip, 0.5f);
    // The one-shot's own scale multiplies the source volume: 0.4 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(shots->DebugAlGain(), 0.2f);

    audio_.masterVolume = 0.3f;
    world_.Frame();
    // The master volume is applied once at the listener, not multiplied into the gain of each
    // source.
    EXPECT_FLOAT_EQ(audio_.DebugListenerGain(), 0.3f);
}

TEST_F(SilentAudioTest, PauseHoldsTimeAndUnPauseResumes) {
    AudioSource* s = Source();
    s->clip = Clip("song", 3);
    s->Play();
    Frames(30); // half a second of the simulated clock
    // The tolerance of 0.02 s is slightly more than one frame of 1/60 s, so being a frame early or
    // late still passes.
    EXPECT_NEAR(s->time(), 0.5f, 0.02f);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    Frames(30);
    EXPECT_NEAR(s->time(), 0.5f, 0.02f);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    Frames(30);
    // The 30 paused frames add nothing: 0.5 s before the pause plus 0.5 s after it give 1.0 s.
    EXPECT_NEAR(s->time(), 1.0f, 0.02f);
}

TEST_F(SilentAudioTest, PauseAllHoldsEveryVoiceAndNewSoundsWait) {
    auto clip = Clip("song", 3);
    AudioSource* s = Source();
    s->clip = clip;
    s->Play();
    Frames(30);
    audio_.SetPauseAll(true);
    AudioSource* late = Source("late");
    // A sound started during the global pause takes its voice straight away but does not advance
    // until the pause ends.
    late->PlayOneShot(clip);
    Frames(30);
    EXPECT_NEAR(s->time(), 0.5f, 0.02f);
    EXPECT_TRUE(s->isPlaying()); // paused for everyone, still playing for the game
    EXPECT_EQ(late->ActiveVoiceCount(), 1);
    audio_.SetPauseAll(false);
    Frames(30);
    EXPECT_NEAR(s->time(), 1.0f, 0.02f);
    EXPECT_TRUE(late->isPlaying());
}

// A phone in the background plays no sound: every voice holds from the first background frame, and the first
// frame back lets it go where it stopped.
TEST_F(DeviceAudioTest, TheBackgroundHoldsEveryVoiceUntilTheReturn) {
    AudioSource* s = Source();
    s->clip = Clip("song", 3);
    s->Play();
    world_.Frame();
    ASSERT_TRUE(s->DebugAlPlaying());
    world_.SetApplicationPaused(true);
    world_.Frame();
    EXPECT_FALSE(s->DebugAlPlaying());
    EXPECT_TRUE(s->isPlaying()) << "still playing for the game";
    world_.SetApplicationPaused(false);
    world_.Frame();
    EXPECT_TRUE(s->DebugAlPlaying());
}

TEST_F(SilentAudioTest, FinishedVoicesReturnToThePool) {
    auto blip = Clip("blip", 0.1f);
    AudioSource* s = Source();
    s->PlayOneShot(blip);
    s->PlayOneShot(blip);
    EXPECT_EQ(audio_.voicesInUse(), 2);
    // 20 frames last about 0.33 s, well past the 0.1 s clip.
    Frames(20);
    EXPECT_EQ(s->ActiveVoiceCount(), 0);
    EXPECT_EQ(audio_.voicesInUse(), 0);
    EXPECT_FALSE(s->isPlaying());

    AudioSource* dies = Source("dies");
    dies->PlayOneShot(Clip("long", 2));
    // The 2-second clip is far from finished, so the voice comes back because its source was
    // destroyed, not because the sound ended.
    world_.Destroy(dies->gameObject());
    world_.Frame();
    EXPECT_EQ(audio_.voicesInUse(), 0);
}

// A lower priority number means more important. The source at 200 fills all three voices, then the
// one at 10 takes one of them, leaving 2 and 1. The source at 250 ranks below every holder and
// gets none.
TEST_F(SilentAudioTest, FullPoolGivesVoicesToMoreImportantSources) {
    auto clip = Clip("long", 2);
    AudioSource* minor = Source("minor");
    minor->priority = 200;
    for (int i = 0; i < 3; ++i) minor->PlayOneShot(clip);
    ASSERT_EQ(audio_.voiceCapacity(), 3);
    AudioSource* major = Source("major");
    major->priority = 10;
    major->PlayOneShot(clip);
    AudioSource* trivial = Source("trivial");
    trivial->priority = 250;
    trivial->PlayOneShot(clip);
    EXPECT_EQ(major->ActiveVoiceCount(), 1);
    EXPECT_EQ(minor->ActiveVoiceCount(), 2);
    EXPECT_EQ(trivial->ActiveVoiceCount(), 0);
}

TEST_F(SilentAudioTest, RolloffGainFollowsTheModeAndDistance) {
    auto clip = Clip("long", 2);
    auto* ears = world_.CreateGameObject("camera")->AddComponent<engine::AudioListener>();
    // Sources are placed at the same z with x set to the distance, so the distance to the listener
    // is exactly the number in the case.
    ears->transform()->SetPosition({0, 0, 10});
    struct Case {
        RolloffMode mode;
        float blend, minDistance, maxDistance, distance, gain;
    };
    // Logarithmic gain is minDistance / distance, 2 / 8 = 0.25, and stays 1 inside minDistance.
    // Linear falls from 1 at minDistance to 0 at maxDistance: 1 - (6 - 1) / (11 - 1) = 0.5. Custom
    // reads the curve at distance / maxDistance, 5 / 10. spatialBlend mixes this with full gain:
    // at blend 0.5 beyond maxDistance, half of 1 plus half of 0 gives 0.5.
    const Case cases[] = {
        {RolloffMode::Logarithmic, 1, 2, 100, 8, 0.25f}, {RolloffMode::Logarithmic, 1, 2, 100, 1, 1},
        {RolloffMode::Linear, 1, 1, 11, 6, 0.5f},        {RolloffMode::Linear, 1, 1, 11, 20, 0},
        {RolloffMode::Custom, 1, 1, 10, 5, 0.5f},        {RolloffMode::Custom, 1, 1, 10, 30, 0},
        {RolloffMode::Linear, 0, 1, 11, 6, 1},           {RolloffMode::Linear, 0.5f, 1, 11, 12, 0.5f},
    };
    for (const Case& c : cases) {
        AudioSource* s = Source();
        s->clip = clip;
        s->rolloffMode = c.mode;
        s->spatialBlend = c.blend;
        s->minDistance = c.minDistance;
        s->maxDistance = c.maxDistance;
        // A straight line from full gain at the listener to silence at maxDistance. It is set in
        // every round but matters only in Custom mode.
        s->rolloffCurve = {Vec2(0, 1), Vec2(1, 0)};
        s->volume = 0.8f;
        s->transform()->SetPosition({c.distance, 0, 10});
        s->Play();
        world_.Frame();
        EXPECT_NEAR(s->DebugAlGain(), 0.8f * c.gain, 1e-5f)
            << "mode " << static_cast<int>(c.mode) << " blend " << c.blend << " distance " << c.distance;
        // Gives the voice back. The clip lasts 2 seconds and each round only one frame, so eight
        // rounds would otherwise overrun the pool of three.
        s->Stop();
    }
}

TEST_F(SilentAudioTest, EnablingPlaysOnAwakeAndDeactivatingStops) {
    auto clip = Clip("long", 2);
    engine::GameObject* go = world_.CreateGameObject("music");
    // Inactive first, so that the clip is already assigned when enabling the object triggers
    // playOnAwake.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->clip = clip;
    go->SetActive(true); // playOnAwake is on by default
    EXPECT_TRUE(s->isPlaying());
    go->SetActive(false);
    EXPECT_EQ(s->ActiveVoiceCount(), 0);
    // Playing on an inactive object is refused with a warning that names the object, and no voice
    // is taken.
    s->Play();
    EXPECT_EQ(s->ActiveVoiceCount(), 0);
    EXPECT_TRUE(sink_.Contains("cannot play the disabled AudioSource on 'music'", engine::LogLevel::Warning));
}

TEST_F(SilentAudioTest, TimeSetWhileStoppedIsWherePlayStarts) {
    AudioSource* s = Source();
    s->clip = Clip("song", 3);
    // No voice exists yet, so the source itself has to remember the position until Play.
    s->SetTime(1.5f);
    EXPECT_FLOAT_EQ(s->time(), 1.5f);
    s->Play();
    EXPECT_NEAR(s->time(), 1.5f, 0.01f);
    s->SetTime(9); // past the end: clamped to the clip
    EXPECT_LE(s->time(), 3.0f);
}

TEST_F(AudioTest, UnopenableDeviceFallsBackWithOneWarning) {
    // Built on the fixture without an audio system, so this is the only one in the world and every
    // log entry comes from its setup or use.
    AudioSystem audio(world_, Settings(32, false, "no such device"));
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(sink_.Count("cannot open the sound device 'no such device'"), 1u);
    EXPECT_EQ(sink_.Entries().size(), 1u);
    EXPECT_EQ(sink_.Entries()[0].level, engine::LogLevel::Warning);

    AudioSource* s = Source();
    s->PlayOneShot(Clip("blip", 0.1f));
    EXPECT_TRUE(s->isPlaying()); // silent voices play and finish sounds
    Frames(20);
    EXPECT_FALSE(s->isPlaying());
    // Playing through the fallback adds no further warnings; the failed device is reported once,
    // not per sound.
    EXPECT_EQ(sink_.Entries().size(), 1u);
}

// With no system in the world, Play is a harmless no-op: no voice, not playing, and a gain of -1.
TEST_F(AudioTest, SourcesDoNothingWithoutAnAudioSystem) {
    AudioSource* s = Source();
    s->clip = Clip("blip", 0.1f);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->ActiveVoiceCount(), 0);
    EXPECT_FLOAT_EQ(s->DebugAlGain(), -1);
}

TEST_F(AudioTest, SourceFieldsLoadFromTheTypeRegistry) {
    // The types are not registered by the fixture, so the test does it before looking them up by
    // name.
    engine::RegisterAudioTypes(world_.registry());
    const engine::TypeInfo* type = world_.registry().Find("AudioSource");
    ASSERT_TRUE(type);
    for (const char* field : {"clip", "volume", "pitch", "loop", "spatialBlend", "maxDistance", "rolloffMode",
                              "rolloffCurve"})
        EXPECT_TRUE(type->FindField(field)) << field;
    EXPECT_TRUE(type->FindMethod("Play"));
    EXPECT_TRUE(world_.registry().Find("AudioListener"));
}

TEST_F(SilentAudioTest, SilentVoicesFollowPitchAndLoopAsPlaybackWould) {
    AudioSource* looped = Source("looped");
    looped->clip = Clip("second", 1);
    looped->loop = true;
    looped->pitch = 2;
    looped->Play();
    AudioSource* once = Source("once");
    once->clip = Clip("second", 1);
    once->pitch = 2;
    once->Play();
    Frames(15); // a quarter second at double speed (give or take the first frame's delta)
    // 15 frames of 1/60 s at double speed reach 0.5 s, or 0.467 s if the first frame adds no time.
    // The expected 0.483 lies midway, and the tolerance covers both.
    EXPECT_NEAR(looped->time(), 0.483f, 0.03f);
    Frames(24); // 0.65 s: past the clip's end at double speed
    // 39 frames at double speed make 1.3 s, which wraps to 0.3 s in the 1-second clip, or 0.267 s
    // without the first frame.
    EXPECT_NEAR(looped->time(), 0.283f, 0.03f);
    EXPECT_TRUE(looped->isPlaying());
    // Without loop the same clip is over after half a second at double speed, and its voice is
    // released.
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->ActiveVoiceCount(), 0);
    EXPECT_FALSE(audio_.hasDevice());
}
