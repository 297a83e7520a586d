/*
 * Writes each output under a hidden temporary name beside its target and renames it over the
 * target only when complete. begin_file chooses the target (following a link to the real file, or
 * writing a device or pipe in place) and creates a uniquely named empty temporary. fill_file
 * writes bytes into it, and commit_file renames it or abandon_file removes it. Every temporary is
 * recorded in fixed arrays that a signal handler can read, so remove_temporaries can unlink them
 * during a stop and temporaries_left can retry at the end and report what remains.
 * write_whole_file runs begin, fill and commit in order for a buffer held in memory.
 */
#include "tools/capture/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace capture {

// What a signal handler may touch: fixed arrays, no allocation. A capture
// holds a handful of temporaries at once (the video or its segments, the
// storyboard, the picture being written).
static const int temporary_slots = 32;
static char temporaries[temporary_slots][PATH_MAX];
// volatile sig_atomic_t, so a signal handler reading a slot sees the flag as the main code last
// set it.
static volatile sig_atomic_t temporary_used[temporary_slots];

static void remember_temporary(const std::string& path)
{
    // A path too long for a slot is not recorded and so cannot be removed on a signal.
    if (path.size() >= PATH_MAX) {
        return;
    }
    // With all slots taken, the path goes unrecorded.
    for (int i = 0; i < temporary_slots; ++i) {
        if (!temporary_used[i]) {
            // The path is copied before the flag is set, so a handler never finds a set flag
            // beside a half-copied path.
            std::memcpy(temporaries[i], path.c_str(), path.size() + 1);
            temporary_used[i] = 1;
            return;
        }
    }
}

static void forget_temporary(const std::string& path)
{
    for (int i = 0; i < temporary_slots; ++i) {
        // Clears every slot holding this path, not just the first.
        if (temporary_used[i] && path == temporaries[i]) {
            temporary_used[i] = 0;
        }
    }
}

// Uses only unlink and the fixed arrays, so it may run inside a signal handler; it leaves the
// flags set.
void remove_temporaries()
{
    for (int i = 0; i < temporary_slots; ++i) {
        if (temporary_used[i]) {
            unlink(temporaries[i]);
        }
    }
}

static std::string describe(int error_number)
{
    return std::strerror(error_number);
}

bool begin_file(const std::string& path, const std::string& shown, PendingFile& file, std::string& error)
{
    // Reset so that nothing from an earlier use of the same PendingFile carries over.
    file = PendingFile();
    file.shown = shown;
    const fs::path given = fs::absolute(path);
    struct stat info;
    if (stat(given.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            error = "cannot write " + shown + ": it is a folder";
            return false;
        }
        if (!S_ISREG(info.st_mode)) {
            // A device or a pipe: written in place, never replaced.
            if (access(given.c_str(), W_OK) != 0) {
                error = "cannot write " + shown + ": " + describe(errno);
                return false;
            }
            file.target = given.string();
            return true;
        }
        std::error_code failure;
        // Resolving a link puts the temporary and the rename beside the real file, so the link
        // itself survives; if resolving fails, the absolute path is used.
        file.target = fs::canonical(given, failure).string();   // beside the file a link names
        if (failure) {
            file.target = given.string();
        }
    } else {
        file.target = given.string();
    }
    const fs::path target(file.target);
    // For "/out/clip.mp4" in process 4242, the temporaries are
    // "/out/.clip.mp4.partial-4242-0.mp4", then "-1", and so on, keeping the target's extension
    // last.
    const std::string stem = "." + target.filename().string() + ".partial-" + std::to_string(getpid()) + "-";
    for (int n = 0;; ++n) {
        const fs::path temporary = target.parent_path() / (stem + std::to_string(n) + target.extension().string());
        // Remembered before it is made: a signal that comes between the two
        // must still find it to remove it.
        remember_temporary(temporary.string());
        // O_EXCL never opens an existing file: on EEXIST the loop tries the next n, and any other
        // error ends it.
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Only created here; fill_file opens the file again to write.
            close(fd);
            file.temporary = temporary.string();
            return true;
        }
        const int failure = errno;
        forget_temporary(temporary.string());
        if (failure != EEXIST) {
            error = "cannot write " + shown + ": " + describe(failure);
            return false;
        }
    }
}

bool fill_file(const PendingFile& file, const void* bytes, std::size_t size, std::string& error)
{
    const bool in_place = file.temporary.empty();
    // In place, the device or pipe is neither created nor truncated; the temporary is truncated,
    // so each fill replaces all of its content.
    const int fd = open(in_place ? file.target.c_str() : file.temporary.c_str(),
                        in_place ? O_WRONLY | O_CLOEXEC : O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + file.shown + ": " + describe(errno);
        return false;
    }
    const char* next = static_cast<const char*>(bytes);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t written = write(fd, next, left);
        // A write interrupted by a signal before writing anything is retried.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A write that makes no progress without setting errno is reported as a full disk.
            error = "cannot write " + file.shown + ": " + describe(written < 0 ? errno : ENOSPC);
            close(fd);
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    // A failure reported only at close still fails the write.
    if (close(fd) != 0) {
        error = "cannot write " + file.shown + ": " + describe(errno);
        return false;
    }
    return true;
}

bool commit_file(PendingFile& file, std::string& error)
{
    // A file written in place has nothing to rename.
    if (file.temporary.empty()) {
        return true;
    }
    if (rename(file.temporary.c_str(), file.target.c_str()) != 0) {
        error = "cannot write " + file.shown + ": " + describe(errno);
        // On a failed rename, the temporary is removed so nothing half-done stays beside the
        // target.
        abandon_file(file);
        return false;
    }
    forget_temporary(file.temporary);
    file.temporary.clear();
    return true;
}

void abandon_file(PendingFile& file)
{
    if (!file.temporary.empty()) {
        // One that cannot be removed now (its folder made read-only) stays
        // remembered: the capture's end tries again and says so.
        if (unlink(file.temporary.c_str()) == 0 || errno == ENOENT) {
            forget_temporary(file.temporary);
        }
        file.temporary.clear();
    }
}

std::string temporaries_left(std::string& why)
{
    std::string left;
    for (int i = 0; i < temporary_slots; ++i) {
        // Retries every remembered temporary. The names that still cannot be removed are joined
        // with ", ", and why holds the error of the last one.
        if (temporary_used[i] && unlink(temporaries[i]) != 0 && errno != ENOENT) {
            why = describe(errno);
            left += std::string(left.empty() ? "" : ", ") + temporaries[i];
        }
    }
    return left;
}

bool write_whole_file(const std::string& path, const std::string& shown, const void* bytes, std::size_t size,
                      std::string& error)
{
    PendingFile file;
    if (!begin_file(path, shown, file, error)) {
        return false;
    }
    if (!fill_file(file, bytes, size, error)) {
        abandon_file(file);
        return false;
    }
    return commit_file(file, error);
}

// Proves a file can be created in the folder by making one and removing it. A probe that already
// exists from this process ID is also taken as proof.
bool check_folder_writable(const std::string& folder, const std::string& shown, std::string& error)
{
    const fs::path probe = fs::absolute(folder) / (".ostrel-capture-probe-" + std::to_string(getpid()));
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
        error = "cannot write into " + shown + ": " + describe(errno);
        return false;
    }
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
    }
    return true;
}

}  // namespace capture
