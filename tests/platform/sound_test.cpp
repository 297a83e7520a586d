// The music layer on the real SDL2_mixer: stereo output at 44 100 Hz with
// 32 mixing channels, a track that starts over when it ends, and every
// failure silent and harmless. Each case runs in a child process of its own,
// because the audio output is opened once per process.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/music_file.h"
#include "platform/sound.h"

namespace {

std::string folder;
std::string short_track;   // a valid Ogg Vorbis track of a quarter second

class Sound : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char name[] = "/tmp/ostrel-sound-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        short_track = folder + "/short.ogg";
        const std::string make = "ffmpeg -nostdin -loglevel error -f lavfi -i sine=frequency=440:duration=0.25 "
                                 "-ac 2 -c:a libvorbis '" + short_track + "'";
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + folder + "'").c_str()); }
};

// Ends the child with status 0 if the condition holds, else with 1 and a
// line saying what went wrong.
[[noreturn]] void finish(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", what.c_str());
        std::fflush(stderr);
    }
    std::_Exit(ok ? 0 : 1);
}

void open_and_report_the_output()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool opened = sound::Init();
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    const int mixing = Mix_AllocateChannels(-1);
    finish(opened && rate == 44100 && channels == 2 && mixing == 32,
           "opened " + std::to_string(opened) + ", rate " + std::to_string(rate) + ", output channels " +
               std::to_string(channels) + ", mixing channels " + std::to_string(mixing));
}

TEST_F(Sound, OpensStereoOutputAt44100HzWith32MixingChannels)
{
    EXPECT_EXIT(open_and_report_the_output(), testing::ExitedWithCode(0), "^$");
}

// Sample frames of the mixed output that held any sound, counted on the
// audio thread.
std::atomic<long> sounding_frames{0};

void SDLCALL count_sounding_frames(void*, Uint8* stream, int bytes)
{
    const Sint16* samples = reinterpret_cast<const Sint16*>(stream);   // 16-bit stereo, as opened
    long sounding = 0;
    for (int i = 0; i + 1 < bytes / 2; i += 2) {
        sounding += (samples[i] != 0 || samples[i + 1] != 0) ? 1 : 0;
    }
    sounding_frames += sounding;
}

void play_the_short_track_past_its_end()
{
    // Only a hang reaches this: the dummy output mixes in real time, and the
    // wait below takes well under a second.
    alarm(60);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sound::Init();
    Mix_SetPostMix(count_sounding_frames, nullptr);
    sound::Stream* stream = sound::StreamOpen(short_track.c_str());
    const bool played = sound::StreamPlay(stream);
    // Waits until the output has sounded for two and a half times the
    // track's length, which only a track started over can fill, or until
    // the music stops.
    const long track_frames = 44100 / 4;
    while (played && Mix_PlayingMusic() != 0 && sounding_frames < track_frames * 5 / 2) {
        SDL_Delay(10);
    }
    finish(stream != nullptr && played && Mix_PlayingMusic() != 0,
           "stream " + std::to_string(stream != nullptr) + ", played " + std::to_string(played) +
               ", still playing " + std::to_string(Mix_PlayingMusic()) + " after " +
               std::to_string(sounding_frames.load()) + " sounding frames");
}

TEST_F(Sound, PlaysTheTrackOverAndOverWhenItEnds)
{
    EXPECT_EXIT(play_the_short_track_past_its_end(), testing::ExitedWithCode(0), "^$");
}

// Opens the output with the given driver (null: SDL's own choice), then the
// track, and plays it. Only an open output and a playable track may play.
void try_to_play(const char* driver, const std::string& track, bool playable)
{
    // A file that blocks the open ends the child with SIGALRM. Opening takes
    // milliseconds; a minute is for a machine at a load of 20 under the
    // sanitizers.
    alarm(60);
    if (driver != nullptr) {
        setenv("SDL_AUDIODRIVER", driver, 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    const bool opened = sound::Init();
    sound::Stream* stream = sound::StreamOpen(track.c_str());
    const bool played = sound::StreamPlay(stream);
    // A real device may exist where the default output is tried; then the
    // valid track plays.
    const bool expect_play = opened && playable;
    finish(played == expect_play && (stream != nullptr) == expect_play,
           "opened " + std::to_string(opened) + ", stream " + std::to_string(stream != nullptr) + ", played " +
               std::to_string(played));
}

TEST_F(Sound, EveryFailureIsSilentAndHarmless)
{
    struct Case {
        const char* what;
        const char* driver;   // null: SDL's own choice (no device on a test machine)
        std::function<std::string()> track;
    };
    const Case cases[] = {
        {"no such output", "no-such-driver", [] { return short_track; }},
        {"the default output", nullptr, [] { return short_track; }},
        {"missing file", "dummy", [] { return folder + "/missing.ogg"; }},
        {"empty file",
         "dummy",
         [] {
             const std::string path = folder + "/empty.ogg";
             std::ofstream{path};
             return path;
         }},
        {"not Ogg Vorbis",
         "dummy",
         [] {
             const std::string path = folder + "/noise.ogg";
             std::ofstream out(path, std::ios::binary);
             for (int i = 0; i < 5000; ++i) {
                 out.put(static_cast<char>((i * 2654435761u) >> 13));
             }
             return path;
         }},
        {"a directory",
         "dummy",
         [] {
             const std::string path = folder + "/dir.ogg";
             mkdir(path.c_str(), 0755);
             return path;
         }},
        {"a FIFO, which would block the open until someone writes to it",
         "dummy",
         [] {
             const std::string path = folder + "/fifo.ogg";
             mkfifo(path.c_str(), 0644);
             return path;
         }},
        {"the valid track followed by zero bytes, which the Vorbis library would search through",
         "dummy",
         [] {
             const std::string path = folder + "/zero-tail.ogg";
             std::ifstream in(short_track, std::ios::binary);
             std::ofstream out(path, std::ios::binary);
             out << in.rdbuf() << std::string(1 << 20, '\0');
             return path;
         }},
    };
    for (const Case& c : cases) {
        const std::string track = c.track();
        EXPECT_EXIT(try_to_play(c.driver, track, track == short_track), testing::ExitedWithCode(0), "^$")
            << c.what;
    }
}

// The short track `links` times over, each copy a stream of its own serial
// number (the last one the first's where asked), as chained Ogg files are.
std::string chain_of(int links, bool last_as_first)
{
    const std::string path = folder + "/chain-" + std::to_string(links) + (last_as_first ? "-ends-as-it-began" : "") + ".ogg";
    std::ifstream in(short_track, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(path, std::ios::binary);
    for (int link = 0; link < links; ++link) {
        const unsigned serial = (last_as_first && link == links - 1) ? 1000u : 1000u + static_cast<unsigned>(link);
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) == 1) {
            for (int i = 0; i < 4; ++i) {
                page.header[14 + i] = static_cast<unsigned char>(serial >> (8 * i));
            }
            ogg_page_checksum_set(&page);
            out.write(reinterpret_cast<const char*>(page.header), page.header_len);
            out.write(reinterpret_cast<const char*>(page.body), page.body_len);
        }
        ogg_sync_clear(&sync);
    }
    return path;
}

// The Vorbis library reads the headers of every track of a chain when it
// opens it (20 000 short tracks cost 720 MB): a chain of a hundred streams
// plays, a longer one is refused before it is opened. A file that ends in
// the stream it began with is one track to that library, however many
// others lie between, and costs no more.
TEST_F(Sound, PlaysAChainOfAHundredStreamsAndRefusesALongerOne)
{
    struct Case {
        int links;
        bool last_as_first;
        std::string fault;
    };
    const std::string too_many = "is a chain of more than " + std::to_string(sound::most_chained_streams) + " Ogg streams";
    const Case cases[] = {
        {2, false, ""},
        {sound::most_chained_streams, false, ""},
        {sound::most_chained_streams + 1, false, too_many},
        {3 * sound::most_chained_streams, true, ""},
    };
    for (const Case& c : cases) {
        const std::string track = chain_of(c.links, c.last_as_first);
        const std::string what = std::to_string(c.links) + " streams" + (c.last_as_first ? ", the last the first's" : "");
        EXPECT_EQ(sound::music_file_fault(track.c_str()), c.fault) << what;
        EXPECT_EXIT(try_to_play("dummy", track, c.fault.empty()), testing::ExitedWithCode(0), "^$") << what;
    }
}

// SDL, left to itself, catches SIGINT and SIGTERM and only posts a quit
// event that nothing reads, so Ctrl-C could not stop the show.
void raise_after_opening_the_output(int signal_number)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    sound::Init();
    sound::StreamPlay(sound::StreamOpen(short_track.c_str()));
    // raise() returns only after a handler has run, or at once when the
    // signal is ignored; its default action ends the process before that.
    std::raise(signal_number);
    finish(false, "still running after the signal");
}

TEST_F(Sound, LeavesInterruptAndTerminateTheirDefaultActions)
{
    for (int signal_number : {SIGINT, SIGTERM}) {
        EXPECT_EXIT(raise_after_opening_the_output(signal_number), testing::KilledBySignal(signal_number), "^$")
            << strsignal(signal_number);
    }
}

}  // namespace
