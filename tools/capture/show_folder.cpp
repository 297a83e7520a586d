/*
 * Counts how many of the show's texture files and its music file a folder holds as readable
 * regular files, and picks the folder to draw from. The current folder wins if it holds all of
 * them, then the installed folder beside the program, and otherwise the error names both counts.
 */
#include "tools/capture/show_folder.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "runtime/show_table.h"

namespace fs = std::filesystem;

namespace capture {

static bool readable_file(const fs::path& path)
{
    std::error_code failure;
    // A folder, a broken link or an unreadable file counts as absent; the error_code keeps
    // is_regular_file from throwing.
    return fs::is_regular_file(path, failure) && access(path.c_str(), R_OK) == 0;
}

int show_files_in(const std::string& folder)
{
    int found = 0;
    for (const TextureFile& image : texture_files) {
        found += readable_file(fs::path(folder) / image.file) ? 1 : 0;
    }
    // The music is counted last, so a full folder reaches texture_file_count + 1, the same total
    // show_file_count gives.
    return found + (readable_file(fs::path(folder) / music_file) ? 1 : 0);
}

int show_file_count()
{
    return texture_file_count + 1;
}

std::string installed_show_folder()
{
    std::error_code failure;
    // A failure here (no /proc) leaves the installed folder empty, which find_show_folder treats
    // as holding none of the files.
    const fs::path program = fs::read_symlink("/proc/self/exe", failure);
    if (failure) {
        return "";
    }
    // lexically_normal folds the relative steps of OSTREL_BIN_TO_SHOW into the path without
    // touching the disk.
    return (program.parent_path() / OSTREL_BIN_TO_SHOW).lexically_normal().string();
}

// "3 of the show's 20 files", or "none of the show's files".
static std::string how_many(int found)
{
    if (found == 0) {
        return "none of the show's files";
    }
    return std::to_string(found) + " of the show's " + std::to_string(show_file_count()) + " files";
}

bool find_show_folder(std::string& folder, std::string& said, std::string& error)
{
    std::error_code failure;
    const std::string here = fs::current_path(failure).string();
    const int here_found = show_files_in(".");
    // Only a full count makes a show folder: one stray file named like a show file gives a count
    // below the total.
    if (here_found == show_file_count()) {
        // An empty folder tells the caller to read from the current folder.
        folder.clear();
        said = "reading the show from the current folder " + here;
        return true;
    }
    const std::string installed = installed_show_folder();
    const int installed_found = installed.empty() ? 0 : show_files_in(installed);
    if (installed_found == show_file_count()) {
        folder = installed;
        said = "reading the show from the installed show folder " + installed;
        if (here_found > 0) {
            said += " (the current folder holds only " + how_many(here_found) + ")";
        }
        return true;
    }
    error = "no show folder: the current folder " + here + " holds " + how_many(here_found);
    if (!installed.empty()) {
        error += ", the installed show folder " + installed + " holds " + how_many(installed_found);
    }
    error += "; name the folder that holds them with -C DIR";
    return false;
}

}  // namespace capture
