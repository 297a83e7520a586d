// make_assets: draws the show's nineteen pictures and synthesizes its music
// into one folder, the same bytes on every run. The build runs it into
// build/show/, the folder the show is played from. With --icons it draws the
// show's icon instead (ostrel-SIZE.png at each desktop size and ostrel.svg),
// kept out of the show folder, which holds only what the show reads.
//
//   make_assets FOLDER
//   make_assets --icons FOLDER
//   make_assets --list FILE
//
// The last form writes the list of the files the show reads, from the
// show's own table, for the build and the scripts: one line each,
// "image<TAB>file<TAB>message" in slot order, then "music<TAB>file", then
// "scene<TAB>name<TAB>display routine<TAB>start ms<TAB>end ms" in time
// order (the outro's end is the end of the show).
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
    for (const TextureFile& texture : texture_files) {
        const assets::PictureEntry* entry = assets::picture_for(texture.slot);
        if (entry == nullptr) {
            error = std::string("no picture is drawn for ") + texture.file;
            ok = false;
            break;
        }
        const assets::Canvas canvas = entry->draw();
        if (!assets::write_png((folder / texture.file).string(), canvas, entry->with_alpha, error)) {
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
    return assets::write_ogg((folder / music_file).string(), music, error);
}

// Written whole under a temporary name, then renamed.
static bool write_list(const std::filesystem::path& file)
{
    const std::filesystem::path temporary = file.string() + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        return false;
    }
    for (const TextureFile& texture : texture_files) {
        std::fprintf(out, "image\t%s\t%s\n", texture.file, texture.message);
    }
    std::fprintf(out, "music\t%s\n", music_file);
    for (const SceneWindow& scene : show_timeline.scenes) {
        std::fprintf(out, "scene\t%s\t%s\t%.0f\t%.0f\n", scene.name, scene.routine, scene.start, scene.end);
    }
    std::error_code renamed;
    const bool written = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !written) {
        std::filesystem::remove(temporary, renamed);
        return false;
    }
    std::filesystem::rename(temporary, file, renamed);
    if (renamed) {
        std::error_code removed;
        std::filesystem::remove(temporary, removed);
        return false;
    }
    return true;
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
    if (argc == 3 && std::string(argv[1]) == "--list") {
        if (!write_list(argv[2])) {
            std::fprintf(stderr, "make_assets: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    const bool icons = argc == 3 && std::string(argv[1]) == "--icons";
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: %s FOLDER\n       %s --icons FOLDER\n       %s --list FILE\n", argv[0], argv[0],
                     argv[0]);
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
    std::printf("make_assets: %d pictures and %s in %s in %.1f s (pictures %.1f s, music %.1f s, side by side)\n",
                assets::image_count, music_file, argv[1], seconds, image_seconds, music_seconds);
    return 0;
}
