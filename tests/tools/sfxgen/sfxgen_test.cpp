/*
 * Tests the sound generator from WAV encoding and file writing, through parameter parsing and
 * synthesis, up to the command-line tool. Most synthesis and parser tests feed short JSON texts to
 * ParseParams and render or inspect the result, while the tests of the shipped sounds share one
 * loaded copy of sfx.json. Rendered samples are judged by measured loudness, zero crossings and
 * pitch, not against stored waves, so a sound can be retuned as long as it keeps the tested
 * properties. The measuring helpers assume the common sample rate and check no bounds, so their
 * windows must fit the sound.
 */
#include "tests/support/temp_dir.h"
#include "tools/sfxgen/sfx_params.h"
#include "tools/sfxgen/synth.h"
#include "tools/sfxgen/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;
using namespace sfxgen;

// ZeroCrossingHz and PitchHz use this rate without taking it as an argument, so they hold only for
// samples rendered at it. The test of the named effects asserts that the shipped file uses the
// same rate.
constexpr int kRate = 22050;
const std::string kShipped = PELLARA_SOURCE_DIR "/assets/Sounds/sfx.json";

// Bytes are little-endian. The top byte is cast before the shift because it would otherwise be
// promoted to a signed int, where a value of 0x80 or more does not fit after shifting by 24.
std::uint32_t Read32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Read16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string Tag(const std::vector<std::uint8_t>& b, std::size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file is loaded and parsed once, on the first call. If that failed, each call records a
// failure in the running test and returns an empty Params, so the reference stays valid for the
// whole run either way.
const Params& Shipped() {
    static const LoadResult loaded = LoadParams(kShipped);
    if (!loaded.params) ADD_FAILURE() << loaded.error;
    static const Params empty;
    return loaded.params ? *loaded.params : empty;
}

// The pointer leads into params.effects, so it is good only while that vector lives and is not
// changed. An unknown name gives null.
const Effect* FindEffect(const Params& params, const std::string& name) {
    for (const Effect& e : params.effects) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

// Root mean square over [from, to); the range must not be empty, since its length is the divisor.
// Samples that are all 0.5 or -0.5 give 0.5, while one spike in silence gives little.
double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// A plain wave changes sign twice per period, hence the 2 in the divisor: 880 crossings in 22050
// samples give 440 Hz. Zero counts as positive. For noisy or rich sounds this is only a rough
// figure, good for comparing parts of one sound.
double ZeroCrossingHz(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) crossings += (s[i - 1] < 0.0f) != (s[i] < 0.0f) ? 1 : 0;
    return crossings * kRate / (2.0 * static_cast<double>(to - from));
}

// Fundamental by autocorrelation over 60..1000 Hz of a window starting at `from`.
double PitchHz(const std::vector<float>& s, std::size_t from, std::size_t window) {
    std::size_t bestLag = 0;
    // A normalised r is not below -1 and the bar starts at -1.02, so the first lag is taken and
    // bestLag is not 0 at the final division.
    double best = -1.0;
    // At 22050 Hz the lags run from 22 to 367 samples. The inner loop reads s[i + lag], so the
    // sound must hold at least from + window + 367 samples.
    for (std::size_t lag = kRate / 1000; lag <= kRate / 60; ++lag) {
        double num = 0.0, e0 = 0.0, e1 = 0.0;
        for (std::size_t i = from; i < from + window; ++i) {
            num += static_cast<double>(s[i]) * s[i + lag];
            e0 += static_cast<double>(s[i]) * s[i];
            e1 += static_cast<double>(s[i + lag]) * s[i + lag];
        }
        // Dividing by the energy of both stretches makes r depend on the shape of the wave and not
        // on its loudness, so a fading sound can still score near 1. The small constant keeps a
        // silent window from dividing by zero.
        double r = num / std::sqrt(e0 * e1 + 1e-12);
        // A wave with a period of 100 samples also matches itself at 200. If lag 100 scored 0.99,
        // lag 200 needs more than 1.0098 to replace it, so the answer stays 220.5 Hz and does not
        // drop to 110.25 Hz.
        if (r > best * 1.02) {  // the first of near-equal peaks, so octave doubling does not win
            best = r;
            bestLag = lag;
        }
    }
    return static_cast<double>(kRate) / static_cast<double>(bestLag);
}

// The noise, the random tremolo and the crackle are there for the seed to act on; the determinism
// test relies on a new seed changing the samples.
const char* kBeep = R"({"effects": {"Beep": {"layers": {
    "tone": {"wave": "square", "duration": 0.1, "freq": [[0, 300], [0.1, 600]]},
    "hiss": {"wave": "noise", "duration": 0.1, "gain": 0.3, "tremolo": {"rate": 20, "depth": 0.5, "random": true}},
    "fire": {"wave": "crackle", "duration": 0.1, "density": 80}}}}})";

TEST(Wav, HeaderCarriesFormatAndSizes) {
    std::vector<std::uint8_t> wav = EncodeWav({0, 1, -2}, kRate);
    // A 44-byte header, then three samples of two bytes.
    ASSERT_EQ(wav.size(), 44u + 6u);
    EXPECT_EQ(Tag(wav, 0), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes in all: 50 - 8 = 42.
    EXPECT_EQ(Read32(wav, 4), wav.size() - 8);
    EXPECT_EQ(Tag(wav, 8), "WAVE");
    EXPECT_EQ(Tag(wav, 12), "fmt ");
    EXPECT_EQ(Read32(wav, 16), 16u);
    EXPECT_EQ(Read16(wav, 20), 1u);  // PCM
    EXPECT_EQ(Read16(wav, 22), 1u);  // mono
    EXPECT_EQ(Read32(wav, 24), 22050u);
    // Bytes per second: 22050 samples of 2 bytes. The next two fields are the bytes per sample
    // frame and the bits per sample.
    EXPECT_EQ(Read32(wav, 28), 44100u);
    EXPECT_EQ(Read16(wav, 32), 2u);
    EXPECT_EQ(Read16(wav, 34), 16u);
    EXPECT_EQ(Tag(wav, 36), "data");
    EXPECT_EQ(Read32(wav, 40), 6u);
    // The samples start at byte 44 with the 0, so the 1 lies at 46 and the -2 at 48.
    EXPECT_EQ(Read16(wav, 46), 1u);
    EXPECT_EQ(Read16(wav, 48), 0xFFFEu);  // -2, little-endian two's complement
}

TEST(Wav, Pcm16RoundsAndClamps) {
    // The scale is 32767 on both sides: 0.5 becomes 16383.5 and rounds away from zero to 16384.
    // Input beyond 1 or -1 is clamped first, so -3.0 ends at -32767 and not at -32768.
    EXPECT_EQ(ToPcm16({0.0f, 0.5f, -0.5f, 1.0f, 1.5f, -3.0f}),
              (std::vector<std::int16_t>{0, 16384, -16384, 32767, 32767, -32767}));
}

TEST(Wav, AtomicWriteReplacesLeavesNoTempAndSkipsSameBytes) {
    const test_support::TempDir dir("pellara-sfxgen");
    std::string path = (dir / "a.wav").string();
    std::string error;
    EXPECT_EQ(WriteFileAtomic(path, {1, 2, 3}, error), WriteOutcome::Written);
    EXPECT_EQ(WriteFileAtomic(path, {1, 2, 3}, error), WriteOutcome::Unchanged);
    EXPECT_EQ(WriteFileAtomic(path, {4, 5}, error), WriteOutcome::Written);
    EXPECT_EQ(ReadFile(path), (std::vector<std::uint8_t>{4, 5}));
    // The folder may hold a.wav and nothing else; a temp file left by one of the writes would make
    // the count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // The parent folder does not exist, and the write must fail with the path in the message
    // instead of creating it.
    EXPECT_EQ(WriteFileAtomic((dir / "missing" / "b.wav").string(), {1}, error), WriteOutcome::Failed);
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
}

TEST(Synth, EffectIsDeterministicAndSeeded) {
    LoadResult loaded = ParseParams(kBeep, "beep.json");
    ASSERT_TRUE(loaded.params) << loaded.error;
    Effect beep = loaded.params->effects.at(0);
    std::vector<float> first = RenderEffect(beep, kRate);
    EXPECT_EQ(EncodeWav(ToPcm16(first), kRate), EncodeWav(ToPcm16(RenderEffect(beep, kRate)), kRate));
    // Nothing but the seed changes, so a difference in the samples can come from nowhere else.
    beep.seed += 1;
    EXPECT_NE(first, RenderEffect(beep, kRate));
}

TEST(Synth, MusicTailPastTheEndWrapsToTheStart) {
    // At tempo 120 a beat lasts 0.5 s and a step 0.125 s, so the eight steps make a loop of
    // exactly 1 s. The only note sits on the last step, from 0.875 s to the end, and its 0.2 s
    // release has to ring on past the seam.
    LoadResult loaded = ParseParams(R"({"musics": {"Loop": {"tempo": 120, "stepsPerBeat": 4,
        "instruments": {"pad": {"wave": "sine", "freq": 440, "env": {"attack": 0.001, "release": 0.2}}},
        "patterns": {"end": ". . . . . . . A4"},
        "tracks": {"pad": {"instrument": "pad", "play": ["end"]}}}}})",
                                    "loop.json");
    ASSERT_TRUE(loaded.params) << loaded.error;
    std::vector<float> loop = RenderMusic(loaded.params->musics.at(0), kRate);
    ASSERT_EQ(loop.size(), static_cast<std::size_t>(kRate));  // 8 steps of 1/8 s
    EXPECT_GT(Rms(loop, 0, kRate / 20), 0.05);                  // the release rings on at the start
    // The window runs from 0.25 s to 0.5 s, after the wrapped 0.2 s release has ended and well
    // before the note.
    EXPECT_LT(Rms(loop, kRate / 4, kRate / 2), 1e-4);           // and then the loop is quiet until the note
}

TEST(Params, BaseIsOverriddenFieldByField) {
    LoadResult loaded = ParseParams(R"({"templates": {"blip": {"peak": 0.5, "layers": {
        "tone": {"wave": "sine", "freq": 440, "duration": 0.2}}}},
        "effects": {"High": {"base": "blip", "layers": {"tone": {"freq": 880}}}}})",
                                    "base.json");
    ASSERT_TRUE(loaded.params) << loaded.error;
    const Effect& high = loaded.params->effects.at(0);
    EXPECT_DOUBLE_EQ(high.peak, 0.5);
    // The effect's "tone" merges with the template's layer of the same name; an appended layer
    // would make this 2. Peak and duration come from the template, the frequency from the effect.
    ASSERT_EQ(high.layers.size(), 1u);
    EXPECT_DOUBLE_EQ(high.layers[0].freq.At(0.0), 880.0);
    EXPECT_DOUBLE_EQ(high.layers[0].duration, 0.2);
}

TEST(Params, BrokenFileNamesTheFileAndTheField) {
    struct Case {
        const char* text;
        // The start of the expected error: the file name, then the JSON pointer to the field.
        // Entries that end in a colon leave the wording after it open.
        const char* pointer;
    };
    // Pointer indices count from 0, so /freq/1/1 is the value -5 of the second point, whereas
    // "step 2" in a pattern counts from 1. In the track case the longer track sets the loop at 3
    // steps, which the other track's 2 steps cannot fill evenly.
    const Case cases[] = {
        {R"({"effects": {"Beep": {"layers": {"tone": {"wave": "sine", "frq": 440}}}}})",
         "bad.json: /effects/Beep/layers/tone/frq: unknown field"},
        {R"({"effects": {"Beep": {"layers": {"tone": {"wave": "sine", "freq": 440, "duration": "long"}}}}})",
         "bad.json: /effects/Beep/layers/tone/duration: expected a number"},
        {R"({"effects": {"Beep": {"layers": {"tone": {"wave": "sine", "freq": [[0, 440], [0.1, -5]]}}}}})",
         "bad.json: /effects/Beep/layers/tone/freq/1/1:"},
        {R"({"effects": {"Beep": {"layers": {"tone": {"wave": "flute", "freq": 440}}}}})",
         "bad.json: /effects/Beep/layers/tone/wave: unknown wave 'flute'"},
        {R"({"effects": {"Beep": {"layers": {"tone": {"wave": "saw", "freq": 100, "formants": {"from": "y"}}}}}})",
         "bad.json: /effects/Beep/layers/tone/formants/from: unknown vowel 'y'"},
        {R"({"effects": {"Beep": {"layers": {"tone": {"wave": "sine"}}}}})",
         "bad.json: /effects/Beep/layers/tone/freq: missing field"},
        {R"({"effects": {"Beep": {"base": "nothing", "layers": {}}}})", "bad.json: /effects/Beep/base:"},
        {R"({"effects": {"Beep": {"layers": {"tone": {"wave": "noise", "filters": [{"type": "lowpass"}]}}}}})",
         "bad.json: /effects/Beep/layers/tone/filters/0/cutoff: missing field"},
        {R"({"musics": {"M": {"instruments": {"i": {"wave": "sine", "freq": 440}}, "patterns": {"p": "C4 H4"},
            "tracks": {"t": {"instrument": "i", "play": ["p"]}}}}})",
         "bad.json: /musics/M/patterns/p: step 2: 'H4'"},
        {R"({"musics": {"M": {"instruments": {"i": {"wave": "sine", "freq": 440}}, "patterns": {"a": "C4 .", "b": "C4 . ."},
            "tracks": {"t": {"instrument": "i", "play": ["a"]}, "u": {"instrument": "i", "play": ["b"]}}}}})",
         "bad.json: /musics/M/tracks/t/play: the track's 2 steps do not divide the loop of 3 steps"},
        {R"({"effects": {"Beep": )", "bad.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        LoadResult loaded = ParseParams(c.text, "bad.json");
        EXPECT_FALSE(loaded.params) << c.text;
        // rfind with position 0 can match only at the very start, so this is a prefix test; a
        // message that has the text further on fails.
        EXPECT_EQ(loaded.error.rfind(c.pointer, 0), 0u) << "got: " << loaded.error;
    }
}

TEST(Params, NoteNames) {
    // MIDI numbers, 12 to an octave from C4 = 60: F#5 is 60 + 12 + 6 = 78, and Bb3 is 60 - 12 + 10
    // = 58.
    EXPECT_EQ(ParseNoteName("C4"), 60);
    EXPECT_EQ(ParseNoteName("A4"), 69);
    EXPECT_EQ(ParseNoteName("F#5"), 78);
    EXPECT_EQ(ParseNoteName("Bb3"), 58);
    // Rejected here are letters outside A to G, a missing octave, a lower-case letter and an
    // octave of two digits.
    for (const char* bad : {"H4", "C", "c4", "C#", "C10", "x"}) EXPECT_FALSE(ParseNoteName(bad)) << bad;
}

TEST(Tool, BrokenFileExitsWithOneAndWritesNothing) {
    const test_support::TempDir dir("pellara-sfxgen");
    // The output folder has to exist beforehand, because is_empty throws on a path that is not
    // there.
    fs::create_directories(dir / "out");
    // The first effect is fine; the second is broken, so not even the first may be written.
    std::ofstream(dir / "sfx.json") << R"({"effects": {"A": {"layers": {"t": {"wave": "sine", "freq": 440}}},
                                           "B": {"layers": {"t": {"wave": "sine", "freq": "high"}}}}})";
    // The shell sends stderr to a file beside the output folder, not inside it, where it would
    // spoil the emptiness check.
    std::string command = std::string(PELLARA_SFXGEN_EXE) + " " + (dir / "sfx.json").string() + " " +
                          (dir / "out").string() + " 2> " + (dir / "err.txt").string();
    int status = std::system(command.c_str());
    // On POSIX std::system returns a wait status, not the exit code, and WEXITSTATUS means
    // something only if the process exited normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(fs::is_empty(dir / "out"));
    std::ifstream errFile(dir / "err.txt");
    std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("sfx.json: /effects/B/layers/t/freq"), std::string::npos) << err;
}

TEST(Shipped, EveryNamedEffectIsThereAndAudible) {
    std::vector<std::string> names = {"Win", "Jump", "CrateBreak", "Coins", "Cash1", "Punch1", "Punch2", "Punch3",
                                      "Lose", "FireExplode", "Launch", "CreakStrangle", "CrabClaw", "Firehand",
                                      "BlackHole", "ChargeIce", "IceWind", "Fireball", "MagicWitch", "Woosh",
                                      "SnapTheFinger", "ShootingBalls", "FirePunch", "VolcanoExplosion",
                                      "HandRelease", "SelectCapsule", "SelectChoose", "SelectResetHand", "SelectSkin"};
    for (int i = 1; i <= 10; ++i) {
        names.push_back("DeathMan" + std::to_string(i));
        names.push_back("DeathWoman" + std::to_string(i));
    }
    const Params& params = Shipped();
    ASSERT_EQ(params.sampleRate, kRate);
    for (const std::string& name : names) {
        const Effect* effect = FindEffect(params, name);
        // Stops the test at a missing effect, since the pointer is dereferenced next.
        ASSERT_NE(effect, nullptr) << name;
        std::vector<float> s = RenderEffect(*effect, params.sampleRate);
        double seconds = static_cast<double>(s.size()) / params.sampleRate;
        EXPECT_GE(seconds, 0.05) << name;
        EXPECT_LE(seconds, 3.0) << name;
        float peak = 0.0f;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.5f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        // The peak alone would accept a single click in silence; the mean level asks for sound
        // over the whole length.
        EXPECT_GT(Rms(s, 0, s.size()), 0.03) << name;
    }
}

TEST(Shipped, MusicIsALongSeamlessLoop) {
    const Params& params = Shipped();
    ASSERT_EQ(params.musics.size(), 1u);
    EXPECT_EQ(params.musics[0].name, "Music");
    std::vector<float> s = RenderMusic(params.musics[0], params.sampleRate);
    double seconds = static_cast<double>(s.size()) / params.sampleRate;
    EXPECT_GE(seconds, 20.0);
    EXPECT_LE(seconds, 30.0);
    // Across the seam the wave moves no more than it usually does from one sample to the next.
    std::vector<float> steps;
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    // Puts the 99th percentile of the steps at its index without sorting the rest: 20 s of samples
    // give 440999 steps, and index 436589 is read.
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100), steps.end());
    // When the loop repeats, the last sample is followed by the first, so this difference is the
    // step heard at the seam.
    EXPECT_LE(std::abs(s.front() - s.back()), steps[steps.size() * 99 / 100]);
    EXPECT_GT(Rms(s, 0, s.size()), 0.05);
}

TEST(Shipped, PitchesMoveTheWayTheNamesSay) {
    const Params& params = Shipped();
    std::vector<float> jump = RenderEffect(*FindEffect(params, "Jump"), kRate);
    // The third quarter is set against the first, and a ratio is enough to show the rise, so the
    // crossing count need not be the exact pitch.
    EXPECT_GT(ZeroCrossingHz(jump, jump.size() / 2, jump.size() * 3 / 4), 1.5 * ZeroCrossingHz(jump, 0, jump.size() / 4));

    std::vector<float> lose = RenderEffect(*FindEffect(params, "Lose"), kRate);
    // The first window starts at 0.05 s, the second at three quarters of the sound. The second
    // reads up to 2048 + 367 samples, so the last quarter must be at least 2415 samples long.
    EXPECT_GT(PitchHz(lose, kRate / 20, 2048), 1.1 * PitchHz(lose, lose.size() * 3 / 4, 2048));

    // Every woman's cry starts higher than every man's (the median of five frames outvotes an octave slip).
    auto startPitch = [&](const std::string& name) {
        std::vector<float> s = RenderEffect(*FindEffect(params, name), kRate);
        std::vector<double> frames;
        // The frames start at 0.05, 0.10, 0.15, 0.20 and 0.25 s. The last one reads up to sample
        // 5512 + 1024 + 367 = 6903, so a cry must last about 0.32 s or more.
        for (int f = 1; f <= 5; ++f) frames.push_back(PitchHz(s, static_cast<std::size_t>(f) * kRate / 20, 1024));
        std::sort(frames.begin(), frames.end());
        return frames[2];
    };
    // Both start at the far end of their range, so the first cry replaces them.
    double highestMan = 0.0, lowestWoman = 1e9;
    for (int i = 1; i <= 10; ++i) {
        highestMan = std::max(highestMan, startPitch("DeathMan" + std::to_string(i)));
        lowestWoman = std::min(lowestWoman, startPitch("DeathWoman" + std::to_string(i)));
    }
    EXPECT_LT(highestMan, 200.0);
    EXPECT_GT(lowestWoman, highestMan);
}

}  // namespace
