#pragma once
// The sound parameter file's data model and its loader. Every effect is a set of named layers (voices); the
// per-sound knowledge lives in the file, this header only names the building blocks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sfxgen {

enum class Wave { Sine, Square, Saw, Triangle, Noise, Crackle };
enum class FilterType { Lowpass, Highpass, Bandpass, Lowpass1, Highpass1 };

// A value over time: breakpoints (seconds from the voice's start, value), held flat outside them. Between two
// positive points it moves exponentially (even steps in pitch), otherwise linearly.
struct Curve {
    std::vector<std::pair<double, double>> points;
    double At(double seconds) const;
};

// A periodic or random wobble. rate in Hz; depth in semitones (vibrato) or in [0, 1] of the level (tremolo).
struct Modulation {
    double rate = 0.0;
    double depth = 0.0;
    bool random = false;  // smoothed random steps at `rate` instead of a sine
};

// Seconds for the stages; sustain in [0, 1]; shape is the power of the decay and release curves (1 = linear).
// The attack and decay always play out; a voice's duration only lengthens the sustain before the release.
struct Envelope {
    double attack = 0.005;
    double decay = 0.05;
    double sustain = 1.0;
    double release = 0.05;
    double shape = 2.0;
};

struct Filter {
    FilterType type = FilterType::Lowpass;
    Curve cutoff;      // Hz
    double q = 0.707;  // biquads only
};

// One resonance of a vocal tract: centre and bandwidth in Hz, linear gain.
struct Formant {
    double freq = 0.0;
    double bandwidth = 0.0;
    double gain = 0.0;
};

// A parallel bank of band-pass resonators that morphs from one vowel to another over the voice's duration.
struct FormantBank {
    std::vector<Formant> from;
    std::vector<Formant> to;  // same size as `from`
    double shift = 1.0;       // scales every centre frequency (a smaller or larger vocal tract)
};

// Plays the voice `count` times, `interval` seconds apart; each repeat k is transposed by semitones[k % size]
// plus k * pitchStep semitones, scaled by gainStep^k and moved by up to +-jitter seconds.
struct Repeat {
    int count = 1;
    double interval = 0.0;
    std::vector<double> semitones;
    double pitchStep = 0.0;
    double gainStep = 1.0;
    double jitter = 0.0;
};

struct Layer {
    std::string name;
    Wave wave = Wave::Sine;
    double start = 0.0;     // seconds after the effect's start
    double duration = 0.1;  // seconds the envelope is held, at least attack + decay (the release follows)
    double gain = 1.0;
    Curve freq;             // Hz; for noise the sample-and-hold rate (0 = white)
    double duty = 0.5;      // square waves, (0, 1)
    double density = 200.0; // crackle pops per second
    Modulation vibrato;
    Modulation tremolo;
    Envelope env;
    std::vector<Filter> filters;
    std::optional<FormantBank> formants;
    double drive = 0.0;     // tanh saturation, 0 = clean
    Repeat repeat;
};

// A feedback delay: delay in seconds, feedback and mix in [0, 1).
struct Echo {
    double delay = 0.0;
    double feedback = 0.0;
    double mix = 0.0;
};

struct Effect {
    std::string name;
    std::uint64_t seed = 0;
    double peak = 0.9;  // the loudest sample after normalising, (0, 1]
    std::vector<Layer> layers;
    std::vector<Filter> filters;  // on the whole mix
    Echo echo;
};

// One step of a track: a rest, a held step of the previous note, a note (MIDI number) or a hit at the
// instrument's own pitch.
struct Step {
    enum class Kind { Rest, Tie, Note, Hit };
    Kind kind = Kind::Rest;
    int midi = 0;
};

struct Track {
    std::string name;
    Layer instrument;     // a note transposes the instrument from its pitch at time 0
    double gain = 1.0;
    double legato = 0.85; // fraction of a note's steps that its envelope is held
    std::vector<Step> steps;
};

// A loop that wraps around: every sound that rings past the end carries on from the start.
struct Music {
    std::string name;
    std::uint64_t seed = 0;
    double peak = 0.8;
    double tempo = 120.0;  // beats per minute
    int stepsPerBeat = 4;
    int loopSteps = 0;     // every track's length divides it
    std::vector<Track> tracks;
    Echo echo;
};

struct Params {
    int sampleRate = 22050;
    std::vector<Effect> effects;  // written to Effects/<name>.wav
    std::vector<Music> musics;    // written to Musics/<name>.wav
};

// On failure `params` is empty and `error` reads "<file>: <JSON pointer>: <what is wrong>".
struct LoadResult {
    std::optional<Params> params;
    std::string error;
};

LoadResult LoadParams(const std::string& path);
// Parses parameter text; `sourceName` names it in errors.
LoadResult ParseParams(std::string_view text, const std::string& sourceName);

// A stable 64-bit hash of a name (FNV-1a); the default seed of an effect and the seed offset of a layer.
std::uint64_t NameSeed(std::string_view name);

// MIDI note number of a name such as "C4" (60), "F#5" or "Bb3"; nullopt when it is not one.
std::optional<int> ParseNoteName(std::string_view name);

}  // namespace sfxgen
