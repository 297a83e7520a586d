// Whether a file can be the show's music, told before any decoder opens it
// (in constant time, but for a chained file): a decoder would block on a
// FIFO, the Vorbis library's search for the last page takes time quadratic
// in a tail that holds no page, and it keeps the headers of every track of
// a chain. Shared by the program's music layer and the capture tool,
// so that both take and refuse the same files.
#pragma once

#include <string>

namespace sound {

// The largest Ogg page: a 27-byte header, 255 lacing values, 255 x 255 bytes.
constexpr long max_page_bytes = 27 + 255 + 255 * 255;

// The most logical streams a chained file may begin. The Vorbis library
// reads and keeps the headers of every track of a chain when it opens it,
// about 36 KiB of memory a track: a chain of 20 000 short tracks (99 MB)
// raised the program's peak from 147 MB to 857 MB and took 10 s to open.
// The show's music is one track; a chain of a hundred short tracks adds
// 7 MB.
constexpr int most_chained_streams = 100;

// Empty when the file is a regular file holding an Ogg Vorbis stream with a
// whole page (its checksum right) within two pages of its end, and chains
// at most most_chained_streams streams; otherwise why it is not ("is not a
// regular file", ...), to follow the file's name in a message. Reads the
// first page and the last two; only a file whose last page belongs to
// another stream than its first (a chain, in the Vorbis library's eyes) is
// read through, up to its last page or the stream beyond the limit.
std::string music_file_fault(const char* path);
// The same for a file already open (without blocking, so a FIFO does not
// wait for a writer); reads it with pread, so its offset stays where it is.
std::string music_fault(int fd);

// Whether the file's last bytes are the end of a whole page: a track that
// passes the check above but is cut off inside its last page plays as far
// as it goes in the program, but cannot be looped by ffmpeg.
bool music_file_ends_whole(const char* path);

}  // namespace sound
