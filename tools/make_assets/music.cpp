// The score. Each scene has its own section, with its own tempo, key and
// instruments, over the scene's window in the show's table; a riser leads into
// every change and a crash marks it. The credits' fade takes the music down
// with the picture, and the track ends in silence, so its loop is clean.
#include "tools/make_assets/music.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace assets {

using synth::Drum;
using synth::Stereo;
using synth::Voice;
using synth::Wave;

// ---- instruments ----
//                                 wave            att    dec    sus   rel   cutoff env    res   lfo   depth  det  gain
static const Voice pad         = {Wave::supersaw, 1.2f,  2.0f,  0.8f, 2.5f, 900,   700,   0.2f, 0.1f, 500,   18,  0.10f};
// Unlike pad, the bass attacks in a few milliseconds and releases quickly, with a low cutoff of
// 220 opened by an envelope amount of 1500, so each short eighth note gets a bite; cube_lattice
// copies it per bar and changes its wave and cutoffs.
static const Voice bass        = {Wave::saw,      0.004f, 0.16f, 0.45f, 0.06f, 220, 1500,  0.5f, 0.0f, 0,     0,   0.34f};
static const Voice sub_bass    = {Wave::sine,     0.01f, 0.6f,  0.85f, 0.3f, 900,   0,     0.0f, 0.0f, 0,     0,   0.55f};
// A sustain of zero means the note dies away within its decay whatever length it is given, which
// suits the sixteenth-note arpeggios that use it.
static const Voice pluck       = {Wave::saw,      0.002f, 0.12f, 0.0f, 0.12f, 500,  3500,  0.35f, 0.0f, 0,    0,   0.12f};
static const Voice lead        = {Wave::square,   0.01f, 0.3f,  0.7f, 0.2f, 1300,  2400,  0.3f, 0.0f, 0,     0,   0.12f};
static const Voice big_lead    = {Wave::supersaw, 0.01f, 0.4f,  0.7f, 0.25f, 2200, 3000,  0.2f, 0.0f, 0,     24,  0.10f};
// Zero sustain with a long release: the bell rings out past its note length, so bell_motif can
// give each note exactly one step.
static const Voice bell        = {Wave::bell,     0.002f, 0.7f, 0.0f, 1.2f, 9000,  0,     0.0f, 0.0f, 0,     0,   0.15f};
static const Voice pizzicato   = {Wave::triangle, 0.002f, 0.16f, 0.0f, 0.14f, 3200, 0,    0.0f, 0.0f, 0,     0,   0.30f};
static const Voice stab        = {Wave::supersaw, 0.004f, 0.14f, 0.0f, 0.2f, 1400, 2600,  0.25f, 0.0f, 0,    20,  0.09f};

// Note numbers count twelve to the octave, as every "+ 12" in this file moves a note an octave up;
// tones[0] is the lowest tone, which arpeggio and puzzle lift an octave for their top note.
struct Chord {
    int root;        // bass note
    int tones[4];    // the chord in the middle register
};

static const Chord a_minor = {45, {57, 60, 64, 67}};
static const Chord f_major = {41, {53, 57, 60, 64}};
static const Chord c_major = {48, {55, 60, 64, 67}};
static const Chord g_major = {43, {55, 59, 62, 67}};
static const Chord d_minor = {38, {57, 62, 65, 69}};
static const Chord b_flat = {46, {58, 62, 65, 70}};
static const Chord e_minor = {40, {55, 59, 64, 67}};
static const Chord d_major = {38, {57, 62, 66, 69}};
static const Chord f_major7 = {41, {57, 60, 64, 65}};
static const Chord e_minor7 = {40, {55, 59, 62, 64}};
static const Chord d_minor7 = {38, {53, 57, 60, 62}};
static const Chord c_major7 = {36, {55, 59, 60, 64}};

// Every progression holds exactly four chords because the parts index them by bar % 4, so each
// progression repeats every four bars.
static const Chord tunnel_chords[4] = {a_minor, f_major, c_major, g_major};
static const Chord cube_chords[4] = {d_minor, b_flat, f_major, c_major};
static const Chord lattice_chords[4] = {e_minor, c_major, g_major, d_major};
static const Chord puzzle_chords[4] = {c_major, a_minor, f_major, g_major};
static const Chord blob_chords[4] = {f_major7, e_minor7, d_minor7, c_major7};

// The theme: eight bars of eighth notes over A minor, F, C, G (twice);
// hold marks a note held on, rest a silence.
static const int hold = -1;
// Both markers are negative so melody skips them with one `< 0` test; a hold instead lengthens the
// note before it.
static const int rest = -2;
// Each row is one bar of eight eighths; melody picks rows by its own bar count modulo 8, so every
// call starts from the theme's first bar.
static const int theme[8][8] = {
    {76, hold, 81, hold, 79, 76, 74, 72},   {69, hold, 72, hold, 74, 72, 69, rest},
    {67, hold, 72, hold, 76, hold, 74, 72}, {71, hold, hold, 74, hold, 71, 67, rest},
    {76, hold, 81, hold, 83, hold, 84, 83}, {81, hold, 79, hold, 77, 76, 72, rest},
    {76, hold, 79, hold, 84, hold, 83, 79}, {83, hold, hold, 81, 79, hold, 74, rest},
};

// The bell motif of the title and the credits.
static const int motif[] = {76, 81, 83, 84, 83, 79, 76, rest, 74, 76, 81, rest, 79, 76, 74, 72};

// ---- the parts of a section ----

struct Section {
    // start and end are in seconds, converted from the table's milliseconds.
    double start;
    double end;
    double bpm;
    // Seconds per beat, e.g. 60 / 124 ≈ 0.484 s at 124 bpm.
    double beat() const { return 60.0 / bpm; }
    double at(double beats) const { return start + beats * beat(); }
    // Whole bars only, rounded down: a 16 s window at 120 bpm has 2 s bars and gives 8; a trailing
    // part bar is left to the pads' release and the next scene.
    int bars() const { return static_cast<int>((end - start) / (4.0 * beat())); }
};

// A scene's window from the show's table, in seconds, at its part's tempo.
static Section section(const SceneWindow& scene, double bpm)
{
    return Section{scene.start / 1000.0, scene.end / 1000.0, bpm};
}

// Where the parts of the music go: straight out, into the echo, into the hall.
struct Buses {
    Stereo dry;
    Stereo echo;
    Stereo hall;
};

// A Sends has three slots; unused ones carry a null bus and zero gain. Every helper sends full
// level dry.
static synth::Sends dry(Buses& b) { return synth::Sends{{{&b.dry, 1.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}}}; }
static synth::Sends dry_hall(Buses& b, float hall)
{
    return synth::Sends{{{&b.dry, 1.0f}, {&b.hall, hall}, {nullptr, 0.0f}}};
}
static synth::Sends dry_echo(Buses& b, float echo)
{
    return synth::Sends{{{&b.dry, 1.0f}, {&b.echo, echo}, {nullptr, 0.0f}}};
}
static synth::Sends all_three(Buses& b, float echo, float hall)
{
    return synth::Sends{{{&b.dry, 1.0f}, {&b.echo, echo}, {&b.hall, hall}}};
}

// The four tones are spread left to right at pans -0.6, -0.2, 0.2 and 0.6, each with a 0.6 send to
// the hall.
static void play_chord(Buses& b, const Voice& v, double start, double length, const Chord& c, float velocity)
{
    for (int i = 0; i < 4; ++i) {
        const float pan = -0.6f + 0.4f * i;
        synth::play_note(dry_hall(b, 0.6f), v, start, length, static_cast<float>(c.tones[i]), velocity, pan);
    }
}

// One chord per bar, held for 98% of the bar so chords don't run into each other; the chord is
// chosen by the bar's own index, so starting later keeps it in step with the other parts.
static void pads(Buses& b, const Section& s, const Chord* chords, int first_bar, float velocity)
{
    const double bar = 4.0 * s.beat();
    for (int i = first_bar; i < s.bars(); ++i) {
        play_chord(b, pad, s.at(i * 4.0), bar * 0.98, chords[i % 4], velocity);
    }
}

// beats are offsets within the bar and count says how many of them to use, so tunnel_a's last bar
// passes the four-beat list with count 2 and kicks only on beats 0 and 1. last_bar is clipped to
// the section's bars.
static void kicks(Buses& b, const Section& s, int first_bar, int last_bar, const double* beats, int count, float velocity)
{
    for (int i = first_bar; i < std::min(last_bar, s.bars()); ++i) {
        for (int k = 0; k < count; ++k) {
            synth::play_drum(dry(b), Drum::kick, s.at(i * 4.0 + beats[k]), velocity, 0.0f);
        }
    }
}

// Beats are counted from 0, so 1.0 and 3.0 are the bar's second and fourth beats.
static void backbeat(Buses& b, const Section& s, int first_bar, int last_bar, Drum drum, float velocity)
{
    for (int i = first_bar; i < std::min(last_bar, s.bars()); ++i) {
        for (double beat : {1.0, 3.0}) {
            synth::play_drum(dry_hall(b, 0.5f), drum, s.at(i * 4.0 + beat), velocity, 0.05f);
        }
    }
}

// Hats on a grid of `per_beat` steps, louder on the beat's offbeat.
static void hats(Buses& b, const Section& s, int first_bar, int last_bar, int per_beat, float velocity)
{
    for (int i = first_bar; i < std::min(last_bar, s.bars()); ++i) {
        for (int step = 0; step < 4 * per_beat; ++step) {
            // With per_beat 4 the loud step is step % 4 == 2, the "and" of each beat; with
            // per_beat 2 it is the odd step.
            const bool offbeat = step % per_beat == per_beat / 2;
            synth::play_drum(dry(b), Drum::closed_hat, s.at(i * 4.0 + static_cast<double>(step) / per_beat),
                             velocity * (offbeat ? 1.0f : 0.55f), step % 2 == 0 ? 0.3f : -0.3f);
        }
    }
}

static void open_hats(Buses& b, const Section& s, int first_bar, int last_bar, float velocity)
{
    for (int i = first_bar; i < std::min(last_bar, s.bars()); ++i) {
        for (int beat = 0; beat < 4; ++beat) {
            // One open hat on the "and" of each of the four beats.
            synth::play_drum(dry(b), Drum::open_hat, s.at(i * 4.0 + beat + 0.5), velocity, -0.2f);
        }
    }
}

// Eighth-note bass on the chord's root, an octave up on the off eighths.
static void driving_bass(Buses& b, const Section& s, const Chord* chords, int first_bar, int last_bar, int per_beat,
                         const Voice& voice, float velocity)
{
    const double step = s.beat() / per_beat;
    for (int i = first_bar; i < std::min(last_bar, s.bars()); ++i) {
        const Chord& c = chords[i % 4];
        for (int n = 0; n < 4 * per_beat; ++n) {
            // With per_beat 2 there are eight steps and steps 3 and 7 jump an octave; with
            // per_beat 4 there are sixteen and steps 3, 6, 7, 11, 14 and 15 do. Steps on a beat
            // play at full velocity, the rest at 80%.
            const bool up = n % 4 == 3 || (per_beat == 4 && n % 8 == 6);
            synth::play_note(dry(b), voice, s.at(i * 4.0) + n * step, step * 0.7, static_cast<float>(c.root + (up ? 12 : 0)),
                             velocity * (n % per_beat == 0 ? 1.0f : 0.8f), 0.0f);
        }
    }
}

// Sixteenth notes up and down the chord, an octave above it, into the echo.
static void arpeggio(Buses& b, const Section& s, const Chord* chords, int first_bar, int last_bar, const Voice& voice,
                     int octave, float velocity)
{
    // Up tones 0 to 3, index 4 meaning tones[0] an octave up, then back down; sixteen sixteenths
    // make two passes of this order per bar.
    static const int order[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    const double step = s.beat() / 4.0;
    for (int i = first_bar; i < std::min(last_bar, s.bars()); ++i) {
        const Chord& c = chords[i % 4];
        for (int n = 0; n < 16; ++n) {
            const int index = order[n % 8];
            const int note = index == 4 ? c.tones[0] + 12 : c.tones[index];
            const float pan = (n % 2 == 0 ? -0.45f : 0.45f);
            const double time = s.at(i * 4.0) + n * step;
            const float v = velocity * (n % 4 == 0 ? 1.0f : 0.7f);
            synth::play_note(dry_echo(b, 0.6f), voice, time, step * 0.8, static_cast<float>(note + 12 * octave), v, pan);
        }
    }
}

// The theme from bar `first_bar`, `count` bars of it, shifted by `transpose`.
static void melody(Buses& b, const Section& s, int first_bar, int count, const Voice& voice, int transpose, float velocity)
{
    const double eighth = s.beat() / 2.0;
    // Stops at `count` bars or at the section's last whole bar, whichever comes first.
    for (int bar = 0; bar < count && first_bar + bar < s.bars(); ++bar) {
        const int* notes = theme[bar % 8];
        for (int n = 0; n < 8; ++n) {
            if (notes[n] < 0) {
                continue;
            }
            // Holds are counted only inside the bar, so a note never carries over a bar line. E.g.
            // {76, hold, 81, ...}: 76 lasts two eighths, sounded for 92% of that.
            int length = 1;
            while (n + length < 8 && notes[n + length] == hold) {
                ++length;
            }
            const double time = s.at((first_bar + bar) * 4.0) + n * eighth;
            const float note = static_cast<float>(notes[n] + transpose);
            synth::play_note(all_three(b, 0.45f, 0.5f), voice, time, length * eighth * 0.92, note, velocity, 0.1f);
        }
    }
}

static void bell_motif(Buses& b, double start, double step, double end, float velocity)
{
    const int count = static_cast<int>(sizeof motif / sizeof motif[0]);
    // Runs by time, not by note count: the motif wraps every 16 steps and rests still take their
    // step. In intro, steps run while 2 + 0.5·i < 10.9, so i = 0..17: the whole motif, then 76 and
    // 81 again.
    for (int i = 0; start + i * step < end; ++i) {
        const int note = motif[i % count];
        if (note == rest) {
            continue;
        }
        const float pan = (i % 2 == 0) ? -0.4f : 0.4f;
        synth::play_note(all_three(b, 0.7f, 0.8f), bell, start + i * step, step, static_cast<float>(note), velocity, pan);
    }
}

// ---- the sections ----

static void intro(Buses& b, const SceneWindow& scene)
{
    // The intro is laid out in fixed seconds, not bars, since it has no beat; the sub bass notes
    // 33 and 29 sit an octave under the chord roots 45 and 41.
    const double start = scene.start / 1000.0;
    play_chord(b, pad, start + 0.3, 6.4, Chord{45, {57, 64, 71, 72}}, 1.0f);
    play_chord(b, pad, start + 6.6, 6.2, Chord{41, {57, 64, 69, 72}}, 1.0f);
    synth::play_note(dry(b), sub_bass, start + 0.3, 6.2, 33.0f, 0.5f, 0.0f);
    synth::play_note(dry(b), sub_bass, start + 6.6, 6.0, 29.0f, 0.5f, 0.0f);
    bell_motif(b, start + 2.0, 0.5, start + 10.9, 0.8f);
}

static void tunnel_a(Buses& b, const SceneWindow& scene)
{
    const Section s = section(scene, 124.0);
    const int bars = s.bars();
    pads(b, s, tunnel_chords, 0, 0.5f);
    static const double four[] = {0, 1, 2, 3};
    // Four on the floor up to the last bar, which keeps only beats 0 and 1 before the change.
    kicks(b, s, 0, bars - 1, four, 4, 0.9f);
    kicks(b, s, bars - 1, bars, four, 2, 0.9f);
    open_hats(b, s, 2, bars, 0.35f);
    backbeat(b, s, 4, bars, Drum::clap, 0.5f);
    hats(b, s, 8, bars, 4, 0.3f);
    driving_bass(b, s, tunnel_chords, 0, bars, 2, bass, 0.9f);
    arpeggio(b, s, tunnel_chords, 4, bars, pluck, 0, 0.8f);
    // Bars 8 to 15 play the whole theme, then bars 16 to 19 its first four bars again, because
    // melody restarts the theme at each call.
    melody(b, s, 8, 8, lead, 0, 0.8f);
    melody(b, s, 16, 4, lead, 0, 0.8f);
}

static void spinning_cube(Buses& b, const SceneWindow& scene)
{
    const Section s = section(scene, 100.0);
    const int bars = s.bars();
    // The lfo rate is two cycles per beat: 100 / 60 · 2 ≈ 3.33 at this tempo, so the wobble stays
    // locked to the beat.
    const Voice wobble = {Wave::square, 0.01f, 0.3f, 0.8f, 0.1f, 180, 300, 0.65f,
                          static_cast<float>(s.bpm / 60.0 * 2.0), 1400, 0, 0.30f};
    pads(b, s, cube_chords, 0, 0.35f);
    static const double broken[] = {0, 1.5, 2.5};
    kicks(b, s, 1, bars, broken, 3, 0.9f);
    backbeat(b, s, 1, bars, Drum::snare, 0.55f);
    hats(b, s, 2, bars, 4, 0.32f);
    for (int i = 0; i < bars; ++i) {   // wobbling bass, two notes a bar
        const Chord& c = cube_chords[i % 4];
        synth::play_note(dry(b), wobble, s.at(i * 4.0), s.beat() * 1.9, static_cast<float>(c.root), 0.9f, 0.0f);
        // The second note alternates by bar between the root and the fifth above it (+7).
        synth::play_note(dry(b), wobble, s.at(i * 4.0 + 2.0), s.beat() * 1.9, static_cast<float>(c.root + (i % 2 == 0 ? 0 : 7)),
                         0.85f, 0.0f);
    }
    for (int i = 2; i < bars; ++i) {   // chord stabs on the offbeats
        for (double beat : {0.5, 2.5, 3.25}) {
            play_chord(b, stab, s.at(i * 4.0 + beat), s.beat() * 0.3, cube_chords[i % 4], 0.8f);
        }
    }
    for (int i = 6; i < bars; ++i) {   // bells answer from the sixth bar
        const Chord& c = cube_chords[i % 4];
        for (int n = 0; n < 4; ++n) {
            // Multiplying by 3 steps back one tone each beat modulo 4, starting at tone i % 4; bar
            // 6 plays tones 2, 1, 0, 3, all an octave up.
            const int note = c.tones[(n * 3 + i) % 4] + 12;
            synth::play_note(dry_echo(b, 0.7f), bell, s.at(i * 4.0 + n), s.beat(), static_cast<float>(note), 0.55f,
                             n % 2 ? 0.5f : -0.5f);
        }
    }
}

static void cube_lattice(Buses& b, const SceneWindow& scene)
{
    const Section s = section(scene, 120.0);
    const int bars = s.bars();
    pads(b, s, lattice_chords, 0, 0.3f);
    static const double four[] = {0, 1, 2, 3};
    kicks(b, s, 2, bars, four, 4, 0.85f);
    backbeat(b, s, 4, bars, Drum::clap, 0.45f);
    hats(b, s, 8, bars, 4, 0.28f);
    open_hats(b, s, 10, bars, 0.3f);
    // Bell arpeggio throughout, the crystal of the lattice.
    arpeggio(b, s, lattice_chords, 0, bars, bell, 1, 0.45f);
    // Pulse bass that opens up as the camera closes in.
    for (int i = 1; i < bars; ++i) {
        // Progress grows from 1/bars toward 1; in a 16-bar section bar 8 gives cutoff 650 and
        // envelope 1500. The voice is copied per bar so the shared bass stays unchanged.
        const float progress = static_cast<float>(i) / bars;
        Voice pulse = bass;
        pulse.wave = Wave::square;
        pulse.cutoff = 200.0f + 900.0f * progress;
        pulse.cutoff_env = 600.0f + 1800.0f * progress;
        const Chord& c = lattice_chords[i % 4];
        for (int n = 0; n < 8; ++n) {
            // Eighth notes, with the third and seventh (n = 2 and 6) an octave up.
            synth::play_note(dry(b), pulse, s.at(i * 4.0 + n * 0.5), s.beat() * 0.35,
                             static_cast<float>(c.root + (n % 4 == 2 ? 12 : 0)), 0.85f, 0.0f);
        }
    }
}

static void puzzle(Buses& b, const SceneWindow& scene)
{
    const Section s = section(scene, 105.0);
    const int bars = s.bars();
    // Every odd eighth is delayed by 8% of a beat for a light swing.
    const double swing = s.beat() * 0.08;
    static const int figure[8] = {4, 2, 3, 2, 4, 1, 2, 3};   // indices into the chord, 4 = root an octave up
    for (int i = 0; i < bars; ++i) {
        const Chord& c = puzzle_chords[i % 4];
        for (int n = 0; n < 8; ++n) {
            // The figure is read from (n + i) % 8, so it rotates one step each bar, and the whole
            // line sits an octave above the chord.
            const int note = (figure[(n + i) % 8] == 4 ? c.tones[0] + 12 : c.tones[figure[(n + i) % 8]]) + 12;
            const double time = s.at(i * 4.0 + n * 0.5) + (n % 2 == 1 ? swing : 0.0);
            if (i % 2 == 1 && n == 7) {
                continue;   // a breath at the end of every other bar
            }
            synth::play_note(dry_hall(b, 0.5f), pizzicato, time, s.beat() * 0.4, static_cast<float>(note),
                             n % 2 == 0 ? 0.9f : 0.7f, n % 2 == 0 ? -0.3f : 0.3f);
        }
        // Walking bass: root, fifth, octave, a step below the next root.
        const int next_root = puzzle_chords[(i + 1) % 4].root;
        // E.g. C major then A minor: 48, 55, 60, then 45 + 11 = 56, a step below the next root's
        // octave.
        const int walk[4] = {c.root, c.root + 7, c.root + 12, next_root + 11};
        for (int n = 0; n < 4; ++n) {
            synth::play_note(dry(b), sub_bass, s.at(i * 4.0 + n), s.beat() * 0.8, static_cast<float>(walk[n]), 0.55f, 0.0f);
        }
        for (int n = 0; n < 4; ++n) {
            // Rims on the "and" of each beat, swung like the pizzicato, alternating sides.
            synth::play_drum(dry_echo(b, 0.5f), Drum::rim, s.at(i * 4.0 + n + 0.5) + swing, 0.3f, n % 2 ? 0.5f : -0.5f);
        }
        // Drums wait one bar, so the section opens with only pizzicato and walking bass.
        if (i >= 1) {
            synth::play_drum(dry(b), Drum::kick, s.at(i * 4.0), 0.6f, 0.0f);
            synth::play_drum(dry(b), Drum::kick, s.at(i * 4.0 + 2.0), 0.5f, 0.0f);
            synth::play_drum(dry(b), Drum::snare, s.at(i * 4.0 + 3.0), 0.25f, 0.1f);
        }
    }
    pads(b, s, puzzle_chords, 0, 0.25f);
}

static void tunnel_b(Buses& b, const SceneWindow& scene)
{
    // Faster than tunnel_a: sixteenth-note bass (per_beat 4), the arpeggio an octave up, and drums
    // from the first bar.
    const Section s = section(scene, 132.0);
    const int bars = s.bars();
    pads(b, s, tunnel_chords, 0, 0.45f);
    static const double four[] = {0, 1, 2, 3};
    kicks(b, s, 0, bars, four, 4, 1.0f);
    backbeat(b, s, 0, bars, Drum::snare, 0.6f);
    backbeat(b, s, 4, bars, Drum::clap, 0.35f);
    hats(b, s, 0, bars, 4, 0.35f);
    open_hats(b, s, 4, bars, 0.3f);
    driving_bass(b, s, tunnel_chords, 0, bars, 4, bass, 0.85f);
    arpeggio(b, s, tunnel_chords, 0, bars, pluck, 1, 0.55f);
    melody(b, s, 4, 8, big_lead, 0, 0.9f);
    // Five more bars of the theme's opening, transposed up an octave (12) and softer.
    melody(b, s, 12, 5, big_lead, 12, 0.7f);
}

static void blobs(Buses& b, const SceneWindow& scene)
{
    // At 80 bpm a beat is 0.75 s, so each bar's two sub notes last 1.35 s and 0.975 s.
    const Section s = section(scene, 80.0);
    const int bars = s.bars();
    pads(b, s, blob_chords, 0, 0.7f);
    for (int i = 0; i < bars; ++i) {
        const Chord& c = blob_chords[i % 4];
        synth::play_note(dry(b), sub_bass, s.at(i * 4.0), s.beat() * 1.8, static_cast<float>(c.root), 0.9f, 0.0f);
        synth::play_note(dry(b), sub_bass, s.at(i * 4.0 + 2.5), s.beat() * 1.3, static_cast<float>(c.root + 7), 0.7f, 0.0f);
        if (i >= 1) {
            synth::play_drum(dry(b), Drum::kick, s.at(i * 4.0), 0.75f, 0.0f);
            synth::play_drum(dry(b), Drum::kick, s.at(i * 4.0 + 2.5), 0.55f, 0.0f);
            // The echo send is louder than the dry signal, so the rim's repeats stand out over its
            // first hit.
            synth::play_drum(dry_echo(b, 1.4f), Drum::rim, s.at(i * 4.0 + 2.0), 0.35f, 0.2f);
            // The snare goes only to the hall, with no dry slot, so it is heard only as reverb.
            synth::play_drum(synth::Sends{{{&b.hall, 1.0f}, {nullptr, 0.0f}, {nullptr, 0.0f}}}, Drum::snare,
                             s.at(i * 4.0 + 2.0), 0.3f, 0.0f);
        }
        if (i >= 2) {
            // Hats are laid one bar per call, as eighths (per_beat 2).
            hats(b, s, i, i + 1, 2, 0.18f);
        }
        if (i >= 4) {   // a slow bell line over the chords
            // The chord's top three tones, an octave up, falling on beats 0, 1.5 and 3.
            const int notes[3] = {c.tones[3] + 12, c.tones[2] + 12, c.tones[1] + 12};
            const double beats[3] = {0.0, 1.5, 3.0};
            for (int n = 0; n < 3; ++n) {
                synth::play_note(all_three(b, 1.0f, 1.0f), bell, s.at(i * 4.0 + beats[n]), s.beat(),
                                 static_cast<float>(notes[n]), 0.5f, n % 2 ? 0.3f : -0.3f);
            }
        }
    }
}

static void outro(Buses& b, const SceneWindow& scene)
{
    const double start = scene.start / 1000.0;
    play_chord(b, pad, start, 8.0, Chord{45, {57, 64, 71, 72}}, 1.0f);
    synth::play_note(dry(b), sub_bass, start, 8.0, 33.0f, 0.6f, 0.0f);
    // fade_start is in seconds, as master_gain compares it with the sample time, so the bells end
    // where the fade begins.
    bell_motif(b, start + 0.5, 0.5, fade_start, 0.8f);   // the bells stop as the credits start to fade
}

// A scene the score has no part for yet: pads over its window, so it is
// not silent.
static void plain_part(Buses& b, const SceneWindow& scene)
{
    // The same pads tunnel_a plays at 124 bpm, at a lower velocity.
    pads(b, section(scene, 124.0), tunnel_chords, 0, 0.4f);
}

// Each scene's part, by its display routine's name.
struct Part {
    const char* routine;
    void (*compose)(Buses&, const SceneWindow&);
};
// Looked up by comparing the scene's routine name as a string; the first match wins and a name
// with no entry gets plain_part.
static const Part parts[] = {
    {"scene_intro", intro},   {"scene_tunnel_a", tunnel_a}, {"scene_spinning_cube", spinning_cube},
    {"scene_cube_lattice", cube_lattice}, {"scene_puzzle", puzzle}, {"scene_tunnel_b", tunnel_b},
    {"scene_blobs", blobs},   {"scene_outro", outro},
};

static void compose_scene(Buses& b, const SceneWindow& scene)
{
    for (const Part& part : parts) {
        if (std::strcmp(part.routine, scene.routine) == 0) {
            part.compose(b, scene);
            return;
        }
    }
    plain_part(b, scene);
}

// A riser into every scene change, a crash and a low boom on it.
static void scene_changes(Buses& b)
{
    // A change at or before 0 s is skipped, so the show's first scene opens with no riser, crash
    // or boom.
    for (double change : scene_starts.seconds) {
        if (change <= 0.0) {
            continue;
        }
        synth::play_drum(dry(b), Drum::riser, change, 0.3f, 0.0f, 2.5);
        synth::play_drum(dry_hall(b, 0.7f), Drum::crash, change, 0.55f, 0.2f);
        synth::play_drum(dry(b), Drum::boom, change, 0.8f, 0.0f);
    }
}

// ---- the master ----

// The credits' fade, and a few milliseconds of fade-in so the first sample
// of the loop starts from silence.
static float master_gain(double t)
{
    // A linear ramp over the first 0.01 s; the fade after fade_start falls as (1 - x)², e.g. 0.25
    // halfway through, and is 0 from fade_end on.
    if (t < 0.01) {
        return static_cast<float>(t / 0.01);
    }
    if (t < fade_start) {
        return 1.0f;
    }
    if (t < fade_end) {
        const double x = (t - fade_start) / (fade_end - fade_start);
        return static_cast<float>(std::pow(1.0 - x, 2.0));
    }
    return 0.0f;
}

// Gently rounds the loudest peaks, then scales to the peak level.
static void finish(Stereo& out)
{
    // One peak across both channels, so the stereo balance is kept.
    float peak = 0.0f;
    for (std::size_t n = 0; n < out.left.size(); ++n) {
        peak = std::max(peak, std::max(std::fabs(out.left[n]), std::fabs(out.right[n])));
    }
    // drive puts the loudest sample at 1.3 in tanh and scale maps tanh(1.3) back to peak_level, so
    // that sample lands exactly on peak_level while quieter ones are squeezed less. A silent track
    // keeps drive 1 and stays silent.
    const float drive = peak > 0.0f ? 1.3f / peak : 1.0f;
    const float scale = peak_level / std::tanh(1.3f);
    for (std::size_t n = 0; n < out.left.size(); ++n) {
        out.left[n] = std::tanh(out.left[n] * drive) * scale;
        out.right[n] = std::tanh(out.right[n] * drive) * scale;
    }
}

Stereo compose_music()
{
    // The three buses and the output all span music_length, so every part writes into the same
    // timeline.
    Buses b{synth::make_stereo(music_length), synth::make_stereo(music_length), synth::make_stereo(music_length)};
    for (const SceneWindow& scene : show_timeline.scenes) {   // in time order, the order of the mix
        compose_scene(b, scene);
    }
    scene_changes(b);

    Stereo out = synth::make_stereo(music_length);
    synth::mix_into(out, b.dry, 1.0f);
    Stereo echoes = synth::make_stereo(music_length);
    // A single delay time for the whole track, three sixteenths at 124 bpm (≈ 0.363 s), whatever
    // the section's tempo.
    synth::add_delay(echoes, b.echo, 60.0 / 124.0 * 0.75, 0.45f, 1.0f);
    synth::mix_into(out, echoes, 0.7f);
    // The echoes also go into the hall, so the repeats are reverberated along with the rest.
    synth::mix_into(b.hall, echoes, 0.5f);
    synth::add_reverb(out, b.hall, 0.86f, 0.35f, 2.2f);

    // The gain is applied before finish, so the peak that finish measures is taken from the faded
    // signal.
    for (std::size_t n = 0; n < out.left.size(); ++n) {
        const float gain = master_gain(static_cast<double>(n) / synth::sample_rate);
        out.left[n] *= gain;
        out.right[n] *= gain;
    }
    finish(out);
    return out;
}

}  // namespace assets
