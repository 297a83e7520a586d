#include "tools/capture/show_folder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace capture {

// The files the program reads from its folder: the nineteen images and the music.
static const char* const show_files[] = {
    "af.png", "sticks8.png", "tentacle.png", "ts2.png", "sticks7.png", "cubes.png", "1.png",
    "2.png",  "3.png",       "4.png",        "6.png",   "7.png",       "8.png",     "pz.png",
    "el.png", "tovl.png",    "cb.png",       "ttx.png", "cred2.png",   "0409.ogg",
};

bool holds_show_files(const std::string& folder)
{
    std::error_code failure;
    for (const char* file : show_files) {
        if (fs::exists(fs::path(folder) / file, failure)) {
            return true;
        }
    }
    return false;
}

std::string installed_show_folder()
{
    std::error_code failure;
    const fs::path program = fs::read_symlink("/proc/self/exe", failure);
    if (failure) {
        return "";
    }
    return (program.parent_path() / OSTREL_BIN_TO_SHOW).lexically_normal().string();
}

bool find_show_folder(std::string& folder, std::string& error)
{
    if (holds_show_files(".")) {
        folder.clear();
        return true;
    }
    const std::string installed = installed_show_folder();
    if (!installed.empty() && holds_show_files(installed)) {
        folder = installed;
        return true;
    }
    std::error_code failure;
    error = "none of the show's images or music in the current folder " + fs::current_path(failure).string();
    if (!installed.empty()) {
        error += " or in the installed show folder " + installed;
    }
    error += "; name the folder that holds them with -C DIR";
    return false;
}

}  // namespace capture
