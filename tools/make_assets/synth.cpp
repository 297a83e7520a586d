/*
 * Renders notes and drum hits frame by frame and adds them into stereo buses, then runs effects
 * over whole buffers. Each frame of a sound passes through an oscillator, an envelope, a
 * state-variable filter and a constant-power pan, and the one result is added to every send with
 * that send's gain. The length of the first send's bus limits all rendering, so buses must already
 * be sized, for example by make_stereo. Noise is seeded from each sound's start frame, so the same
 * score gives the same samples every run. Delay and reverb read one buffer and add into another,
 * and mix_into sums buses.
 */
#include "tools/make_assets/synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

static const double two_pi = 6.283185307179586;

// Sine of a phase in turns, from a table: the synthesizer's hottest call.
static const int sine_table_size = 4096;

// The table is built once on the first call and holds one extra entry, so index i + 1 stays in
// range at the last step. The phase is wrapped to 0..1, negative phases included, scaled to the
// table and interpolated linearly between neighbours. For example, 0.25 turns gives x = 1024,
// which is exactly the entry sin(pi/2) = 1.
static float sine(double turns)
{
    static const std::vector<float> table = [] {
        std::vector<float> t(sine_table_size + 1);
        for (int i = 0; i <= sine_table_size; ++i) {
            t[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(two_pi * i / sine_table_size));
        }
        return t;
    }();
    const double x = (turns - std::floor(turns)) * sine_table_size;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return table[static_cast<std::size_t>(i)] + (table[static_cast<std::size_t>(i) + 1] - table[static_cast<std::size_t>(i)]) * f;
}

Stereo make_stereo(double seconds)
{
    Stereo s;
    // Rounded to the nearest frame, e.g. 1.5 s gives 66150 zeroed frames per channel.
    const std::size_t frames = static_cast<std::size_t>(frame_at(seconds));
    s.left.assign(frames, 0.0f);
    s.right.assign(frames, 0.0f);
    return s;
}

int frame_at(double seconds) { return static_cast<int>(std::lround(seconds * sample_rate)); }

// Equal-tempered pitch: note 69 is 440 Hz and every 12 notes double it, so note 81 gives 880 Hz;
// fractional notes fall between.
float note_frequency(float midi_note) { return 440.0f * std::pow(2.0f, (midi_note - 69.0f) / 12.0f); }

// Noise that depends only on where a sound starts: the same music every run.
struct Noise {
    // A state of zero stays zero under these shifts and gives a constant -1.
    std::uint32_t state;
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits divided by 2^23 give 0 up to just under 2, shifted to -1 .. 1.
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

static Noise noise_for(double start, std::uint32_t salt)
{
    // The seed mixes the start frame with a salt, such as the pitch or the drum kind. Two sounds
    // at the same moment differ when their salts differ, and a sound repeated at the same moment
    // gives the same samples.
    return Noise{static_cast<std::uint32_t>(frame_at(start)) * 2654435761u + salt * 40503u + 1u};
}

// Zavalishin's state-variable filter: low, band and high pass at once, stable
// when the cutoff moves.
struct Filter {
    // ic1 and ic2 are the integrator states carried between samples. set recomputes g, k and the a
    // coefficients, and run only reads them. With the defaults (g = 0) the low and band outputs
    // are zero and the high output is the input itself.
    float ic1 = 0, ic2 = 0;
    float g = 0, k = 2, a1 = 0, a2 = 0, a3 = 0;
    void set(float cutoff, float resonance)
    {
        // The cutoff is held between 20 Hz and 45% of the sample rate (19845 Hz), which keeps tan
        // away from its pole at half the rate.
        cutoff = std::clamp(cutoff, 20.0f, sample_rate * 0.45f);
        g = static_cast<float>(std::tan(3.141592653589793 * cutoff / sample_rate));
        // Damping k runs from 2 at resonance 0 down to 0.1 at resonance 1, so it never reaches
        // zero.
        k = 2.0f - 1.9f * std::clamp(resonance, 0.0f, 1.0f);
        a1 = 1.0f / (1.0f + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns the low pass; band and high pass through the pointers.
    float run(float x, float* band = nullptr, float* high = nullptr)
    {
        // One trapezoidal step: v1 is the band output and v2 the low output. Each integrator state
        // becomes twice its new output minus its old value.
        const float v3 = x - ic2;
        const float v1 = a1 * ic1 + a2 * v3;
        const float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        if (band != nullptr) {
            *band = v1;
        }
        if (high != nullptr) {
            *high = x - k * v1 - v2;
        }
        return v2;
    }
};

// Smooths the jump of a saw or square wave (polyBLEP), so the high notes
// do not alias into whistles.
static float blep(double phase, double step)
{
    // Near the wrap of a phase ramp the correction runs from 0 up to 1 within the last step before
    // the wrap, and from -1 back to 0 within the first step after it. Subtracting it from a saw
    // pulls both sides of the jump toward zero. Elsewhere it is 0.
    if (phase < step) {
        const double t = phase / step;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (phase > 1.0 - step) {
        const double t = (phase - 1.0) / step;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0.0f;
}

static float saw(double phase, double step) { return static_cast<float>(2.0 * phase - 1.0) - blep(phase, step); }

static float square(double phase, double step)
{
    // The square rises at the wrap and falls at half a turn, so one correction is added at the
    // wrap and one is subtracted at the half-turn, measured on a phase shifted by half a turn.
    double shifted = phase + 0.5;
    shifted -= std::floor(shifted);
    return (phase < 0.5 ? 1.0f : -1.0f) + blep(phase, step) - blep(shifted, step);
}

// The attack ramps linearly from 0 to 1, then the level decays exponentially toward sustain with
// time constant decay. An attack of zero skips the ramp, since the time is never below it. After
// the length, the level reached there is scaled by an exponential fall and a linear ramp that
// reaches zero release seconds later. The floors keep the divisors away from zero. For example,
// sustain 0.5, decay 0.1 and 0.2 s after the attack give 0.5 + 0.5·e^-2 ≈ 0.568.
static float envelope(const Voice& v, double t, double length)
{
    auto held = [&](double time) {
        if (time < v.attack) {
            return static_cast<float>(time / v.attack);
        }
        const double since = time - v.attack;
        return static_cast<float>(v.sustain + (1.0 - v.sustain) * std::exp(-since / std::max(0.001f, v.decay)));
    };
    if (t < length) {
        return held(t);
    }
    const double after = t - length;
    return held(length) * static_cast<float>(std::exp(-after * 5.0 / std::max(0.005f, v.release))) *
           static_cast<float>(1.0 - after / std::max(0.005f, v.release));
}

static void pan_gains(float pan, float& left, float& right)
{
    // Pan -1..1 maps to an angle 0..pi/2, so -1 gives left 1 and right 0. The centre gives about
    // 0.707 each, and left² + right² stays 1.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
    left = std::cos(angle);
    right = std::sin(angle);
}

// Adds a value to every send at one frame.
static void add_to_sends(const Sends& sends, int frame, float left, float right)
{
    // Null buses are skipped, so a Sends may use fewer than max_sends buses.
    for (const Send& send : sends.to) {
        if (send.bus != nullptr) {
            send.bus->left[frame] += left * send.gain;
            send.bus->right[frame] += right * send.gain;
        }
    }
}

static int frames_of(const Sends& sends)
{
    // The first send alone gives the frame limit for every send; a null first bus gives zero, and
    // nothing renders.
    return sends.to[0].bus != nullptr ? static_cast<int>(sends.to[0].bus->left.size()) : 0;
}

void play_note(const Sends& sends, const Voice& voice, double start, double length, float midi_note, float velocity,
               float pan)
{
    const int first = frame_at(start);
    // The note sounds for its length plus its release.
    const int count = frame_at(length + voice.release);
    const double frequency = note_frequency(midi_note);
    const double step = frequency / sample_rate;
    float left_gain, right_gain;
    pan_gains(pan, left_gain, right_gain);

    // Only the supersaw uses five oscillators; every other wave reads the first phase and step.
    const int saws = voice.wave == Wave::supersaw ? 5 : 1;
    double phases[5];
    double steps[5];
    Noise start_noise = noise_for(start, static_cast<std::uint32_t>(midi_note * 7.0f));
    for (int i = 0; i < saws; ++i) {
        // The offsets are symmetric, -2..2 times half the detune, e.g. detune 20 gives -20, -10,
        // 0, 10 and 20 cents.
        const float cents = saws == 1 ? 0.0f : voice.detune * (static_cast<float>(i) - 2.0f) * 0.5f;
        steps[i] = step * std::pow(2.0, cents / 1200.0);
        // Single oscillators start at phase 0. Supersaw phases start at seeded random points in
        // 0..1, so the five saws do not begin aligned.
        phases[i] = saws == 1 ? 0.0 : (start_noise.next() * 0.5 + 0.5);
    }
    Filter filter;
    const int frames = frames_of(sends);
    // The envelope and the filter move in steps of `block` frames, the
    // envelope interpolated between them: far cheaper, and inaudible.
    const int block = 16;
    float env_from = 0.0f, env_to = 0.0f;
    for (int n = 0; n < count; ++n) {
        const int frame = first + n;
        // Frames past the bus end stop the note. Frames before zero are still computed, so the
        // phases, envelope and filter advance, but they are not written.
        if (frame >= frames) {
            break;
        }
        const double t = static_cast<double>(n) / sample_rate;
        if (n % block == 0) {
            env_from = envelope(voice, t, length);
            env_to = envelope(voice, t + static_cast<double>(block) / sample_rate, length);
        }
        // Linear interpolation inside the block, e.g. n % 16 = 8 gives the midpoint of the two
        // envelope values.
        const float env = env_from + (env_to - env_from) * static_cast<float>(n % block) / block;
        float sample = 0.0f;
        switch (voice.wave) {
        case Wave::sine:
            sample = sine(phases[0]);
            break;
        case Wave::triangle:
            // The triangle is 1 at phase 0, -1 at 0.5 and 1 again at 1.
            sample = static_cast<float>(4.0 * std::fabs(phases[0] - 0.5) - 1.0);
            break;
        case Wave::saw:
            sample = saw(phases[0], steps[0]);
            break;
        case Wave::square:
            sample = square(phases[0], steps[0]) * 0.7f;
            break;
        case Wave::supersaw:
            for (int i = 0; i < saws; ++i) {
                sample += saw(phases[i], steps[i]) * 0.4f;
            }
            break;
        case Wave::bell: {
            // Two-operator FM with an inharmonic ratio and a fading index.
            const double index = 2.2 * std::exp(-t * 6.0) + 0.15;
            sample = sine(phases[0] + index / two_pi * sine(phases[0] * 3.5));
            break;
        }
        }
        for (int i = 0; i < saws; ++i) {
            phases[i] += steps[i];
            // Phases stay in 0..1, as the blep corrections and the triangle formula expect.
            phases[i] -= std::floor(phases[i]);
        }
        if (n % block == 0) {
            // The cutoff follows the smoothed envelope once per block. The LFO adds 0 up to
            // lfo_depth Hz and starts at 0 at the note's start.
            float cutoff = voice.cutoff + voice.cutoff_env * env;
            if (voice.lfo_rate > 0.0f) {
                cutoff += voice.lfo_depth * static_cast<float>(0.5 - 0.5 * std::cos(two_pi * voice.lfo_rate * t));
            }
            filter.set(cutoff, voice.resonance);
        }
        const float value = filter.run(sample) * env * velocity * voice.gain;
        if (frame >= 0) {
            add_to_sends(sends, frame, value * left_gain, value * right_gain);
        }
    }
}

// ---- drums ----

void play_drum(const Sends& sends, Drum drum, double start, float velocity, float pan, double length)
{
    float left_gain, right_gain;
    pan_gains(pan, left_gain, right_gain);
    Noise noise = noise_for(start, static_cast<std::uint32_t>(drum) + 11u);
    Filter filter;
    // Each kind's length in seconds. The filtered kinds set their filter once here, and the riser
    // re-sets it as it sweeps. Kick, boom and rim never run the filter.
    double seconds = 0.5;
    switch (drum) {
    case Drum::kick: seconds = 0.5; break;
    case Drum::boom: seconds = 2.5; break;
    case Drum::snare: seconds = 0.45; filter.set(3200.0f, 0.3f); break;
    case Drum::clap: seconds = 0.5; filter.set(1400.0f, 0.45f); break;
    case Drum::closed_hat: seconds = 0.12; filter.set(7500.0f, 0.2f); break;
    case Drum::open_hat: seconds = 0.6; filter.set(7000.0f, 0.2f); break;
    case Drum::crash: seconds = 3.0; filter.set(5000.0f, 0.1f); break;
    case Drum::rim: seconds = 0.2; break;
    case Drum::riser: seconds = length; break;
    }
    // The riser ends where it is placed: it starts `length` earlier.
    const double begin = drum == Drum::riser ? start - length : start;
    const int first = frame_at(begin);
    // A riser lasts its length, so with the default length of 0 it renders nothing.
    const int count = frame_at(seconds);
    const int frames = frames_of(sends);
    double phase = 0.0;
    for (int n = 0; n < count; ++n) {
        const int frame = first + n;
        if (frame >= frames) {
            break;
        }
        const double t = static_cast<double>(n) / sample_rate;
        float value = 0.0f;
        float band = 0.0f, high = 0.0f;
        switch (drum) {
        case Drum::kick: {
            // The pitch falls from 168 Hz toward 48 Hz within a few tens of milliseconds. A 2 ms
            // noise click is added, and tanh softly clips the sum.
            const double f = 48.0 + 120.0 * std::exp(-t / 0.028);
            phase += f / sample_rate;
            value = sine(phase) * static_cast<float>(std::exp(-t / 0.32));
            value += noise.next() * static_cast<float>(std::exp(-t / 0.002)) * 0.3f;
            value = std::tanh(value * 1.4f);
            break;
        }
        case Drum::boom: {
            const double f = 38.0 + 70.0 * std::exp(-t / 0.07);
            phase += f / sample_rate;
            value = sine(phase) * static_cast<float>(std::exp(-t / 0.9));
            break;
        }
        case Drum::snare: {
            phase += 190.0 / sample_rate;
            filter.run(noise.next(), &band, &high);
            value = sine(phase) * static_cast<float>(std::exp(-t / 0.06)) * 0.55f +
                    (band * 0.8f + high * 0.5f) * static_cast<float>(std::exp(-t / 0.13));
            break;
        }
        case Drum::clap: {
            filter.run(noise.next(), &band);
            // In the first 30 ms the burst decay restarts every 10 ms, giving three bursts. From
            // 20 ms on, a longer tail with a 0.11 s time constant is added.
            const double bursts = t < 0.03 ? std::exp(-std::fmod(t, 0.01) / 0.003) : 0.0;
            value = band * 2.2f * static_cast<float>(bursts + std::exp(-t / 0.11) * (t >= 0.02 ? 1.0 : 0.0));
            break;
        }
        case Drum::closed_hat:
            filter.run(noise.next(), nullptr, &high);
            value = high * static_cast<float>(std::exp(-t / 0.025)) * 0.6f;
            break;
        case Drum::open_hat:
            filter.run(noise.next(), nullptr, &high);
            value = high * static_cast<float>(std::exp(-t / 0.2)) * 0.5f;
            break;
        case Drum::crash:
            filter.run(noise.next(), nullptr, &high);
            value = high * static_cast<float>(std::exp(-t / 0.9)) * 0.55f;
            break;
        case Drum::rim: {
            phase += 880.0 / sample_rate;
            // A second partial at 2.76 times the pitch, quieter and decaying with the first.
            value = (sine(phase) * 0.8f + sine(phase * 2.76) * 0.3f) *
                    static_cast<float>(std::exp(-t / 0.035));
            break;
        }
        case Drum::riser: {
            // Every 16 frames the band-pass moves up exponentially, from 300 Hz at the start to
            // 9000 Hz at the end. The level rises with progress squared, so halfway gives a
            // quarter of full level times 1.2.
            const double progress = t / length;
            if ((n & 15) == 0) {
                filter.set(static_cast<float>(300.0 * std::pow(30.0, progress)), 0.55f);
            }
            filter.run(noise.next(), &band);
            value = band * static_cast<float>(progress * progress) * 1.2f;
            break;
        }
        }
        value *= velocity;
        if (frame >= 0) {
            add_to_sends(sends, frame, value * left_gain, value * right_gain);
        }
    }
}

// ---- effects ----

void add_delay(Stereo& out, const Stereo& in, double seconds, float feedback, float wet)
{
    // Each frame reads what was written `length` frames earlier, adds it to out at the wet level,
    // then stores the input plus the crossed, dulled feedback. The right input enters at 0.3 of
    // its level, so the echoes start mostly from the left and bounce. out must be at least as long
    // as in.
    const std::size_t length = static_cast<std::size_t>(frame_at(seconds));
    std::vector<float> left(length, 0.0f), right(length, 0.0f);
    float tone_left = 0.0f, tone_right = 0.0f;
    std::size_t at = 0;
    for (std::size_t n = 0; n < in.left.size(); ++n) {
        const float from_left = left[at], from_right = right[at];
        out.left[n] += from_left * wet;
        out.right[n] += from_right * wet;
        // Ping-pong: each side feeds the other, a little duller each time.
        tone_left += (from_right - tone_left) * 0.45f;
        tone_right += (from_left - tone_right) * 0.45f;
        left[at] = in.left[n] + tone_left * feedback;
        right[at] = in.right[n] * 0.3f + tone_right * feedback;
        at = at + 1 == length ? 0 : at + 1;
    }
}

// Schroeder-Moorer reverb: eight damped combs and four all-passes a side.
struct Comb {
    std::vector<float> line;
    std::size_t at = 0;
    float store = 0.0f;
    // A feedback comb whose feedback passes through a one-pole low pass: damping 0 keeps each
    // repeat whole, and more damping darkens it. The feedback, which add_reverb passes as room,
    // sets the length of the tail.
    float run(float x, float feedback, float damping)
    {
        const float y = line[at];
        store = y * (1.0f - damping) + store * damping;
        line[at] = x + store * feedback;
        at = at + 1 == line.size() ? 0 : at + 1;
        return y;
    }
};

struct AllPass {
    std::vector<float> line;
    std::size_t at = 0;
    float run(float x)
    {
        // Returns the delayed value minus the input and stores the input plus half the delayed
        // value, smearing the echoes of the combs.
        const float delayed = line[at];
        const float y = delayed - x;
        line[at] = x + delayed * 0.5f;
        at = at + 1 == line.size() ? 0 : at + 1;
        return y;
    }
};

void add_reverb(Stereo& out, const Stereo& in, float room, float damping, float wet)
{
    // Delay lengths in frames. The right side's lines are 23 frames longer, so the two sides
    // differ and spread into stereo.
    static const int comb_lengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int allpass_lengths[4] = {556, 441, 341, 225};
    static const int spread = 23;
    Comb combs[2][8];
    AllPass passes[2][4];
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 8; ++i) {
            combs[side][i].line.assign(static_cast<std::size_t>(comb_lengths[i] + side * spread), 0.0f);
        }
        for (int i = 0; i < 4; ++i) {
            passes[side][i].line.assign(static_cast<std::size_t>(allpass_lengths[i] + side * spread), 0.0f);
        }
    }
    for (std::size_t n = 0; n < in.left.size(); ++n) {
        // One mono input from both channels, scaled down to keep the sum of the eight combs
        // moderate.
        const float input = (in.left[n] + in.right[n]) * 0.015f;
        float sides[2] = {0.0f, 0.0f};
        for (int side = 0; side < 2; ++side) {
            float sum = 0.0f;
            for (Comb& comb : combs[side]) {
                sum += comb.run(input, room, damping);
            }
            for (AllPass& pass : passes[side]) {
                sum = pass.run(sum);
            }
            sides[side] = sum;
        }
        out.left[n] += sides[0] * wet;
        out.right[n] += sides[1] * wet;
    }
}

// Only the frames that both buffers have are mixed; each right channel is read at the indices of
// its left.
void mix_into(Stereo& out, const Stereo& in, float gain)
{
    for (std::size_t n = 0; n < out.left.size() && n < in.left.size(); ++n) {
        out.left[n] += in.left[n] * gain;
        out.right[n] += in.right[n] * gain;
    }
}

}  // namespace synth
