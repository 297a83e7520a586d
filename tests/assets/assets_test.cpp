// make_assets' output, judged as the show uses it: the
// nineteen pictures of the show's table by name, size and colour type; overlays mostly clear,
// cards and tiles opaque, tunnel panels glowing on black, the two cube
// faces far apart; the music long enough, stereo at 44.1 kHz, never
// clipped, present in every scene, silent after the credits' fade and at
// both ends of its loop; a second run giving the same bytes; and the list
// of the show's files that the scripts read. The files
// judged are those the build made (build/show); only the last test runs the
// tool again, since a run takes seconds.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/show_table.h"

namespace fs = std::filesystem;

namespace {

// ---- running the tool ----

fs::path run_tool(const std::string& name)
{
    const fs::path dir = fs::absolute(name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    const std::string command = std::string(MAKE_ASSETS_PROGRAM) + " '" + dir.string() + "' >/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    return dir;
}

std::string slurp(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class MadeAssets : public ::testing::Test {
protected:
    const fs::path folder = SHOW_DIR;
};

// ---- pictures ----

struct Image {
    int width = 0;
    int height = 0;
    int colour_type = -1;
    std::vector<unsigned char> rgba;   // as the show's texture loader expands it
    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

Image read_png(const fs::path& file)
{
    Image image;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        return image;
    }
    unsigned char header[33];
    if (std::fread(header, 1, sizeof header, in) == sizeof header && png_sig_cmp(header, 0, 8) == 0) {
        image.colour_type = header[25];
    }
    std::fclose(in);
    png_image decoder{};
    decoder.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&decoder, file.c_str()) == 0) {
        return image;
    }
    decoder.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(decoder.width) * decoder.height * 4);
    if (png_image_finish_read(&decoder, nullptr, pixels.data(), 0, nullptr) != 0) {
        image.width = static_cast<int>(decoder.width);
        image.height = static_cast<int>(decoder.height);
        image.rgba = std::move(pixels);
    }
    return image;
}

// How the scene uses a picture, and so what must hold for it.
enum class Use {
    overlay,   // over a moving scene by its alpha: mostly clear
    opaque,    // title, credits, backdrop, tiles, cube faces
    panel,     // blended by its colour: black vanishes, lines glow
};

struct PictureCase {
    int slot;
    int width;
    int height;
    int colour_type;
    Use use;
};

const int rgb = PNG_COLOR_TYPE_RGB;
const int rgba = PNG_COLOR_TYPE_RGB_ALPHA;

const PictureCase pictures[] = {
    {slot_af, 256, 256, rgb, Use::panel},          {slot_sticks8, 256, 256, rgb, Use::opaque},
    {slot_tentacle, 1024, 768, rgba, Use::overlay}, {slot_ts2, 1024, 768, rgb, Use::opaque},
    {slot_sticks7, 256, 256, rgb, Use::opaque},    {slot_cubes, 1024, 768, rgba, Use::overlay},
    {slot_tile_1, 256, 256, rgb, Use::opaque},     {slot_tile_2, 256, 256, rgb, Use::opaque},
    {slot_tile_3, 256, 256, rgb, Use::opaque},     {slot_tile_4, 256, 256, rgb, Use::opaque},
    {slot_tile_6, 256, 256, rgb, Use::opaque},     {slot_tile_7, 256, 256, rgb, Use::opaque},
    {slot_tile_8, 256, 256, rgb, Use::opaque},     {slot_pz, 1024, 768, rgb, Use::opaque},
    {slot_el, 1024, 768, rgba, Use::overlay},      {slot_tovl, 1024, 768, rgba, Use::overlay},
    {slot_cb, 1024, 768, rgba, Use::overlay},      {slot_ttx, 256, 256, rgb, Use::panel},
    {slot_cred2, 1024, 768, rgb, Use::opaque},
};

// The file the show loads into a slot, or "" if none.
std::string slot_file(int slot)
{
    for (const TextureFile& texture : texture_files) {
        if (texture.slot == slot) {
            return texture.file;
        }
    }
    return "";
}

template <typename Test>
double share_of_pixels(const Image& image, Test test)
{
    std::size_t count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            count += test(image.at(x, y)) ? 1u : 0u;
        }
    }
    return static_cast<double>(count) / (static_cast<double>(image.width) * image.height);
}

// The share of clear pixels in the middle quarter of the picture.
double centre_clear_share(const Image& image)
{
    std::size_t count = 0, clear = 0;
    for (int y = image.height / 4; y < image.height * 3 / 4; ++y) {
        for (int x = image.width / 4; x < image.width * 3 / 4; ++x) {
            ++count;
            clear += image.at(x, y)[3] <= 25 ? 1u : 0u;
        }
    }
    return count > 0 ? static_cast<double>(clear) / count : 0.0;
}

TEST_F(MadeAssets, EveryPictureHasItsNameSizeColourTypeAndTheLookItsSceneNeeds)
{
    ASSERT_EQ(std::size(pictures), static_cast<std::size_t>(texture_file_count)) << "a case for every image the show loads";
    for (const PictureCase& c : pictures) {
        const std::string file = slot_file(c.slot);
        SCOPED_TRACE(file);
        ASSERT_FALSE(file.empty()) << "slot " << c.slot << " holds no image";
        const Image image = read_png(folder / file);
        ASSERT_FALSE(image.rgba.empty()) << "missing or not a valid PNG";
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
        EXPECT_EQ(image.colour_type, c.colour_type);
        const double clear = share_of_pixels(image, [](const unsigned char* p) { return p[3] <= 25; });
        const double solid = share_of_pixels(image, [](const unsigned char* p) { return p[3] >= 230; });
        const double dark = share_of_pixels(image, [](const unsigned char* p) {
            return std::max({p[0], p[1], p[2]}) < 40;
        });
        const double bright = share_of_pixels(image, [](const unsigned char* p) {
            return std::max({p[0], p[1], p[2]}) > 230;
        });
        switch (c.use) {
        case Use::overlay:
            // It frames the scene rather than hiding it: mostly clear, the
            // middle of the screen all but untouched, yet it draws something.
            EXPECT_GE(clear, 0.5) << "an overlay must leave most of the scene clear";
            EXPECT_GE(centre_clear_share(image), 0.95) << "an overlay over the middle of the scene";
            EXPECT_GT(solid, 0.001) << "an overlay that draws nothing";
            break;
        case Use::opaque:
            EXPECT_EQ(solid, 1.0) << "weighted by the frame's alpha, it must cover all it lies on";
            EXPECT_EQ(share_of_pixels(image, [](const unsigned char* p) { return p[3] == 255; }), 1.0);
            break;
        case Use::panel:
            // Blended by its own colour (weight: the colour itself), so dark
            // parts all but vanish and bright ones glow.
            EXPECT_GE(dark, 0.3) << "a panel with no dark ground to see through";
            EXPECT_GT(bright, 0.01) << "a panel with nothing bright enough to glow";
            break;
        }
    }
}

// Mean red, green and blue in 0..1.
std::vector<double> mean_colour(const Image& image)
{
    std::vector<double> sum(3, 0.0);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            sum[c] += image.rgba[i + c] / 255.0;
        }
    }
    for (double& s : sum) {
        s /= static_cast<double>(image.rgba.size() / 4);
    }
    return sum;
}

TEST_F(MadeAssets, TheTwoCubeFacesAreFarApartInColour)
{
    // Neighbours in the lattice's chequer must be told apart at a glance.
    const std::vector<double> eight = mean_colour(read_png(folder / slot_file(slot_sticks8)));
    const std::vector<double> seven = mean_colour(read_png(folder / slot_file(slot_sticks7)));
    const double distance =
        std::sqrt(std::pow(eight[0] - seven[0], 2) + std::pow(eight[1] - seven[1], 2) + std::pow(eight[2] - seven[2], 2));
    EXPECT_GT(distance, 0.4) << "mean colours (" << eight[0] << ", " << eight[1] << ", " << eight[2] << ") and ("
                             << seven[0] << ", " << seven[1] << ", " << seven[2] << ")";
}

TEST_F(MadeAssets, TitleAndCreditsHaveLetteringThatStandsOutFromTheirGround)
{
    // Legible: a clear share of near-white lettering over a dark ground.
    for (const std::string& file : {slot_file(slot_ts2), slot_file(slot_cred2)}) {
        SCOPED_TRACE(file);
        const Image image = read_png(folder / file);
        ASSERT_FALSE(image.rgba.empty());
        const double light = share_of_pixels(image, [](const unsigned char* p) { return p[0] > 200 && p[1] > 180; });
        const double dark = share_of_pixels(image, [](const unsigned char* p) { return std::max({p[0], p[1], p[2]}) < 60; });
        EXPECT_GT(light, 0.01);
        EXPECT_GT(dark, 0.5);
    }
}

// ---- music ----

struct Music {
    int channels = 0;
    long rate = 0;
    std::vector<float> left, right;
};

Music decode(const fs::path& file)
{
    Music music;
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0) {
        return music;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    music.channels = info->channels;
    music.rate = info->rate;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long frames = ov_read_float(&vf, &pcm, 4096, &section);
        if (frames <= 0) {
            break;
        }
        for (long i = 0; i < frames; ++i) {
            music.left.push_back(pcm[0][i]);
            music.right.push_back(music.channels > 1 ? pcm[1][i] : pcm[0][i]);
        }
    }
    ov_clear(&vf);
    return music;
}

// Where the scenes start, in seconds, worked out by the compiler from the
// show's table (the test links none of the show's code).
template <std::size_t... Scene>
constexpr std::array<double, scene_count> scene_starts_in_seconds(std::index_sequence<Scene...>)
{
    return {(window_start(static_cast<int>(Scene)) / 1000.0)...};
}
constexpr std::array<double, scene_count> scene_starts =
    scene_starts_in_seconds(std::make_index_sequence<scene_count>{});

double rms(const Music& m, double from, double to)
{
    const std::size_t a = static_cast<std::size_t>(from * m.rate);
    const std::size_t b = std::min(m.left.size(), static_cast<std::size_t>(to * m.rate));
    double sum = 0.0;
    for (std::size_t i = a; i < b; ++i) {
        sum += double{m.left[i]} * m.left[i] + double{m.right[i]} * m.right[i];
    }
    return b > a ? std::sqrt(sum / (2.0 * (b - a))) : 0.0;
}

TEST_F(MadeAssets, TheMusicFillsTheShowUnclippedAndFallsSilentWithTheCredits)
{
    const Music m = decode(folder / music_file);
    ASSERT_EQ(m.channels, 2);
    ASSERT_EQ(m.rate, 44100);
    EXPECT_GE(m.left.size(), 225u * 44100u) << "shorter than the show";
    float peak = 0.0f;
    for (std::size_t i = 0; i < m.left.size(); ++i) {
        peak = std::max({peak, std::fabs(m.left[i]), std::fabs(m.right[i])});
    }
    EXPECT_LT(peak, 1.0f) << "clipped";
    EXPECT_GT(peak, 0.5f) << "far too quiet";

    // Every scene has music up to the credits' fade: no section falls near silent.
    std::vector<double> changes(scene_starts.begin(), scene_starts.end());
    changes.push_back(credits_hold_end / 1000.0);
    for (std::size_t i = 0; i + 1 < changes.size(); ++i) {
        SCOPED_TRACE(changes[i]);
        EXPECT_GT(rms(m, changes[i] + 0.5, changes[i + 1] - 0.5), 0.02);
    }
    // Silence from the end of the credits' fade to the end, and a loop that
    // starts from silence, so end and start join without a click.
    EXPECT_LT(rms(m, credits_fade_end / 1000.0 + 0.5, m.left.size() / 44100.0), 1e-4);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_LT(std::fabs(m.left[i]) + std::fabs(m.right[i]), 1e-3) << "frame " << i;
        const std::size_t last = m.left.size() - 1 - i;
        EXPECT_LT(std::fabs(m.left[last]) + std::fabs(m.right[last]), 1e-3) << "frame from the end " << i;
    }
}

// ---- the same bytes every run ----

TEST_F(MadeAssets, ASecondRunWritesTheSameBytes)
{
    const fs::path again = run_tool("assets-again");
    std::size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(again)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        EXPECT_EQ(slurp(entry.path()), slurp(folder / entry.path().filename())) << "differs from the build's run";
    }
    EXPECT_EQ(files, static_cast<std::size_t>(texture_file_count) + 1) << "the pictures and the music";
    fs::remove_all(again);
}

// ---- the list the scripts read ----

TEST(ShowFileList, ListsEveryImageWithItsMessageInSlotOrderThenTheMusicThenTheScenes)
{
    const fs::path list = fs::absolute("show-files-" + std::to_string(getpid()) + ".tsv");
    const std::string command = std::string(MAKE_ASSETS_PROGRAM) + " --list '" + list.string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << command;
    std::string expected;
    for (const TextureFile& texture : texture_files) {
        expected += std::string("image\t") + texture.file + "\t" + texture.message + "\n";
    }
    expected += std::string("music\t") + music_file + "\n";
    for (const SceneWindow& scene : show_timeline.scenes) {   // windows in whole ms
        expected += std::string("scene\t") + scene.name + "\t" + scene.routine + "\t" +
                    std::to_string(static_cast<long>(scene.start)) + "\t" + std::to_string(static_cast<long>(scene.end)) +
                    "\n";
    }
    EXPECT_EQ(slurp(list), expected);
    // One row as the scripts read it: a name with a space, the routine's
    // symbol, the window in whole ms.
    EXPECT_NE(slurp(list).find("scene\ttunnel A\tscene_tunnel_a\t13000\t52000\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(list.string() + ".tmp")) << "the temporary file was left behind";
    fs::remove(list);
}

}  // namespace
