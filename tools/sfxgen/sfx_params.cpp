/*
 * Turns JSON text into a Params value, refusing input whose fields have the wrong type, range or
 * cross reference. LoadParams reads the file and passes its text to ParseParams, which parses the
 * JSON and calls ParseRoot; from there a parse function for each kind of object descends the tree.
 * These functions carry the JSON pointer of the value they read and throw it in a ParseError,
 * which ParseParams turns into the result's error text. The sample rate and the vowels go into a
 * Context before any effect or music is parsed, because limits and formants depend on them.
 */
#include "tools/sfxgen/sfx_params.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <cmath>
#include <initializer_list>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace sfxgen {
namespace {

using nlohmann::json;

// Thrown by value and not derived from std::exception, so a handler has to name this type. An
// empty pointer means the document's top level.
struct ParseError {
    std::string pointer;
    std::string message;
};

// Applies the JSON Pointer escapes, so a key containing '/' cannot be mistaken for two levels:
// "a/b~c" becomes "a~1b~0c". Each input character is handled once, which keeps the '~' of an
// escape from being escaped again.
std::string Escape(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out += c;
        }
    }
    return out;
}

std::string Join(const std::string& pointer, const std::string& key) { return pointer + "/" + Escape(key); }

std::string Describe(double lo, double hi) {
    std::ostringstream s;
    s << "expected a number in [" << lo << ", " << hi << "]";
    return s.str();
}

// Accepts integers as well as fractions, with both bounds inclusive. NaN is neither below `lo` nor
// above `hi`, so the isfinite test is what would refuse it.
double ReadNumber(const json& value, const std::string& pointer, double lo, double hi) {
    if (!value.is_number()) throw ParseError{pointer, Describe(lo, hi)};
    double v = value.get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) throw ParseError{pointer, Describe(lo, hi)};
    return v;
}

// Reads the fields of one JSON object. Any field outside `fields` is refused up front, so a misspelt field is
// reported as such instead of silently falling back to its default or reading as a missing one.
class ObjectReader {
public:
    // `fields` must list every key the calling parser will ask for, optional ones included: it
    // serves both as the filter here and as the list Find asserts against. The reader keeps a
    // reference to `object`, so the JSON value must outlive it.
    ObjectReader(const json& object, std::string pointer, std::initializer_list<const char*> fields)
        : object_(object), pointer_(std::move(pointer)), known_(fields.begin(), fields.end()) {
        if (!object_.is_object()) throw ParseError{pointer_, "expected an object"};
        for (auto it = object_.begin(); it != object_.end(); ++it) {
            if (known_.count(it.key()) != 0) continue;
            std::string expected;
            for (const std::string& k : known_) expected += (expected.empty() ? "" : ", ") + k;
            throw ParseError{Field(it.key()), "unknown field (expected one of: " + expected + ")"};
        }
    }

    const std::string& Pointer() const { return pointer_; }
    std::string Field(const std::string& key) const { return Join(pointer_, key); }

    // Returns a pointer into the document, or nullptr when the key is absent. A key present with
    // the value null is still found, so the typed readers refuse it instead of using the fallback.
    const json* Find(const std::string& key) const {
        // Catches a key that the parser reads but did not declare to the constructor; in builds
        // with NDEBUG the check vanishes.
        assert(known_.count(key) != 0);
        auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    const json& Required(const std::string& key) {
        const json* v = Find(key);
        if (v == nullptr) throw ParseError{Field(key), "missing field"};
        return *v;
    }

    // The fallback is returned as it is, without a check against `lo` and `hi`; only a value from
    // the document is held to the range.
    double Number(const std::string& key, double fallback, double lo, double hi) {
        const json* v = Find(key);
        return v == nullptr ? fallback : ReadNumber(*v, Field(key), lo, hi);
    }

    int Integer(const std::string& key, int fallback, int lo, int hi) {
        const json* v = Find(key);
        if (v == nullptr) return fallback;
        // A number written as 4.0 is stored as floating point and refused here. The range is
        // tested as long long before narrowing, so 5000000000 is reported as out of range instead
        // of wrapping in an int.
        if (!v->is_number_integer() || v->get<long long>() < lo || v->get<long long>() > hi) {
            throw ParseError{Field(key), "expected a whole number in [" + std::to_string(lo) + ", " +
                                             std::to_string(hi) + "]"};
        }
        return static_cast<int>(v->get<long long>());
    }

    bool Boolean(const std::string& key, bool fallback) {
        const json* v = Find(key);
        if (v == nullptr) return fallback;
        if (!v->is_boolean()) throw ParseError{Field(key), "expected true or false"};
        return v->get<bool>();
    }

    std::string String(const std::string& key) {
        const json& v = Required(key);
        if (!v.is_string()) throw ParseError{Field(key), "expected a string"};
        return v.get<std::string>();
    }

private:
    // Not a copy: pointers handed out by Find stay valid as long as the document does, even after
    // the reader is gone.
    const json& object_;
    std::string pointer_;
    std::set<std::string> known_;
};

using VowelTable = std::map<std::string, std::vector<Formant>>;

// Document-wide values that nested parsers need: the rate bounds frequencies, and the vowels are
// looked up by name.
struct Context {
    int sampleRate = 22050;
    VowelTable vowels;
};

// A plain number becomes one point at time 0, which Curve::At holds for all times, so constants
// and curves need no separate handling later. A list must have at least one point, so the result
// is never empty.
Curve ParseCurve(const json& value, const std::string& pointer, double lo, double hi) {
    Curve curve;
    if (value.is_number()) {
        curve.points.emplace_back(0.0, ReadNumber(value, pointer, lo, hi));
        return curve;
    }
    if (!value.is_array() || value.empty()) {
        throw ParseError{pointer, "expected a number or a list of [seconds, value] points"};
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::string p = pointer + "/" + std::to_string(i);
        const json& point = value[i];
        if (!point.is_array() || point.size() != 2) throw ParseError{p, "expected a [seconds, value] pair"};
        double t = ReadNumber(point[0], p + "/0", 0.0, 600.0);
        // Equal times are allowed and make a jump: with [0, 100], [1, 200], [1, 50] the curve
        // climbs towards 200 and is 50 from second 1 on.
        if (!curve.points.empty() && t < curve.points.back().first) {
            throw ParseError{p + "/0", "points must be in time order"};
        }
        curve.points.emplace_back(t, ReadNumber(point[1], p + "/1", lo, hi));
    }
    return curve;
}

// The caller sets the depth limit, because the same fields serve vibrato (up to 24) and tremolo
// (up to 1).
Modulation ParseModulation(const json& value, const std::string& pointer, double maxDepth) {
    ObjectReader r(value, pointer, {"rate", "depth", "random"});
    Modulation m;
    m.rate = r.Number("rate", 0.0, 0.0, 200.0);
    m.depth = r.Number("depth", 0.0, 0.0, maxDepth);
    m.random = r.Boolean("random", false);
    return m;
}

// The fallbacks come from a default-constructed Envelope, so an object that gives only "attack"
// keeps the struct's other defaults.
Envelope ParseEnvelope(const json& value, const std::string& pointer) {
    ObjectReader r(value, pointer, {"attack", "decay", "sustain", "release", "shape"});
    Envelope e;
    e.attack = r.Number("attack", e.attack, 0.0, 30.0);
    e.decay = r.Number("decay", e.decay, 0.0, 30.0);
    e.sustain = r.Number("sustain", e.sustain, 0.0, 1.0);
    e.release = r.Number("release", e.release, 0.0, 30.0);
    e.shape = r.Number("shape", e.shape, 0.25, 8.0);
    return e;
}

// The filters keep the order of the JSON list.
std::vector<Filter> ParseFilters(const json& value, const std::string& pointer, const Context& ctx) {
    static const std::map<std::string, FilterType> kTypes = {
        {"lowpass", FilterType::Lowpass},   {"highpass", FilterType::Highpass},
        {"bandpass", FilterType::Bandpass}, {"lowpass1", FilterType::Lowpass1},
        {"highpass1", FilterType::Highpass1}};
    if (!value.is_array()) throw ParseError{pointer, "expected a list of filters"};
    std::vector<Filter> filters;
    for (std::size_t i = 0; i < value.size(); ++i) {
        ObjectReader r(value[i], pointer + "/" + std::to_string(i), {"type", "cutoff", "q"});
        Filter f;
        std::string type = r.String("type");
        auto it = kTypes.find(type);
        if (it == kTypes.end()) {
            throw ParseError{r.Field("type"), "unknown filter '" + type +
                                                  "' (lowpass, highpass, bandpass, lowpass1, highpass1)"};
        }
        f.type = it->second;
        // The upper limit is half the sample rate, the highest frequency that rate can represent:
        // 11025 at 22050. Lowering "sampleRate" can therefore make a cutoff invalid that was
        // accepted before.
        f.cutoff = ParseCurve(r.Required("cutoff"), r.Field("cutoff"), 10.0, ctx.sampleRate / 2.0);
        f.q = r.Number("q", f.q, 0.1, 40.0);
        filters.push_back(std::move(f));
    }
    return filters;
}

// The reference points into ctx.vowels, so it is valid only while the Context lives; ParseFormants
// copies the list at once.
const std::vector<Formant>& FindVowel(ObjectReader& r, const std::string& key, const Context& ctx) {
    std::string name = r.String(key);
    auto it = ctx.vowels.find(name);
    if (it == ctx.vowels.end()) throw ParseError{r.Field(key), "unknown vowel '" + name + "'"};
    return it->second;
}

FormantBank ParseFormants(const json& value, const std::string& pointer, const Context& ctx) {
    ObjectReader r(value, pointer, {"from", "to", "shift"});
    FormantBank bank;
    bank.from = FindVowel(r, "from", ctx);
    // Without "to" the bank ends on the vowel it starts from, so the size check below passes
    // without a special case.
    bank.to = r.Find("to") != nullptr ? FindVowel(r, "to", ctx) : bank.from;
    if (bank.to.size() != bank.from.size()) {
        throw ParseError{r.Field("to"), "vowels to morph between need the same number of formants"};
    }
    bank.shift = r.Number("shift", 1.0, 0.25, 4.0);
    return bank;
}

Repeat ParseRepeat(const json& value, const std::string& pointer) {
    ObjectReader r(value, pointer, {"count", "interval", "semitones", "pitchStep", "gainStep", "jitter"});
    Repeat rep;
    rep.count = r.Integer("count", 1, 1, 256);
    rep.interval = r.Number("interval", 0.0, 0.0, 30.0);
    // A missing "semitones" leaves the list empty, while an empty list in the document is refused,
    // so a non-empty list always comes from the author of the JSON.
    if (const json* s = r.Find("semitones")) {
        if (!s->is_array() || s->empty()) throw ParseError{r.Field("semitones"), "expected a list of numbers"};
        for (std::size_t i = 0; i < s->size(); ++i) {
            rep.semitones.push_back(
                ReadNumber((*s)[i], r.Field("semitones") + "/" + std::to_string(i), -96.0, 96.0));
        }
    }
    rep.pitchStep = r.Number("pitchStep", 0.0, -24.0, 24.0);
    rep.gainStep = r.Number("gainStep", 1.0, 0.0, 4.0);
    rep.jitter = r.Number("jitter", 0.0, 0.0, 5.0);
    return rep;
}

Layer ParseLayer(const json& value, const std::string& pointer, const std::string& name, const Context& ctx) {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},         {"square", Wave::Square},
                                                      {"saw", Wave::Saw},           {"triangle", Wave::Triangle},
                                                      {"noise", Wave::Noise},       {"crackle", Wave::Crackle}};
    ObjectReader r(value, pointer,
                   {"wave", "start", "duration", "gain", "freq", "duty", "density", "vibrato", "tremolo", "env",
                    "filters", "formants", "drive", "repeat"});
    Layer l;
    l.name = name;
    // The wave has to be known before "freq" is read, since it decides whether that field may be
    // missing.
    std::string wave = r.String("wave");
    auto it = kWaves.find(wave);
    if (it == kWaves.end()) {
        throw ParseError{r.Field("wave"), "unknown wave '" + wave + "' (sine, square, saw, triangle, noise, crackle)"};
    }
    l.wave = it->second;
    l.start = r.Number("start", 0.0, 0.0, 60.0);
    l.duration = r.Number("duration", l.duration, 0.001, 60.0);
    l.gain = r.Number("gain", 1.0, 0.0, 16.0);
    const double nyquist = ctx.sampleRate / 2.0;
    if (const json* f = r.Find("freq")) {
        l.freq = ParseCurve(*f, r.Field("freq"), 0.0, nyquist);
    } else if (l.wave == Wave::Noise || l.wave == Wave::Crackle) {
        // Noise and crackle may omit the pitch. They get a constant 0 so that the curve still has
        // a point, like every other layer's.
        l.freq.points.emplace_back(0.0, 0.0);
    } else {
        throw ParseError{r.Field("freq"), "missing field (every tone needs a pitch)"};
    }
    l.duty = r.Number("duty", 0.5, 0.01, 0.99);
    l.density = r.Number("density", l.density, 0.1, nyquist);
    // These blocks are optional; an absent one leaves the Layer's own default in place.
    if (const json* v = r.Find("vibrato")) l.vibrato = ParseModulation(*v, r.Field("vibrato"), 24.0);
    if (const json* v = r.Find("tremolo")) l.tremolo = ParseModulation(*v, r.Field("tremolo"), 1.0);
    if (const json* v = r.Find("env")) l.env = ParseEnvelope(*v, r.Field("env"));
    if (const json* v = r.Find("filters")) l.filters = ParseFilters(*v, r.Field("filters"), ctx);
    if (const json* v = r.Find("formants")) l.formants = ParseFormants(*v, r.Field("formants"), ctx);
    l.drive = r.Number("drive", 0.0, 0.0, 50.0);
    if (const json* v = r.Find("repeat")) l.repeat = ParseRepeat(*v, r.Field("repeat"));
    return l;
}

std::vector<Layer> ParseLayers(const json& value, const std::string& pointer, const Context& ctx) {
    if (!value.is_object() || value.empty()) throw ParseError{pointer, "expected an object of named layers"};
    std::vector<Layer> layers;
    // nlohmann::json keeps object keys sorted, so layers come out in alphabetical order of their
    // names, not in the order of the file. Renaming a layer can move it in the list.
    for (auto it = value.begin(); it != value.end(); ++it) {
        layers.push_back(ParseLayer(it.value(), Join(pointer, it.key()), it.key(), ctx));
    }
    return layers;
}

Echo ParseEcho(const json& value, const std::string& pointer) {
    ObjectReader r(value, pointer, {"delay", "feedback", "mix"});
    Echo e;
    // A missing delay gives 0.0, although a delay stated in the document must be at least 0.001.
    e.delay = r.Number("delay", 0.0, 0.001, 5.0);
    e.feedback = r.Number("feedback", 0.0, 0.0, 0.95);
    e.mix = r.Number("mix", 0.0, 0.0, 1.0);
    return e;
}

// Without "seed" the name decides, so the same name gives the same seed on every run, and renaming
// such a sound changes it. An effect whose base states a seed inherits that one through
// ResolveBase.
std::uint64_t ReadSeed(ObjectReader& r, const std::string& name) {
    const json* v = r.Find("seed");
    if (v == nullptr) return NameSeed(name);
    // Non-negative whole numbers are stored as unsigned when parsed, so this refuses -1 as well as
    // 1.0.
    if (!v->is_number_unsigned()) throw ParseError{r.Field("seed"), "expected a whole number >= 0"};
    return v->get<std::uint64_t>();
}

// An effect with "base" starts from that template or effect and overrides its fields (a JSON merge patch), so
// variations state only what differs.
json ResolveBase(const json& root, const std::string& pointer, const json& entry, std::vector<std::string>& chain) {
    if (!entry.is_object()) throw ParseError{pointer, "expected an object"};
    auto base = entry.find("base");
    // Ends the recursion. An entry without a base comes back unchanged, including any null fields,
    // which the field readers then refuse.
    if (base == entry.end()) return entry;
    if (!base->is_string()) throw ParseError{pointer + "/base", "expected the name of a template or an effect"};
    std::string name = base->get<std::string>();
    // The chain starts with the effect's own name and gains one name per level. If a is based on b
    // and b on a, the second step finds "a" already there and stops what would be endless
    // recursion. Names are compared without their section, so an effect cannot use a template of
    // its own name either.
    for (const std::string& seen : chain) {
        if (seen == name) throw ParseError{pointer + "/base", "'" + name + "' is its own base"};
    }
    chain.push_back(name);
    std::string basePointer;
    const json* baseEntry = nullptr;
    // Templates are searched first, so a template hides an effect of the same name.
    for (const char* section : {"templates", "effects"}) {
        auto s = root.find(section);
        if (s == root.end() || !s->is_object()) continue;
        auto e = s->find(name);
        if (e != s->end()) {
            baseEntry = &*e;
            basePointer = std::string("/") + section + "/" + Escape(name);
            break;
        }
    }
    if (baseEntry == nullptr) throw ParseError{pointer + "/base", "no template or effect named '" + name + "'"};
    // The base is resolved completely before the entry is laid over it, so the entry nearest to
    // the effect wins over more distant ones.
    json merged = ResolveBase(root, basePointer, *baseEntry, chain);
    json patch = entry;
    // Left in, "base" would end up in the merged object and ParseEffect would refuse it as an
    // unknown field.
    patch.erase("base");
    // Merge patch rules apply: objects merge field by field, arrays are replaced whole, and null
    // removes an inherited field. Over a base with peak 0.8 and an echo, {"peak": 0.5, "echo":
    // null} gives peak 0.5 and no echo.
    merged.merge_patch(patch);
    return merged;
}

// Expects an entry already passed through ResolveBase, so "layers" may come from a base but must
// be present by now.
Effect ParseEffect(const json& value, const std::string& pointer, const std::string& name, const Context& ctx) {
    ObjectReader r(value, pointer, {"seed", "peak", "layers", "filters", "echo"});
    Effect e;
    e.name = name;
    e.seed = ReadSeed(r, name);
    e.peak = r.Number("peak", e.peak, 0.01, 1.0);
    e.layers = ParseLayers(r.Required("layers"), r.Field("layers"), ctx);
    if (const json* v = r.Find("filters")) e.filters = ParseFilters(*v, r.Field("filters"), ctx);
    if (const json* v = r.Find("echo")) e.echo = ParseEcho(*v, r.Field("echo"));
    return e;
}

// Steps are separated by white space. "C4 - . x | E4" gives five: note 60, tie, rest, hit and note
// 64; the bar sign only helps the reader and is not counted, neither here nor in the step numbers
// of error messages.
std::vector<Step> ParsePattern(const json& value, const std::string& pointer) {
    if (!value.is_string()) throw ParseError{pointer, "expected a string of steps"};
    std::istringstream in(value.get<std::string>());
    std::vector<Step> steps;
    std::string token;
    while (in >> token) {
        if (token == "|") continue;
        Step s;
        if (token == ".") {
            s.kind = Step::Kind::Rest;
        } else if (token == "-") {
            // A tie prolongs the step before it, so it may follow a note, a hit or another tie:
            // "C4 - -" is accepted, while ". -" and a pattern opening with '-' are refused.
            if (steps.empty() || steps.back().kind == Step::Kind::Rest) {
                throw ParseError{pointer, "step " + std::to_string(steps.size() + 1) + ": '-' holds nothing"};
            }
            s.kind = Step::Kind::Tie;
        } else if (token == "x") {
            s.kind = Step::Kind::Hit;
        } else if (auto midi = ParseNoteName(token)) {
            s.kind = Step::Kind::Note;
            s.midi = *midi;
        } else {
            throw ParseError{pointer, "step " + std::to_string(steps.size() + 1) + ": '" + token +
                                          "' is not a note (C4, F#5, Bb3), '.', '-' or 'x'"};
        }
        steps.push_back(s);
    }
    if (steps.empty()) throw ParseError{pointer, "a pattern needs at least one step"};
    return steps;
}

Music ParseMusic(const json& value, const std::string& pointer, const std::string& name, const Context& ctx) {
    ObjectReader r(value, pointer,
                   {"seed", "peak", "tempo", "stepsPerBeat", "steps", "echo", "instruments", "patterns", "tracks"});
    Music m;
    m.name = name;
    m.seed = ReadSeed(r, name);
    m.peak = r.Number("peak", m.peak, 0.01, 1.0);
    m.tempo = r.Number("tempo", m.tempo, 20.0, 400.0);
    m.stepsPerBeat = r.Integer("stepsPerBeat", m.stepsPerBeat, 1, 48);
    if (const json* v = r.Find("echo")) m.echo = ParseEcho(*v, r.Field("echo"));

    // Instruments and patterns are collected first, whatever their place in the file, because
    // tracks refer to them by name. Each is checked even if no track uses it.
    const json& instrumentsJson = r.Required("instruments");
    std::map<std::string, Layer> instruments;
    if (!instrumentsJson.is_object()) throw ParseError{r.Field("instruments"), "expected an object of layers"};
    for (auto it = instrumentsJson.begin(); it != instrumentsJson.end(); ++it) {
        instruments[it.key()] = ParseLayer(it.value(), Join(r.Field("instruments"), it.key()), it.key(), ctx);
    }
    const json& patternsJson = r.Required("patterns");
    std::map<std::string, std::vector<Step>> patterns;
    if (!patternsJson.is_object()) throw ParseError{r.Field("patterns"), "expected an object of step strings"};
    for (auto it = patternsJson.begin(); it != patternsJson.end(); ++it) {
        patterns[it.key()] = ParsePattern(it.value(), Join(r.Field("patterns"), it.key()));
    }

    const json& tracksJson = r.Required("tracks");
    if (!tracksJson.is_object() || tracksJson.empty()) {
        throw ParseError{r.Field("tracks"), "expected an object of named tracks"};
    }
    for (auto it = tracksJson.begin(); it != tracksJson.end(); ++it) {
        ObjectReader t(it.value(), Join(r.Field("tracks"), it.key()), {"instrument", "gain", "legato", "play"});
        Track track;
        track.name = it.key();
        std::string instrument = t.String("instrument");
        auto inst = instruments.find(instrument);
        if (inst == instruments.end()) {
            throw ParseError{t.Field("instrument"), "no instrument named '" + instrument + "'"};
        }
        // A copy, so tracks that share an instrument each own their layer and the local map can go
        // away.
        track.instrument = inst->second;
        track.gain = t.Number("gain", 1.0, 0.0, 16.0);
        track.legato = t.Number("legato", track.legato, 0.05, 4.0);
        const json& play = t.Required("play");
        if (!play.is_array() || play.empty()) throw ParseError{t.Field("play"), "expected a list of pattern names"};
        for (std::size_t i = 0; i < play.size(); ++i) {
            std::string p = t.Field("play") + "/" + std::to_string(i);
            if (!play[i].is_string()) throw ParseError{p, "expected a pattern name"};
            auto pattern = patterns.find(play[i].get<std::string>());
            if (pattern == patterns.end()) throw ParseError{p, "no pattern named '" + play[i].get<std::string>() + "'"};
            std::vector<Step> steps = pattern->second;
            if (steps.front().kind == Step::Kind::Tie && track.steps.empty()) {
                throw ParseError{p, "the track starts by holding nothing"};
            }
            // Patterns are joined in play order and may repeat: a 16-step pattern listed twice
            // gives 32 steps.
            track.steps.insert(track.steps.end(), steps.begin(), steps.end());
        }
        m.tracks.push_back(std::move(track));
    }

    int longest = 0;
    for (const Track& track : m.tracks) longest = std::max(longest, static_cast<int>(track.steps.size()));
    // Without "steps" the loop is as long as the longest track. A stated value may be longer, to
    // give tracks of unequal length a common multiple.
    m.loopSteps = r.Integer("steps", longest, 1, 1 << 20);
    for (std::size_t i = 0; i < m.tracks.size(); ++i) {
        // Each track must fit the loop a whole number of times. Tracks of 12 and 32 steps fail
        // with the default of 32, since 32 % 12 is 8, but pass with "steps" set to 96. The divisor
        // is never zero: "play" and every pattern have at least one entry.
        if (m.loopSteps % static_cast<int>(m.tracks[i].steps.size()) != 0) {
            throw ParseError{Join(r.Field("tracks"), m.tracks[i].name) + "/play",
                             "the track's " + std::to_string(m.tracks[i].steps.size()) +
                                 " steps do not divide the loop of " + std::to_string(m.loopSteps) + " steps"};
        }
    }
    return m;
}

// Builds the table that FindVowel searches. Each vowel needs at least one formant, so a bank made
// from the table is never empty.
VowelTable ParseVowels(const json& value, const std::string& pointer) {
    if (!value.is_object()) throw ParseError{pointer, "expected an object of vowels"};
    VowelTable table;
    for (auto it = value.begin(); it != value.end(); ++it) {
        std::string p = Join(pointer, it.key());
        const json& list = it.value();
        if (!list.is_array() || list.empty()) throw ParseError{p, "expected a list of [Hz, bandwidth Hz, gain]"};
        std::vector<Formant> formants;
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::string fp = p + "/" + std::to_string(i);
            if (!list[i].is_array() || list[i].size() != 3) throw ParseError{fp, "expected [Hz, bandwidth Hz, gain]"};
            Formant f;
            f.freq = ReadNumber(list[i][0], fp + "/0", 50.0, 10000.0);
            f.bandwidth = ReadNumber(list[i][1], fp + "/1", 10.0, 5000.0);
            f.gain = ReadNumber(list[i][2], fp + "/2", 0.0, 10.0);
            formants.push_back(f);
        }
        table[it.key()] = std::move(formants);
    }
    return table;
}

Params ParseRoot(const json& root) {
    ObjectReader r(root, "", {"sampleRate", "vowels", "templates", "effects", "musics"});
    Context ctx;
    ctx.sampleRate = r.Integer("sampleRate", 22050, 8000, 96000);
    if (const json* v = r.Find("vowels")) ctx.vowels = ParseVowels(*v, "/vowels");
    // Only the outer shape is checked here. A template may be incomplete, as its fields are read
    // only as part of an effect based on it; one that no effect uses is not checked further.
    if (const json* v = r.Find("templates")) {
        if (!v->is_object()) throw ParseError{"/templates", "expected an object"};
    }
    Params params;
    params.sampleRate = ctx.sampleRate;
    if (const json* effects = r.Find("effects")) {
        if (!effects->is_object()) throw ParseError{"/effects", "expected an object of named effects"};
        for (auto it = effects->begin(); it != effects->end(); ++it) {
            std::string pointer = Join("/effects", it.key());
            // Seeded with the effect's own name so that ResolveBase also detects an effect that
            // leads back to itself.
            std::vector<std::string> chain{it.key()};
            json resolved = ResolveBase(root, pointer, it.value(), chain);
            try {
                params.effects.push_back(ParseEffect(resolved, pointer, it.key(), ctx));
            } catch (ParseError& e) {
                // The pointer names the effect even when the bad value came from its base, so the
                // message adds the direct base, which is chain[1]. The handler catches by
                // reference and rethrows the same object, which keeps the added text.
                if (chain.size() > 1) e.message += " (with base '" + chain[1] + "')";
                throw;
            }
        }
    }
    if (const json* musics = r.Find("musics")) {
        if (!musics->is_object()) throw ParseError{"/musics", "expected an object of named musics"};
        for (auto it = musics->begin(); it != musics->end(); ++it) {
            params.musics.push_back(ParseMusic(it.value(), Join("/musics", it.key()), it.key(), ctx));
        }
    }
    return params;
}

}  // namespace

// Times before the first point or after the last take that point's value, and a curve without
// points is 0.
double Curve::At(double seconds) const {
    if (points.empty()) return 0.0;
    if (seconds <= points.front().first) return points.front().second;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto& [t1, v1] = points[i];
        if (seconds < t1) {
            const auto& [t0, v0] = points[i - 1];
            // Earlier rounds have ruled out times before t0, and this one is below t1, so t1 - t0
            // is above zero even when the list holds points with equal times.
            double x = (seconds - t0) / (t1 - t0);
            // Between positive values the curve moves by equal ratios: halfway from 100 to 400 it
            // is 200, not 250. A ratio needs both ends above zero, so a segment touching zero is
            // linear: halfway from 0 to 100 it is 50.
            if (v0 > 0.0 && v1 > 0.0) return v0 * std::pow(v1 / v0, x);
            return v0 + (v1 - v0) * x;
        }
    }
    return points.back().second;
}

std::uint64_t NameSeed(std::string_view name) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : name) {
        // The cast makes bytes above 127 give the same seed whether char is signed or not. The
        // multiplication wraps modulo 2^64, which is well defined for unsigned types. Changing
        // either constant would change every seed derived from a name.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Accepts a capital letter, an optional '#' or 'b', and one octave digit from 0 to 8. F#5 is 5 + 1
// = 6 semitones above C, so (5 + 1) * 12 + 6 = 78. Accidentals may cross the octave: Cb4 is 59,
// one below C4 at 60.
std::optional<int> ParseNoteName(std::string_view name) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kSemitone[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // The length is tested before the digit is read, so "C#" is refused without reading past its
    // end, and so is anything after the digit, as in "C10".
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return std::nullopt;
    return (name[i] - '0' + 1) * 12 + semitone;
}

// On success `params` is set and `error` stays empty; on a syntax error or a ParseError it is the
// other way round. `sourceName` only labels the message.
LoadResult ParseParams(std::string_view text, const std::string& sourceName) {
    LoadResult result;
    try {
        json root = json::parse(text);
        result.params = ParseRoot(root);
    } catch (const json::parse_error& e) {
        result.error = sourceName + ": not valid JSON: " + e.what();
    } catch (const ParseError& e) {
        result.error = sourceName + ": " + (e.pointer.empty() ? "(top level)" : e.pointer) + ": " + e.message;
    }
    return result;
}

// Reads the whole file into memory and uses the path as the label, so syntax and field errors
// start with the file they belong to.
LoadResult LoadParams(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LoadResult result;
        result.error = path + ": cannot read the file";
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseParams(text.str(), path);
}

}  // namespace sfxgen
