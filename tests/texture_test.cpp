// The texture library: bad files come back as all ones and say nothing,
// at once and at little cost; every kind of PNG comes back as an upright
// RGBA texture.
#include <GL/gl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/vardel.h"
#include "support/gl_test.h"
#include "support/odd_files.h"
#include "support/png_writer.h"

namespace {

class TextureLibrary : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        char folder[] = "/tmp/ostrel-texture-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        // Open to every user: some files are loaded as an ordinary user.
        ASSERT_EQ(chmod(folder, 0755), 0);
        dir_ = folder;
    }
    void TearDown() override
    {
        std::system(("rm -rf '" + dir_ + "'").c_str());
        GlTest::TearDown();
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

GLint max_texture_size()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

// Loads a file as the given user would: an ordinary user where asked,
// because root reads a file whatever its permissions. Only a FIFO can block
// a load for good (opening it for reading waits for a writer): such a load
// is freed by opening the other end, so a hang fails the test instead of
// stopping it. Any other file's load is waited for however long it takes.
std::uint32_t load_watched(const std::string& file, bool unprivileged, bool* hung)
{
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    *hung = false;
    struct stat status;
    const bool fifo = lstat(file.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    std::thread watcher([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The library holds a FIFO open, without blocking, for microseconds;
        // the other end is opened only after ten seconds, so that it never
        // meets that moment, however busy the machine.
        if (!fifo || done_changed.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
            done_changed.wait(lock, [&] { return done; });
            return;
        }
        while (!done) {
            const int fd = open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                *hung = true;
                close(fd);
            }
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            lock.lock();
        }
    });
    const uid_t user = geteuid();
    const bool drop = unprivileged && user == 0;
    if (drop) {
        EXPECT_EQ(seteuid(getpwnam("nobody")->pw_uid), 0);
    }
    const std::uint32_t id = vardel::LoadTexture(file.c_str());
    if (drop) {
        EXPECT_EQ(seteuid(user), 0);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    done_changed.notify_one();
    watcher.join();
    return id;
}

TEST_F(TextureLibrary, RefusesEveryBadFileWithAllOnesAndNoNoise)
{
    for (const OddFile& bad : odd_files()) {
        if (bad.loads) {
            continue;
        }
        const std::string file = path(std::string("bad-") + bad.name);
        ASSERT_TRUE(bad.make(file, max_texture_size())) << bad.what;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        bool hung = false;
        const std::uint32_t id = load_watched(file, true, &hung);
        const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_FALSE(hung) << bad.what;
        EXPECT_EQ(id, 0xFFFFFFFFu) << bad.what;
        EXPECT_EQ(said, "") << bad.what;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << bad.what;
        if (bad.refused_only_unprivileged) {
            // The same file, read by root, loads: the permission alone refused it.
            EXPECT_NE(load_watched(file, false, &hung), 0xFFFFFFFFu) << bad.what;
        }
    }
}

GLint level_size(std::uint32_t id, GLenum dimension)
{
    GLint size = 0;
    glBindTexture(GL_TEXTURE_2D, id);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, dimension, &size);
    glBindTexture(GL_TEXTURE_2D, 0);
    return size;
}

TEST_F(TextureLibrary, LoadsEveryOddButValidFileAtItsOwnSize)
{
    for (const OddFile& odd : odd_files()) {
        if (!odd.loads) {
            continue;
        }
        const std::string file = path(std::string("odd-") + odd.name + ".png");
        ASSERT_TRUE(odd.make(file, max_texture_size())) << odd.what;
        // The header alone: some files are sparse and gigabytes long.
        std::vector<std::uint8_t> bytes(24);
        std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), 24);
        const GLint width = bytes[16] << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19];
        const GLint height = bytes[20] << 24 | bytes[21] << 16 | bytes[22] << 8 | bytes[23];

        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        bool hung = false;
        const std::uint32_t id = load_watched(file, true, &hung);
        const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        ASSERT_NE(id, 0xFFFFFFFFu) << odd.what;
        EXPECT_EQ(said, "") << odd.what;
        EXPECT_EQ(level_size(id, GL_TEXTURE_WIDTH), width) << odd.what;
        EXPECT_EQ(level_size(id, GL_TEXTURE_HEIGHT), height) << odd.what;
    }
}

long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, std::strlen(field), field) == 0) {
            return std::atol(line.c_str() + std::strlen(field) + 1);
        }
    }
    return -1;
}

// AddressSanitizer marks a whole allocation usable in its shadow memory, an
// eighth of its size, whether or not the allocation is ever touched.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SHADOW_EIGHTH 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SHADOW_EIGHTH 1
#endif

// Bytes the process has asked the kernel to read so far.
long long bytes_read()
{
    std::ifstream io("/proc/self/io");
    std::string field;
    long long value = -1;
    while (io >> field >> value) {
        if (field == "rchar:") {
            return value;
        }
    }
    return -1;
}

TEST_F(TextureLibrary, ASmallFileNeverCostsTheMemoryOrReadingItClaims)
{
    // A 70-byte file claiming the largest size, a 32-KiB valid 1-bit image
    // of that size, a 1-MiB comment that inflates to 1 GiB, and sparse files
    // of a few KiB holding 2 GiB side chunks or 80 MiB of them: none may cost
    // more than a sliver of that memory, nor read more than the 64 MiB a
    // file may hand the decoder (and the stdio buffer around it).
    long allowed_kib = 64 * 1024;
#ifdef SHADOW_EIGHTH
    const long claimed_kib = long{max_texture_size()} * max_texture_size() * 4 / 1024;
    allowed_kib += claimed_kib / 8;
#endif
    const long long allowed_read = (64ll << 20) + (1 << 20);
    for (const char* name : {"largest-claim-truncated", "largest-valid", "text-bomb", "palette-bomb", "exif-bomb",
                             "private-before-data", "many-side-chunks", "private-after-data"}) {
        const OddFile* odd = find_odd_file(name);
        ASSERT_NE(odd, nullptr);
        const std::string file = path(name);
        ASSERT_TRUE(odd->make(file, max_texture_size()));
        const long before = status_kib("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
        const long long read_before = bytes_read();
        const std::uint32_t id = vardel::LoadTexture(file.c_str());
        const long long read = bytes_read() - read_before;
        const long peak = status_kib("VmHWM:");
        EXPECT_EQ(id == 0xFFFFFFFFu, !odd->loads) << name;
        EXPECT_LT(peak - before, allowed_kib) << name << ": the peak rose by " << (peak - before) / 1024 << " MiB";
        EXPECT_LT(read, allowed_read) << name << ": read " << (read >> 20) << " MiB";
    }
}

Rgba noise_with_alpha(int x, int y)
{
    Rgba c = noise_colour(x, y);
    c.a = static_cast<std::uint8_t>(c.r ^ c.b);
    return c;
}

Rgba pattern(int x, int y)
{
    return {static_cast<std::uint8_t>(40 * x + 10), static_cast<std::uint8_t>(60 * y + 20),
            static_cast<std::uint8_t>(200 - 30 * x), static_cast<std::uint8_t>(255 - 50 * y)};
}

std::vector<std::uint8_t> texels(std::uint32_t id, int width, int height, int level = 0)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

TEST_F(TextureLibrary, LoadsEveryKindOfPngUprightAsRgba)
{
    struct Kind {
        const char* what;
        int colour_type;
        int bit_depth;
        bool interlaced;
    };
    const Kind kinds[] = {
        {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false},
        {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"grey and alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
        {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false},
        {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false},
        {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
        {"palette with transparency", PNG_COLOR_TYPE_PALETTE, 8, false},
        {"rgb interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgba 16 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
    };
    const int width = 5, height = 3;
    for (const Kind& kind : kinds) {
        const std::string file = path(std::string(kind.what) + ".png");
        ASSERT_TRUE(write_png(file, width, height, kind.colour_type, kind.bit_depth, kind.interlaced, pattern));
        const std::uint32_t id = vardel::LoadTexture(file.c_str());
        ASSERT_NE(id, 0xFFFFFFFFu) << kind.what;

        const bool grey = (kind.colour_type & PNG_COLOR_MASK_COLOR) == 0;
        const bool alpha = (kind.colour_type & PNG_COLOR_MASK_ALPHA) != 0 || kind.colour_type == PNG_COLOR_TYPE_PALETTE;
        const std::vector<std::uint8_t> got = texels(id, width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Row 0 of the texture (t = 0) is the image's top row.
                const Rgba p = pattern(x, y);
                const Rgba want = grey ? Rgba{p.r, p.r, p.r, alpha ? p.a : std::uint8_t(255)}
                                       : Rgba{p.r, p.g, p.b, alpha ? p.a : std::uint8_t(255)};
                const std::uint8_t* t = &got[(static_cast<std::size_t>(y) * width + x) * 4];
                EXPECT_EQ((Rgba{t[0], t[1], t[2], t[3]}), want) << kind.what << " at " << x << "," << y;
            }
        }
    }
}

// The headless hosts play a show folder without entering it: a bare name is
// read from the folder they name, and the process's current directory, and
// what a bare name means to everybody else afterwards, stay as they were.
TEST_F(TextureLibrary, ReadsBareNamesFromTheFolderAHostNamesWithoutEnteringIt)
{
    const char* const name = "ostrel-named-folder-probe.png";
    ASSERT_TRUE(write_png(path(name), 4, 4, PNG_COLOR_TYPE_RGB, 8, false, pattern));
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    EXPECT_EQ(vardel::LoadTexture(name), vardel::load_failed) << "found in the current directory before any folder";

    ASSERT_TRUE(vardel::set_image_folder(dir_.c_str()));
    EXPECT_NE(vardel::LoadTexture(name), vardel::load_failed) << "not read from the named folder";
    EXPECT_NE(vardel::LoadTexture(path(name).c_str()), vardel::load_failed) << "a whole path is still a whole path";
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);

    EXPECT_FALSE(vardel::set_image_folder(path("no such folder").c_str()));
    EXPECT_FALSE(vardel::set_image_folder(path(name).c_str())) << "a file is not a folder";
    EXPECT_NE(vardel::LoadTexture(name), vardel::load_failed) << "a refused folder changed the one in force";

    ASSERT_TRUE(vardel::set_image_folder(nullptr));
    EXPECT_EQ(vardel::LoadTexture(name), vardel::load_failed) << "still read from the folder after it was cleared";
}

TEST_F(TextureLibrary, MipmapsAndFiltersTrilinearly)
{
    ASSERT_TRUE(write_png(path("big.png"), 64, 32, PNG_COLOR_TYPE_RGB, 8, false, noise_colour));
    const std::uint32_t id = vardel::LoadTexture(path("big.png").c_str());
    ASSERT_NE(id, 0xFFFFFFFFu);
    glBindTexture(GL_TEXTURE_2D, id);
    GLint min_filter = 0, mag_filter = 0, level_width = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 5, GL_TEXTURE_WIDTH, &level_width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(mag_filter, GL_LINEAR);
    EXPECT_EQ(level_width, 2);   // the chain goes all the way down
}

// Each smaller level is the rounded mean of the 2 x 2 texels above it, or of
// the one row or column there is; odd sizes round down, like GL's own.
TEST_F(TextureLibrary, EveryMipmapLevelAveragesTheOneAbove)
{
    struct Case {
        const char* what;
        int width, height;
    };
    const Case cases[] = {{"square", 4, 4}, {"wide", 8, 2}, {"tall", 1, 4}, {"odd", 5, 3}};
    for (const Case& c : cases) {
        const std::string file = path(std::string(c.what) + ".png");
        ASSERT_TRUE(write_png(file, c.width, c.height, PNG_COLOR_TYPE_RGBA, 8, false, noise_with_alpha));
        const std::uint32_t id = vardel::LoadTexture(file.c_str());
        ASSERT_NE(id, 0xFFFFFFFFu) << c.what;
        int w = c.width, h = c.height;
        std::vector<std::uint8_t> above = texels(id, w, h);
        for (int level = 1; w > 1 || h > 1; ++level) {
            const int half_w = std::max(1, w / 2), half_h = std::max(1, h / 2);
            const std::vector<std::uint8_t> got = texels(id, half_w, half_h, level);
            for (int y = 0; y < half_h; ++y) {
                for (int x = 0; x < half_w; ++x) {
                    const int x0 = w > 1 ? 2 * x : 0, x1 = w > 1 ? 2 * x + 1 : 0;
                    const int y0 = h > 1 ? 2 * y : 0, y1 = h > 1 ? 2 * y + 1 : 0;
                    for (int ch = 0; ch < 4; ++ch) {
                        const auto at = [&](int xx, int yy) { return int{above[(yy * w + xx) * 4 + ch]}; };
                        const int mean = (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4;
                        EXPECT_EQ(int{got[(y * half_w + x) * 4 + ch]}, mean)
                            << c.what << " level " << level << " at " << x << "," << y << " channel " << ch;
                    }
                }
            }
            above = got;
            w = half_w;
            h = half_h;
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
    }
}

TEST_F(TextureLibrary, EnableAndDisableSwitchTexturing)
{
    ASSERT_TRUE(write_png(path("one.png"), 2, 2, PNG_COLOR_TYPE_RGB, 8, false, pattern));
    const std::uint32_t id = vardel::LoadTexture(path("one.png").c_str());
    ASSERT_NE(id, 0xFFFFFFFFu);

    vardel::EnableTexture(id);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_TRUE(enabled(GL_TEXTURE_2D));
    EXPECT_EQ(static_cast<std::uint32_t>(bound), id);
    vardel::DisableTexture();
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));

    // The id of a failed load draws untextured, harmlessly.
    vardel::EnableTexture(0xFFFFFFFFu);
    EXPECT_FALSE(enabled(GL_TEXTURE_2D));
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, -5);
    glVertex3f(1, -1, -5);
    glVertex3f(1, 1, -5);
    glVertex3f(-1, 1, -5);
    glEnd();
    vardel::DisableTexture();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
