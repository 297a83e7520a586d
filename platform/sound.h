// The music layer: open the output, open a streamed track, play it. Three
// calls at start-up, then the music plays on by itself in the background,
// starting over whenever it ends. Every failure is silent and harmless; the
// show runs on without sound.
#pragma once

namespace sound {

struct Stream;

// Opens stereo output at 44 100 Hz with 32 mixing channels. Leaves SIGINT
// and SIGTERM their default actions, so they end the show at once.
bool Init();
// Opens a music file (Ogg Vorbis) for streaming. Returns null when the output
// is not open or the file is unusable: not a regular file (a FIFO would
// block), not Ogg Vorbis, or not ending with an Ogg page near its end.
Stream* StreamOpen(const char* file);
// Starts the stream; a null stream plays nothing and returns false.
bool StreamPlay(Stream* stream);

}  // namespace sound
