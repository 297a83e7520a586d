#include "tools/capture/show_folder.h"

#include <filesystem>
#include <system_error>

#include "runtime/show_table.h"

namespace fs = std::filesystem;

namespace capture {

bool holds_show_files(const std::string& folder)
{
    std::error_code failure;
    for (const TextureFile& image : texture_files) {
        if (fs::exists(fs::path(folder) / image.file, failure)) {
            return true;
        }
    }
    return fs::exists(fs::path(folder) / music_file, failure);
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
