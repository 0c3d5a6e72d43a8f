/*
 * Renders a sound recipe to mono samples. renderSound lets each layer add its samples into one
 * growing Mix at its start time, then fits the length, fades the ends and scales the peak to the
 * wanted level. Layers may add up to any height in between, since the sum is kept in doubles and
 * scaled only at the end. Random layers use fixed seeds, so a recipe gives the same noise each
 * time.
 */
#include "tools/assetgen/Synth.h"

#include "tools/assetgen/Speech.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace assetgen {
namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// Product of a linear rise, an exponential fall that begins after the attack, and a linear release
// that reaches 0 at the end. With length 1 and release 0.2, the release factor at t = 0.9 is 0.5.
// A setting of 0 switches its part off.
double envelope(double t, double length, const Layer& l) {
    double a = l.attack > 0 ? std::min(1.0, t / l.attack) : 1;
    double d = l.decay > 0 ? std::exp(-l.decay * std::max(0.0, t - l.attack)) : 1;
    double r = l.release > 0 ? std::clamp((length - t) / l.release, 0.0, 1.0) : 1;
    return a * d * r;
}

double oscillator(Wave wave, double phase) {
    switch (wave) {
    case Wave::Sine:
        return std::sin(twoPi * phase);
    case Wave::Triangle:
        // Falls from 1 at phase 0 to -1 at 0.5 and climbs back.
        return 4 * std::fabs(phase - 0.5) - 1;
    case Wave::Square:
        return phase < 0.5 ? 0.6 : -0.6;
    case Wave::Saw:
        return 2 * phase - 1;
    }
    return 0;
}

// One-pole low-pass: smooth enough for whooshes and hiss.
struct OnePole {
    double y = 0;
    double run(double x, double cutoff) {
        // The share of the gap to the input closed with each sample; a higher cutoff brings it
        // nearer to 1, so the output follows faster.
        double k = 1 - std::exp(-twoPi * cutoff / soundRate);
        y += k * (x - y);
        return y;
    }
};

class Mix {
public:
    void add(double start, size_t i, double value) {
        // Only the start is rounded, so a layer's samples stay consecutive, without gaps or
        // doubles.
        size_t at = static_cast<size_t>(std::lround(start * soundRate)) + i;
        if (at >= samples.size())
            samples.resize(at + 1, 0.0);
        samples[at] += value;
    }
    std::vector<double> samples;
};

void tone(Mix& mix, const Layer& l, double start, double length, double freq, double gain) {
    size_t n = static_cast<size_t>(length * soundRate);
    double phase = 0;
    double glide = l.freqTo > 0 ? l.freqTo / freq : 1;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / soundRate;
        // Glides by equal ratios, as pitch is heard: from 440 to 880 the midpoint is about 622,
        // not 660.
        double f = freq * std::pow(glide, t / length);
        // The depth is in semitones, so 12 would swing a full octave up and down.
        if (l.vibratoRate > 0)
            f *= std::pow(2.0, l.vibratoDepth / 12 * std::sin(twoPi * l.vibratoRate * t));
        // Phase is accumulated rather than computed as f times t, so a changing frequency bends
        // the wave without jumps.
        phase = std::fmod(phase + f / soundRate, 1.0);
        mix.add(start, i, oscillator(l.wave, phase) * envelope(t, length, l) * gain);
    }
}

void noise(Mix& mix, const Layer& l) {
    // The seed follows the start in milliseconds, so layers starting at different milliseconds get
    // different noise.
    std::mt19937 rng(0x5eed + static_cast<unsigned>(l.start * 1000));
    size_t n = static_cast<size_t>(l.duration * soundRate);
    OnePole low1, low2, high;
    double sweep = l.lowpassTo > 0 && l.lowpass > 0 ? l.lowpassTo / l.lowpass : 1;
    for (size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / soundRate;
        double x = rng() / 2147483648.0 - 1;
        if (l.lowpass > 0) {
            double cutoff = l.lowpass * std::pow(sweep, t / l.duration);
            // Two passes in a row cut more steeply than one, and the factor makes up for some of
            // the lost loudness.
            x = low2.run(low1.run(x, cutoff), cutoff) * 1.6;
        }
        // Taking away the low-passed part leaves the high frequencies.
        if (l.highpass > 0)
            x -= high.run(x, l.highpass);
        mix.add(l.start, i, x * envelope(t, l.duration, l) * l.gain);
    }
}

void notes(Mix& mix, const Layer& l) {
    double at = l.start;
    for (const Note& note : l.notes) {
        double length = note.beats * l.beat;
        // Legato shortens or stretches the sound but not the step to the next note. One beat of
        // 0.5 s at legato 0.8 sounds for 0.4 s, and the next note still starts at 0.5. A frequency
        // of 0 is a rest.
        if (note.freq > 0)
            tone(mix, l, at, length * l.legato, note.freq, l.gain);
        at += length;
    }
}

// Applause: many short bright noise bursts at random moments.
void claps(Mix& mix, const Layer& l) {
    std::mt19937 rng(l.seed);
    auto unit = [&] { return rng() / 4294967296.0; };
    int count = static_cast<int>(l.density * l.duration);
    // A fortieth of a second, by which time the decay below has fallen to about 0.4 percent.
    size_t burst = soundRate / 40;
    for (int c = 0; c < count; ++c) {
        double when = l.start + unit() * l.duration;
        double gain = l.gain * (0.4 + 0.6 * unit());
        double brightness = 900 + unit() * 1500;
        OnePole high;
        for (size_t i = 0; i < burst; ++i) {
            double t = static_cast<double>(i) / soundRate;
            double x = rng() / 2147483648.0 - 1;
            x -= high.run(x, brightness);
            mix.add(when, i, x * std::exp(-t * 220) * gain);
        }
    }
}

} // namespace

std::vector<float> renderSound(const SoundRecipe& sound, Speech* speech, std::string& error) {
    Mix mix;
    for (const Layer& l : sound.layers) {
        switch (l.kind) {
        case LayerKind::Tone:
            tone(mix, l, l.start, l.duration, l.freq, l.gain);
            break;
        case LayerKind::Noise:
            noise(mix, l);
            break;
        case LayerKind::Notes:
            notes(mix, l);
            break;
        case LayerKind::Claps:
            claps(mix, l);
            break;
        case LayerKind::Voice: {
            if (!speech) {
                error = "no speech engine for \"" + l.text + "\"";
                return {};
            }
            std::vector<float> words = speech->say(l, soundRate, error);
            if (words.empty())
                return {};
            for (size_t i = 0; i < words.size(); ++i)
                mix.add(l.start, i, words[i] * l.gain);
            break;
        }
        }
    }
    std::vector<double>& s = mix.samples;
    // A duration of 0 means as long as the layers need.
    if (sound.duration == 0) {
        // Rests and gaps at the end of a layer still count.
        double end = 0;
        for (const Layer& l : sound.layers)
            end = std::max(end, l.start + l.duration);
        s.resize(std::max(s.size(), static_cast<size_t>(std::lround(end * soundRate))), 0.0);
    } else {
        size_t n = static_cast<size_t>(std::lround(sound.duration * soundRate));
        // Folds what rings past the end back onto the beginning, so the loop's seam keeps its
        // tails. With n = 1000, sample 1200 is added to sample 200. Without a loop the resize cuts
        // it off.
        if (sound.loop)
            for (size_t i = n; i < s.size(); ++i)
                s[i % n] += s[i];
        s.resize(n, 0.0);
    }
    if (s.empty()) {
        error = "the sound is silent";
        return {};
    }
    // A loop is left alone, as a fade would make a dip at every repeat.
    if (!sound.loop) {
        // A few milliseconds of fade keep the ends from clicking.
        size_t fade = std::min(s.size() / 2, static_cast<size_t>(soundRate / 300));
        for (size_t i = 0; i < fade; ++i) {
            double k = static_cast<double>(i) / static_cast<double>(fade);
            s[i] *= k;
            s[s.size() - 1 - i] *= k;
        }
    }
    double peak = 0;
    for (double v : s)
        peak = std::max(peak, std::fabs(v));
    // All-zero samples would make the scale below divide by zero.
    if (peak <= 0) {
        error = "the sound is silent";
        return {};
    }
    std::vector<float> out(s.size());
    // The loudest sample ends up at level: a peak of 2 with level 0.8 scales everything by 0.4,
    // and quiet mixes are raised the same way.
    double scale = sound.level / peak;
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<float>(s[i] * scale);
    return out;
}

} // namespace assetgen
