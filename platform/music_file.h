// Whether a file can be the show's music, told in constant time before any
// decoder opens it: a decoder would block on a FIFO, and the Vorbis
// library's search for the last page takes time quadratic in a tail that
// holds no page. Shared by the program's music layer and the capture tool,
// so that both take and refuse the same files.
#pragma once

#include <string>

namespace sound {

// The largest Ogg page: a 27-byte header, 255 lacing values, 255 x 255 bytes.
constexpr long max_page_bytes = 27 + 255 + 255 * 255;

// Empty when the file is a regular file holding an Ogg Vorbis stream with a
// whole page (its checksum right) within two pages of its end; otherwise
// why it is not ("is not a regular file", ...), to follow the file's name
// in a message. Reads at most the first page and the last two.
std::string music_file_fault(const char* path);

// Whether the file's last bytes are the end of a whole page: a track that
// passes the check above but is cut off inside its last page plays as far
// as it goes in the program, but cannot be looped by ffmpeg.
bool music_file_ends_whole(const char* path);

}  // namespace sound
