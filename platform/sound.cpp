// The music layer on SDL2_mixer. Standard error belongs to the image
// messages alone, so whatever SDL or the audio back end (ALSA, for one,
// prints several lines when there is no device) would say is kept off it.
#include "platform/sound.h"

#include "platform/music_file.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace sound {

struct Stream {
    Mix_Music* music;
};

static const int mix_rate = 44100;
static const int mixing_channels = 32;
static const int output_channels = 2;   // stated: the default may open more and garble the stream
static const int chunk_samples = 4096;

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

// Opens only a regular Ogg Vorbis file that ends with a whole page near its
// end (the capture tool takes the same files). Opening without blocking
// matters: a FIFO under the music's name would otherwise wait for a writer
// forever, before the show's first frame. And the Vorbis library finds a
// track's length by searching back from the end for the last page, at a cost
// the square of the distance: a track followed by a gigabyte of zeros would
// never finish opening.
static SDL_RWops* open_music_file(const char* file)
{
    const int fd = open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* stream = nullptr;
    if (music_fault(fd).empty()) {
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
