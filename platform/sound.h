// The music layer: open the output, open a streamed track, play it. Three
// calls at start-up, then the music plays on by itself in the background.
// Every failure is silent and harmless; the show runs on without sound.
#pragma once

namespace sound {

struct Stream;

// Keep sounding when the window loses the input focus (as it always does here).
constexpr unsigned init_play_unfocused = 2;
// The stream starts over from its beginning when it ends.
constexpr unsigned stream_loop = 2;

// Opens stereo output at mix_rate Hz with the given number of mixing channels.
bool Init(int mix_rate, int channels, unsigned flags);
// Opens a music file (Ogg Vorbis) for streaming; length 0 means the whole
// file. Returns null when the output is not open or the file is unusable.
Stream* StreamOpen(const char* file, unsigned mode, int offset, int length);
// Starts the stream; a null stream plays nothing and returns false.
bool StreamPlay(int channel, Stream* stream);

}  // namespace sound
