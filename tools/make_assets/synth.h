// A small synthesizer for the show's music: band-limited oscillators,
// envelopes, a resonant filter, drums, a stereo delay and a reverb, all
// rendered offline into float buffers at 44.1 kHz.
#pragma once

#include <cstdint>
#include <vector>

namespace synth {

const int sample_rate = 44100;

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

Stereo make_stereo(double seconds);
int frame_at(double seconds);

float note_frequency(float midi_note);

// Waveforms of the melodic voices.
enum class Wave { sine, triangle, saw, square, supersaw, bell };

struct Voice {
    Wave wave;
    float attack, decay, sustain, release;   // seconds, sustain as a level
    float cutoff;          // filter cutoff in Hz at sustain
    float cutoff_env;      // extra cutoff in Hz at the envelope's peak
    float resonance;       // 0 .. 1
    float lfo_rate;        // Hz of a cutoff wobble, 0 for none
    float lfo_depth;       // Hz
    float detune;          // cents between the supersaw's voices / chorus
    float gain;
};

// Where a sound goes: a buffer and the gain it is added with. A note is
// rendered once and added to each of its sends.
struct Send {
    Stereo* bus;
    float gain;
};
const int max_sends = 3;
struct Sends {
    Send to[max_sends];
};

// Adds one note: start and length in seconds (the release follows the
// length), pan -1 (left) .. 1 (right).
void play_note(const Sends& sends, const Voice& voice, double start, double length, float midi_note, float velocity,
               float pan);

enum class Drum { kick, snare, clap, closed_hat, open_hat, crash, rim, boom, riser };

// Adds one drum hit; for the riser, `length` is the time it rises over.
void play_drum(const Sends& sends, Drum drum, double start, float velocity, float pan, double length = 0.0);

// Effects on a whole buffer, written into `out` (added).
void add_delay(Stereo& out, const Stereo& in, double seconds, float feedback, float wet);
void add_reverb(Stereo& out, const Stereo& in, float room, float damping, float wet);

// Mixes `in` into `out` with a gain.
void mix_into(Stereo& out, const Stereo& in, float gain);

}  // namespace synth
