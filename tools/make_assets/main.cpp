// make_assets: draws the show's nineteen pictures and synthesizes its music
// into one folder, the same bytes on every run. The build runs it into
// build/show/, the folder the show is played from. With --icons it draws the
// show's icon instead (ostrel-SIZE.png at each desktop size and ostrel.svg),
// kept out of the show folder, which holds only what the show reads.
//
//   make_assets FOLDER
//   make_assets --icons FOLDER
#include "tools/make_assets/icon.h"
#include "tools/make_assets/images.h"
#include "tools/make_assets/music.h"
#include "tools/make_assets/ogg_writer.h"
#include "tools/make_assets/text.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

static bool write_images(const std::filesystem::path& folder, std::string& error)
{
    if (!assets::open_fonts(error)) {
        assets::close_fonts();
        return false;
    }
    bool ok = true;
    for (const assets::PictureEntry& entry : assets::image_table) {
        const assets::Canvas canvas = entry.draw();
        if (!assets::write_png((folder / entry.file).string(), canvas, entry.with_alpha, error)) {
            ok = false;
            break;
        }
    }
    assets::close_fonts();
    return ok;
}

static bool write_music(const std::filesystem::path& folder, std::string& error)
{
    const synth::Stereo music = assets::compose_music();
    return assets::write_ogg((folder / "0409.ogg").string(), music, error);
}

static bool write_icons(const std::filesystem::path& folder, std::string& error)
{
    for (int size : assets::icon_sizes) {
        const std::string file = "ostrel-" + std::to_string(size) + ".png";
        if (!assets::write_png((folder / file).string(), assets::draw_icon(size), true, error)) {
            return false;
        }
    }
    // Whole or absent: written beside, then renamed.
    const std::filesystem::path svg = folder / "ostrel.svg", partial = folder / "ostrel.svg.partial";
    std::ofstream out(partial, std::ios::binary);
    out << assets::icon_svg();
    out.close();
    std::error_code renamed;
    if (out.fail() || (std::filesystem::rename(partial, svg, renamed), renamed)) {
        std::filesystem::remove(partial, renamed);
        error = "cannot write " + svg.string();
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    const bool icons = argc == 3 && std::string(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: %s FOLDER\n       %s --icons FOLDER\n", argv[0], argv[0]);
        return 2;
    }
    const char* const folder_name = argv[argc - 1];
    const std::filesystem::path folder = folder_name;
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        std::fprintf(stderr, "make_assets: cannot make the folder %s\n", folder_name);
        return 1;
    }
    if (icons) {
        std::string error;
        if (!write_icons(folder, error)) {
            std::fprintf(stderr, "make_assets: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    const auto begin = std::chrono::steady_clock::now();
    // The music and the pictures share nothing, so they are made side by side.
    std::string music_error;
    bool music_ok = false;
    double music_seconds = 0.0;
    std::thread music([&] {
        music_ok = write_music(folder, music_error);
        music_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    });
    std::string image_error;
    const bool images_ok = write_images(folder, image_error);
    const double image_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    music.join();
    if (!images_ok || !music_ok) {
        std::fprintf(stderr, "make_assets: %s\n", (!images_ok ? image_error : music_error).c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("make_assets: %d pictures and 0409.ogg in %s in %.1f s (pictures %.1f s, music %.1f s, side by side)\n",
                assets::image_count, argv[1], seconds, image_seconds, music_seconds);
    return 0;
}
