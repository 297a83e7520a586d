// The texture table as start-up fills it from the current folder: each
// image lands in its own slot, and each one that cannot be loaded, however
// it is bad, says exactly its own line on standard error, in slot order.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/gl_test.h"
#include "support/png_writer.h"

namespace {

// Each image is one colour of its own, so a texture read back tells which
// file it came from.
std::uint8_t red_of(int slot) { return static_cast<std::uint8_t>(10 * slot + 5); }

enum class Bad { missing, zero_bytes, not_png, truncated, directory };

void spoil(const std::string& path, Bad how)
{
    switch (how) {
    case Bad::missing:
        std::remove(path.c_str());
        break;
    case Bad::zero_bytes:
        write_bytes(path, {});
        break;
    case Bad::not_png:
        write_bytes(path, {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0});
        break;
    case Bad::truncated: {
        std::vector<std::uint8_t> bytes = read_bytes(path);
        bytes.resize(bytes.size() / 2);
        write_bytes(path, bytes);
        break;
    }
    case Bad::directory:
        std::remove(path.c_str());
        mkdir(path.c_str(), 0755);
        break;
    }
}

class TextureTable : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        ASSERT_NE(getcwd(saved_cwd_, sizeof saved_cwd_), nullptr);
        char folder[] = "/tmp/ostrel-images-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(saved_cwd_), 0);
        std::system(("rm -rf '" + dir_ + "'").c_str());
        GlTest::TearDown();
    }

    // Fills a fresh folder with the images of the show's table, spoils some, and runs
    // start-up's render state there. Returns what it wrote on standard error.
    std::string start_up_with(const std::string& name, const std::map<std::string, Bad>& spoiled)
    {
        const std::string folder = dir_ + "/" + name;
        mkdir(folder.c_str(), 0755);
        for (const TextureFile& image : texture_files) {
            const std::string path = folder + "/" + image.file;
            const std::uint8_t red = red_of(image.slot);
            // Big enough that half the file cuts into the image data.
            EXPECT_TRUE(write_png(path, 16, 16, PNG_COLOR_TYPE_RGB, 8, false, [red](int x, int y) {
                return Rgba{red, static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 255};
            }));
        }
        for (const auto& [file, how] : spoiled) {
            spoil(folder + "/" + file, how);
        }
        for (TextureId& id : texture_table) {
            id = 0;
        }
        EXPECT_EQ(chdir(folder.c_str()), 0);
        testing::internal::CaptureStderr();
        init_render_state();
        return testing::internal::GetCapturedStderr();
    }

    char saved_cwd_[PATH_MAX];
    std::string dir_;
};

std::uint8_t red_texel(TextureId id)
{
    std::vector<std::uint8_t> texels(16 * 16 * 4);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels[0];
}

TEST_F(TextureTable, ReportsExactlyTheImagesThatFailAndLoadsTheRestIntoTheirSlots)
{
    struct Case {
        const char* name;
        std::map<std::string, Bad> spoiled;
        const char* messages;
    };
    const Case cases[] = {
        {"all present", {}, ""},
        {"ts2 missing", {{"ts2.png", Bad::missing}}, "could not load image ts...\n"},
        // The show's own file names and messages, spoiled in map (name)
        // order and reported in slot order.
        {"bad in every way",
         {{"cred2.png", Bad::zero_bytes},
          {"el.png", Bad::not_png},
          {"4.png", Bad::truncated},
          {"6.png", Bad::directory},
          {"af.png", Bad::missing}},
         "could not load image af...\n"
         "could not load image 4...\n"
         "could not load image 6...\n"
         "could not load image el...\n"
         "could not load image cred...\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(start_up_with(c.name, c.spoiled), c.messages) << c.name;
        EXPECT_EQ(texture_table[10], 0u) << c.name;
        for (const TextureFile& image : texture_files) {
            const TextureId id = texture_table[image.slot];
            if (c.spoiled.count(image.file) != 0) {
                EXPECT_EQ(id, texture_failed) << c.name << ": " << image.file;
            } else {
                ASSERT_NE(id, texture_failed) << c.name << ": " << image.file;
                ASSERT_NE(id, 0u) << c.name << ": " << image.file;
                EXPECT_EQ(red_texel(id), red_of(image.slot)) << c.name << ": " << image.file;
            }
        }
    }
}

}  // namespace
