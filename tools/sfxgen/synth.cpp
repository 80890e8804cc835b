/*
 * Turns layers into mono float samples by adding voices into a buffer that grows as needed.
 * RenderEffect and RenderMusic both go through RenderLayer, which places a layer's repeats and
 * hands each one to RenderVoice, where oscillator, formants, filters, envelope and drive run
 * sample by sample. Echo, DC blocking and normalising then run over the whole mix in that order,
 * so the level is set after everything that could change it. Random streams are seeded through Mix
 * from the seed one level up, so a voice does not depend on what was rendered before it.
 */
#include "tools/sfxgen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Sections: random numbers and modulators; filters; envelope and oscillator; one voice; effects; music loops.
namespace sfxgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// splitmix64: small, fast, and the same everywhere (the standard distributions are not).
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double Signed() { return Uniform() * 2.0 - 1.0; }                                              // [-1, 1)

private:
    std::uint64_t state_;
};

// Derives a child seed. Multiplying b by an odd constant loses no bits, so for one a, two
// different b values cannot give the same result, and swapping a and b does not cancel out.
std::uint64_t Mix(std::uint64_t a, std::uint64_t b) { return Rng(a ^ (b * 0xD6E8FEB86659FD93ull)).Next(); }

// A wobble in [-1, 1]: a sine, or straight lines between random targets chosen `rate` times a second.
class Modulator {
public:
    // The step is in cycles per sample: 5 Hz at 22050 Hz moves the phase by about 0.000227, a wrap
    // every 4410 samples.
    Modulator(const Modulation& m, std::uint64_t seed, int sampleRate)
        : step_(m.rate / sampleRate), random_(m.random), rng_(seed) {
        from_ = rng_.Signed();
        to_ = rng_.Signed();
    }
    double Next() {
        double v = random_ ? from_ + (to_ - from_) * phase_ : std::sin(kTwoPi * phase_);
        phase_ += step_;
        // One subtraction brings the phase back below 1 as long as the rate is no higher than the
        // sample rate. The old target becomes the new start, so the random line has no jump.
        if (phase_ >= 1.0) {
            phase_ -= 1.0;
            from_ = to_;
            to_ = rng_.Signed();
        }
        return v;
    }

private:
    double step_;
    bool random_;
    Rng rng_;
    double phase_ = 0.0;
    double from_ = 0.0;
    double to_ = 0.0;
};

// ---- filters ----

// Biquads after the audio EQ cookbook (transposed direct form II); one-pole types for gentle slopes.
class FilterState {
public:
    // Recomputes the coefficients but leaves z1_ and z2_ alone, so the cutoff can move on every
    // sample without restarting the filter.
    void Set(FilterType type, double cutoff, double q, int sampleRate) {
        type_ = type;
        // Keeps w between 0 and pi, where sin(w) and so alpha stay positive. At 22050 Hz the
        // ceiling is 10804.5 Hz, and a cutoff of 0 becomes 10 Hz.
        cutoff = std::clamp(cutoff, 10.0, 0.49 * sampleRate);
        double w = kTwoPi * cutoff / sampleRate;
        if (type == FilterType::Lowpass1 || type == FilterType::Highpass1) {
            onePole_ = 1.0 - std::exp(-w);
            return;
        }
        double cw = std::cos(w);
        double alpha = std::sin(w) / (2.0 * q);
        double a0 = 1.0 + alpha;
        switch (type) {
            case FilterType::Lowpass:
                b0_ = (1.0 - cw) / 2.0;
                b1_ = 1.0 - cw;
                b2_ = b0_;
                break;
            case FilterType::Highpass:
                b0_ = (1.0 + cw) / 2.0;
                b1_ = -(1.0 + cw);
                b2_ = b0_;
                break;
            default:  // band-pass with 0 dB at the centre
                b0_ = alpha;
                b1_ = 0.0;
                b2_ = -alpha;
                break;
        }
        // Dividing by a0 here lets Process work without it.
        b0_ /= a0;
        b1_ /= a0;
        b2_ /= a0;
        a1_ = -2.0 * cw / a0;
        a2_ = (1.0 - alpha) / a0;
    }

    double Process(double x) {
        if (type_ == FilterType::Lowpass1 || type_ == FilterType::Highpass1) {
            // z1_ is the low-pass output itself and the high-pass is what remains of the input, so
            // the two types add up to the input.
            z1_ += onePole_ * (x - z1_);
            return type_ == FilterType::Lowpass1 ? z1_ : x - z1_;
        }
        double y = b0_ * x + z1_;
        // z1_ takes the previous z2_, so it has to be updated before z2_ is.
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    FilterType type_ = FilterType::Lowpass;
    double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
    double z1_ = 0.0, z2_ = 0.0;
    double onePole_ = 1.0;
};

// A chain of filters whose cutoffs follow their curves (time in seconds from `origin`).
class FilterChain {
public:
    // Keeps a reference to the filter list, which must outlive the chain and keep its size, since
    // there is one state per filter.
    FilterChain(const std::vector<Filter>& filters, int sampleRate) : filters_(filters), sampleRate_(sampleRate) {
        states_.resize(filters.size());
    }
    double Process(double x, double seconds) {
        for (std::size_t i = 0; i < filters_.size(); ++i) {
            const Filter& f = filters_[i];
            states_[i].Set(f.type, f.cutoff.At(seconds), f.q, sampleRate_);
            x = states_[i].Process(x);
        }
        return x;
    }

private:
    const std::vector<Filter>& filters_;
    int sampleRate_;
    std::vector<FilterState> states_;
};

// ---- envelope and oscillator ----

double EnvelopeHeld(const Envelope& e, double t) {
    // With an attack of 0 this branch is not taken for t >= 0, so nothing is divided by zero; the
    // decay test below works the same way.
    if (t < e.attack) return t / e.attack;
    t -= e.attack;
    // Falls from 1 to sustain. With sustain 0.5 and shape 2, halfway through the decay gives 0.5 +
    // 0.5 * 0.25 = 0.625.
    if (t < e.decay) return e.sustain + (1.0 - e.sustain) * std::pow(1.0 - t / e.decay, e.shape);
    return e.sustain;
}

// Level at `t` seconds for a note held `gate` seconds.
double EnvelopeAt(const Envelope& e, double gate, double t) {
    if (t < gate) return EnvelopeHeld(e, t);
    double r = t - gate;
    if (r >= e.release) return 0.0;
    // The release starts from the level reached at the gate, so there is no jump there even if the
    // gate falls inside the attack or decay.
    return EnvelopeHeld(e, gate) * std::pow(1.0 - r / e.release, e.shape);
}

// Band-limited step correction, so saws and squares do not alias badly at 22 kHz.
double PolyBlep(double t, double dt) {
    // t is the phase since an upward step and dt the phase per sample. The correction runs from -1
    // at the step to 0 one sample later, and in the branch below from 0 to +1 on the sample before
    // it. Callers subtract it for a downward step. With dt 0 neither branch is taken.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

class Oscillator {
public:
    Oscillator(const Layer& layer, std::uint64_t seed, int sampleRate)
        : layer_(layer), sampleRate_(sampleRate), rng_(seed),
          popDecay_(std::exp(-1.0 / (0.0015 * sampleRate))) {
        // Drawn up front so that sampled noise has a value before the first phase wrap.
        held_ = rng_.Signed();
    }

    double Next(double freq) {
        // Capping the step at half a cycle holds the pitch at half the sample rate, and also
        // limits how often noise can draw a new value.
        double dt = std::min(freq / sampleRate_, 0.5);
        double p = phase_;
        double v = 0.0;
        switch (layer_.wave) {
            case Wave::Sine:
                v = std::sin(kTwoPi * p);
                break;
            case Wave::Saw:
                v = 2.0 * p - 1.0 - PolyBlep(p, dt);
                break;
            case Wave::Square: {
                v = p < layer_.duty ? 1.0 : -1.0;
                v += PolyBlep(p, dt);
                // Phase since the falling edge, wrapped into [0, 1) below. With duty 0.25 and p
                // 0.1 it is -0.15, which becomes 0.85.
                double q = p - layer_.duty;
                v -= PolyBlep(q < 0.0 ? q + 1.0 : q, dt);
                // Remove the offset of an uneven duty so short pulses do not thump.
                v -= 2.0 * layer_.duty - 1.0;
                break;
            }
            case Wave::Triangle:
                // Runs from -1 at phase 0 to 1 at 0.5 and back, so it has no step for PolyBlep to
                // correct.
                v = 1.0 - 4.0 * std::abs(p - 0.5);
                break;
            case Wave::Noise:
                // At 0 Hz the phase stands still and held_ would never change, so white noise
                // draws on each sample. At 2205 Hz and a rate of 22050 a value lasts about ten
                // samples.
                v = freq <= 0.0 ? rng_.Signed() : held_;
                break;
            case Wave::Crackle:
                // Chance of a pop on one sample: 200 per second at 22050 Hz is about 0.009. A new
                // pop replaces what is left of the last one, then fades with a 1.5 ms time
                // constant.
                if (rng_.Uniform() < layer_.density / sampleRate_) pop_ = 0.3 + 0.7 * rng_.Uniform();
                v = rng_.Signed() * pop_;
                pop_ *= popDecay_;
                break;
        }
        phase_ += dt;
        if (phase_ >= 1.0) {
            phase_ -= std::floor(phase_);
            held_ = rng_.Signed();
        }
        return v;
    }

private:
    const Layer& layer_;
    int sampleRate_;
    Rng rng_;
    double phase_ = 0.0;
    double held_ = 0.0;
    double pop_ = 0.0;
    double popDecay_;
};

class FormantState {
public:
    // Holds a reference to the bank, which must outlive this object. The size of `from` sets the
    // filter count, and `to` is read with the same index.
    FormantState(const FormantBank& bank, int sampleRate) : bank_(bank), sampleRate_(sampleRate) {
        filters_.resize(bank.from.size());
    }
    // `x` in [0, 1]: how far the vowel has moved from `from` to `to`.
    double Process(double in, double x) {
        double out = 0.0;
        for (std::size_t i = 0; i < filters_.size(); ++i) {
            const Formant& a = bank_.from[i];
            const Formant& b = bank_.to[i];
            // Moves in equal pitch steps, so from 400 to 900 Hz the halfway point is 600. Both
            // centres must be above 0.
            double freq = a.freq * std::pow(b.freq / a.freq, x) * bank_.shift;
            // Scaled by the same shift as the centre, so freq / bandwidth, the Q passed below,
            // does not change with the shift.
            double bandwidth = (a.bandwidth + (b.bandwidth - a.bandwidth) * x) * bank_.shift;
            double gain = a.gain + (b.gain - a.gain) * x;
            filters_[i].Set(FilterType::Bandpass, freq, freq / bandwidth, sampleRate_);
            out += gain * filters_[i].Process(in);
        }
        return out;
    }

private:
    const FormantBank& bank_;
    int sampleRate_;
    std::vector<FilterState> filters_;
};

// ---- one voice ----

struct VoiceSettings {
    std::size_t offset = 0;   // first sample in the output
    double pitchRatio = 1.0;  // multiplies the layer's frequency curve
    double gate = 0.0;        // seconds the envelope is held
    double gain = 1.0;
    std::uint64_t seed = 0;
};

double VoiceSeconds(const Layer& layer, double gate) { return gate + layer.env.release; }

// Adds to `out` instead of overwriting it, so voices can overlap in any order.
void RenderVoice(const Layer& layer, const VoiceSettings& settings, int sampleRate, std::vector<float>& out) {
    // The attack and decay always play out, so a short hit with a long decay rings instead of being cut off.
    VoiceSettings v = settings;
    // This also gives the divisor for the formant morph. Attack 0.01 and decay 0.2 lift a gate of
    // 0.1 to 0.21 seconds.
    v.gate = std::max(v.gate, layer.env.attack + layer.env.decay);
    auto count = static_cast<std::size_t>(std::ceil(VoiceSeconds(layer, v.gate) * sampleRate));
    if (out.size() < v.offset + count) out.resize(v.offset + count, 0.0f);
    // A separate stream for each generator, so turning on random vibrato leaves the noise of the
    // oscillator as it was.
    Oscillator osc(layer, Mix(v.seed, 1), sampleRate);
    Modulator vibrato(layer.vibrato, Mix(v.seed, 2), sampleRate);
    Modulator tremolo(layer.tremolo, Mix(v.seed, 3), sampleRate);
    FilterChain filters(layer.filters, sampleRate);
    std::optional<FormantState> formants;
    if (layer.formants) formants.emplace(*layer.formants, sampleRate);
    const double driveK = 1.0 + layer.drive;
    // Dividing by this maps a full-scale 1 back to 1. With drive 3, an input of 0.5 becomes
    // tanh(2) / tanh(4), about 0.965.
    const double driveNorm = std::tanh(driveK);

    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        double freq = layer.freq.At(t) * v.pitchRatio;
        // Depth is in semitones and exp2 takes octaves, hence the 12. Depth 1 swings the frequency
        // between about 0.944 and 1.059 times.
        if (layer.vibrato.depth > 0.0) freq *= std::exp2(layer.vibrato.depth * vibrato.Next() / 12.0);
        double s = osc.Next(freq);
        // The vowel arrives at `to` when the gate ends and stays there through the release.
        if (formants) s = formants->Process(s, std::min(t / v.gate, 1.0));
        s = filters.Process(s, t);
        double level = EnvelopeAt(layer.env, v.gate, t);
        // Maps the wobble to [0, 1] so tremolo can only lower the level: depth 0.4 moves it
        // between 0.6 and 1.
        if (layer.tremolo.depth > 0.0) level *= 1.0 - layer.tremolo.depth * (0.5 + 0.5 * tremolo.Next());
        s *= level;
        // Comes after the envelope, so loud parts saturate more than the fading tail. The layer
        // gain follows, so it changes loudness and not the amount of distortion.
        if (layer.drive > 0.0) s = std::tanh(driveK * s) / driveNorm;
        out[v.offset + i] += static_cast<float>(s * layer.gain * v.gain);
    }
}

// Every repeat of a layer, placed from `origin` seconds.
void RenderLayer(const Layer& layer, double origin, double pitchRatio, double gate, double gain, std::uint64_t seed,
                 int sampleRate, std::vector<float>& out) {
    Rng jitter(Mix(seed, 4));
    const Repeat& rep = layer.repeat;
    for (int k = 0; k < rep.count; ++k) {
        double semitones = k * rep.pitchStep;
        // With semitones {0, 4, 7} and pitchStep 1, repeat 4 uses entry 1 and gets 4 + 4 = 8
        // semitones, a ratio of about 1.587.
        if (!rep.semitones.empty()) semitones += rep.semitones[static_cast<std::size_t>(k) % rep.semitones.size()];
        double start = origin + layer.start + k * rep.interval + rep.jitter * jitter.Signed();
        VoiceSettings v;
        // Jitter can push an early repeat before time 0. Without the clamp the negative value
        // would turn into a huge unsigned offset.
        v.offset = static_cast<std::size_t>(std::lround(std::max(start, 0.0) * sampleRate));
        v.pitchRatio = pitchRatio * std::exp2(semitones / 12.0);
        v.gate = gate;
        v.gain = gain * std::pow(rep.gainStep, k);
        // Starting at 100 keeps the seeds of the repeats apart from the jitter stream, which uses
        // 4.
        v.seed = Mix(seed, 100 + static_cast<std::uint64_t>(k));
        RenderVoice(layer, v, sampleRate, out);
    }
}

// ---- shared finishing ----

double EchoTail(const Echo& echo) {
    if (echo.mix <= 0.0) return 0.0;
    // A single echo needs its own case, because the formula below would give a length of 0 for it.
    if (echo.feedback <= 0.0) return echo.delay;
    // Counts the passes until the echo has dropped to a thousandth. Feedback 0.5 needs 10, so a
    // 0.2 s delay rings for 2 s. Feedback must stay below 1, where the logarithm reaches 0.
    return std::min(3.0, echo.delay * std::ceil(std::log(0.001) / std::log(echo.feedback)));
}

void ApplyEcho(const Echo& echo, int sampleRate, std::vector<float>& buffer) {
    if (echo.mix <= 0.0) return;
    auto d = static_cast<std::size_t>(std::lround(echo.delay * sampleRate));
    std::vector<float> wet(buffer.size(), 0.0f);
    for (std::size_t i = d; i < buffer.size(); ++i) {
        // Feedback comes from wet alone. A sample of 1 with feedback 0.5 and mix 0.4 returns as
        // 0.4, 0.2, 0.1 at one, two and three delays.
        wet[i] = static_cast<float>(buffer[i - d] + echo.feedback * wet[i - d]);
    }
    // A separate pass, since the loop above must read the dry signal; mixing in place would feed
    // the echoes back a second time.
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] += static_cast<float>(echo.mix * wet[i]);
}

// Removes any offset below hearing, which would otherwise click at the start and end of a clip.
void BlockDc(int sampleRate, std::vector<float>& buffer) {
    FilterState hp;
    hp.Set(FilterType::Highpass1, 20.0, 0.707, sampleRate);
    for (float& s : buffer) s = static_cast<float>(hp.Process(s));
}

void Normalise(double peak, std::vector<float>& buffer) {
    float loudest = 0.0f;
    for (float s : buffer) loudest = std::max(loudest, std::abs(s));
    // A silent buffer has no level to scale, and the division below would be by zero.
    if (loudest <= 0.0f) return;
    auto scale = static_cast<float>(peak / loudest);
    for (float& s : buffer) s *= scale;
}

}  // namespace

// ---- effects ----

std::vector<float> RenderEffect(const Effect& effect, int sampleRate) {
    std::vector<float> out;
    for (const Layer& layer : effect.layers) {
        // The seed follows the layer's name and not its position, so adding or reordering layers
        // keeps the noise of the others. Layers that share a name share their seed.
        RenderLayer(layer, 0.0, 1.0, layer.duration, 1.0, Mix(effect.seed, NameSeed(layer.name)), sampleRate, out);
    }
    // ApplyEcho does not lengthen the buffer, so the room for its tail has to be there first.
    out.resize(out.size() + static_cast<std::size_t>(std::lround(EchoTail(effect.echo) * sampleRate)), 0.0f);
    if (!effect.filters.empty()) {
        FilterChain chain(effect.filters, sampleRate);
        for (std::size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<float>(chain.Process(out[i], static_cast<double>(i) / sampleRate));
        }
    }
    ApplyEcho(effect.echo, sampleRate, out);
    BlockDc(sampleRate, out);
    // A short fade keeps a filter or echo ring from ending on a click.
    std::size_t fade = std::min(out.size(), static_cast<std::size_t>(sampleRate / 200));
    // Counts back from the end, so the last sample is multiplied by 0. At 22050 Hz the fade covers
    // 110 samples, about 5 ms.
    for (std::size_t i = 0; i < fade; ++i) {
        out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    }
    Normalise(effect.peak, out);
    // Echo and release tails end far below one 16-bit step; what would be written as zeros is cut off.
    std::size_t end = out.size();
    while (end > 1 && std::abs(out[end - 1]) < 0.5f / 32767.0f) --end;
    // A silent effect keeps one sample, and one without any samples stays empty.
    out.resize(end);
    return out;
}

// ---- music loops ----

std::vector<float> RenderMusic(const Music& music, int sampleRate) {
    // 120 beats per minute with 4 steps per beat gives 0.125 s, so 64 steps last 8 s, or 176400
    // samples at 22050 Hz.
    const double stepSeconds = 60.0 / (music.tempo * music.stepsPerBeat);
    const auto loop = static_cast<std::size_t>(std::lround(music.loopSteps * stepSeconds * sampleRate));
    std::vector<float> mix(loop, 0.0f);
    std::vector<float> scratch;
    for (const Track& track : music.tracks) {
        const int length = static_cast<int>(track.steps.size());
        const double reference = track.instrument.freq.At(0.0);
        const std::uint64_t trackSeed = Mix(music.seed, NameSeed(track.name));
        // Runs over the whole loop, so a shorter track starts again through the modulo. The voice
        // seed uses the loop step, so its noise differs from pass to pass. A track needs at least
        // one step.
        for (int step = 0; step < music.loopSteps; ++step) {
            const Step& s = track.steps[static_cast<std::size_t>(step % length)];
            if (s.kind != Step::Kind::Note && s.kind != Step::Kind::Hit) continue;
            // Ties are counted across the end of the track. The count stops at the latest on the
            // sounding step itself, which is not a tie.
            int held = 1;
            while (track.steps[static_cast<std::size_t>((step + held) % length)].kind == Step::Kind::Tie) ++held;
            double ratio = 1.0;
            double gate = track.instrument.duration;
            if (s.kind == Step::Kind::Note) {
                // Three steps of 0.125 s at legato 0.85 hold the envelope for about 0.319 s. A hit
                // keeps the instrument's own duration, whatever ties follow it.
                gate = held * stepSeconds * track.legato;
                double hz = 440.0 * std::exp2((s.midi - 69) / 12.0);
                // An instrument at 0 Hz, such as white noise, has no pitch to transpose and keeps
                // a ratio of 1.
                if (reference > 0.0) ratio = hz / reference;
            }
            scratch.clear();
            RenderLayer(track.instrument, 0.0, ratio, gate, track.gain, Mix(trackSeed, static_cast<std::uint64_t>(step)),
                        sampleRate, scratch);
            // Computed from the step number and not from a running sum, so rounding does not build
            // up over the loop.
            auto start = static_cast<std::size_t>(std::lround(step * stepSeconds * sampleRate));
            // With a loop of 176400 samples, sample 1000 of a voice starting at 176000 lands on
            // 600. A voice longer than the loop wraps more than once.
            for (std::size_t i = 0; i < scratch.size(); ++i) mix[(start + i) % loop] += scratch[i];
        }
    }
    // Echo and the DC filter carry state across the seam: run them over three copies and keep the last, whose
    // start has heard the end of the one before.
    std::vector<float> three;
    three.reserve(3 * loop);
    for (int i = 0; i < 3; ++i) three.insert(three.end(), mix.begin(), mix.end());
    ApplyEcho(music.echo, sampleRate, three);
    BlockDc(sampleRate, three);
    std::vector<float> out(three.end() - static_cast<std::ptrdiff_t>(loop), three.end());
    // Measured on the returned copy alone, since the first copy lacks the echo carried over from
    // before it and may peak differently.
    Normalise(music.peak, out);
    return out;
}

}  // namespace sfxgen
