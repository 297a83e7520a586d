// The music layer on SDL2_mixer. Standard error belongs to the image
// messages alone, so whatever SDL or the audio back end (ALSA, for one,
// prints several lines when there is no device) would say is kept off it.
#include "platform/sound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace sound {

struct Stream {
    Mix_Music* music;
};

static const int mix_rate = 44100;
static const int mixing_channels = 32;
static const int output_channels = 2;   // stated: the default may open more and garble the stream
static const int chunk_samples = 4096;

// An Ogg page: a 27-byte header, a table of up to 255 segment sizes, then up
// to 255 segments of up to 255 bytes.
static const std::size_t page_header_bytes = 27;
static const std::size_t largest_page = page_header_bytes + 255 + 255 * 255;   // 65 307
// Where a whole page must begin for a file to count as Ogg: within two
// pages of the end, so a file cut off inside its last page still plays.
static const std::size_t tail_bytes = 2 * largest_page;

// Sends file descriptor 2 to /dev/null for as long as it lives.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null_fd >= 0) {
            dup2(null_fd, STDERR_FILENO);
            close(null_fd);
        }
    }
    ~QuietStderr()
    {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

static void discard_log(void*, int, SDL_LogPriority, const char*) {}

static bool output_open = false;

bool Init()
{
    QuietStderr quiet;
    SDL_LogSetOutputFunction(discard_log, nullptr);
    // SDL would otherwise catch SIGINT and SIGTERM and only post a quit
    // event that nothing reads: Ctrl-C, `timeout` or a closing desktop
    // session could not stop the show.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudioDevice(mix_rate, MIX_DEFAULT_FORMAT, output_channels, chunk_samples, nullptr, 0) != 0) {
        return false;
    }
    Mix_AllocateChannels(mixing_channels);
    output_open = true;
    return true;
}

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, zero
// start, taken over the page with its own checksum field read as zero.
static std::uint32_t page_checksum(const unsigned char* page, std::size_t size)
{
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc ^= std::uint32_t{byte} << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

// Whether a whole page with a right checksum starts at tail[at].
static bool page_at(const std::vector<unsigned char>& tail, std::size_t at)
{
    if (tail.size() - at < page_header_bytes || tail[at] != 'O' || tail[at + 1] != 'g' || tail[at + 2] != 'g' ||
        tail[at + 3] != 'S' || tail[at + 4] != 0) {
        return false;
    }
    const std::size_t segments = tail[at + 26];
    if (tail.size() - at < page_header_bytes + segments) {
        return false;
    }
    std::size_t size = page_header_bytes + segments;
    for (std::size_t s = 0; s < segments; ++s) {
        size += tail[at + page_header_bytes + s];
    }
    if (tail.size() - at < size) {
        return false;
    }
    const std::uint32_t stored = std::uint32_t{tail[at + 22]} | std::uint32_t{tail[at + 23]} << 8 |
                                 std::uint32_t{tail[at + 24]} << 16 | std::uint32_t{tail[at + 25]} << 24;
    return page_checksum(&tail[at], size) == stored;
}

// The Vorbis library finds a track's length by searching back from the end
// for the last page, and that search costs the square of the distance: a
// valid track followed by a gigabyte of zeros would never finish opening.
// A file whose last whole page lies within two pages of its end is found at
// once; any other is refused here, after reading at most that much.
static bool ends_with_a_page(int fd, off_t file_size)
{
    const std::size_t length = static_cast<std::size_t>(file_size) < tail_bytes
                                   ? static_cast<std::size_t>(file_size) : tail_bytes;
    std::vector<unsigned char> tail(length);
    if (pread(fd, tail.data(), length, file_size - static_cast<off_t>(length)) != static_cast<ssize_t>(length)) {
        return false;
    }
    for (std::size_t at = 0; at < length; ++at) {
        if (page_at(tail, at)) {
            return true;
        }
    }
    return false;
}

// Opens only a regular file that ends as an Ogg file does. Opening without
// blocking matters: a FIFO under the music's name would otherwise wait for
// a writer forever, before the show's first frame.
static SDL_RWops* open_music_file(const char* file)
{
    const int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status;
    std::FILE* stream = nullptr;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ends_with_a_page(fd, status.st_size)) {
        stream = fdopen(fd, "rb");
    }
    if (stream == nullptr) {
        close(fd);
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromFP(stream, SDL_TRUE);
    if (source == nullptr) {
        std::fclose(stream);
    }
    return source;
}

Stream* StreamOpen(const char* file)
{
    if (!output_open) {
        return nullptr;
    }
    SDL_RWops* source = open_music_file(file);
    if (source == nullptr) {
        return nullptr;
    }
    QuietStderr quiet;
    Mix_Music* music = Mix_LoadMUS_RW(source, 1);   // closes the file on failure too
    if (music == nullptr) {
        return nullptr;
    }
    // Kept for the whole run: the process exit releases it.
    static Stream stream;
    stream.music = music;
    return &stream;
}

bool StreamPlay(Stream* stream)
{
    if (stream == nullptr) {
        return false;
    }
    QuietStderr quiet;
    const int forever = -1;
    return Mix_PlayMusic(stream->music, forever) == 0;
}

}  // namespace sound
