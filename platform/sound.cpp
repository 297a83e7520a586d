// The music layer on SDL2_mixer. Standard error belongs to the image
// messages alone, so whatever SDL or the audio back end (ALSA, for one,
// prints several lines when there is no device) would say is kept off it.
#include "platform/sound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace sound {

struct Stream {
    Mix_Music* music;
    bool loop;
};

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

bool Init(int mix_rate, int channels, unsigned)
{
    QuietStderr quiet;
    SDL_LogSetOutputFunction(discard_log, nullptr);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudioDevice(mix_rate, MIX_DEFAULT_FORMAT, output_channels, chunk_samples, nullptr, 0) != 0) {
        return false;
    }
    Mix_AllocateChannels(channels);
    output_open = true;
    return true;
}

Stream* StreamOpen(const char* file, unsigned mode, int, int)
{
    if (!output_open) {
        return nullptr;
    }
    QuietStderr quiet;
    Mix_Music* music = Mix_LoadMUS(file);
    if (music == nullptr) {
        return nullptr;
    }
    // Kept for the whole run: the process exit releases it.
    static Stream stream;
    stream.music = music;
    stream.loop = (mode & stream_loop) != 0;
    return &stream;
}

bool StreamPlay(int, Stream* stream)
{
    if (stream == nullptr) {
        return false;
    }
    QuietStderr quiet;
    return Mix_PlayMusic(stream->music, stream->loop ? -1 : 1) == 0;
}

}  // namespace sound
