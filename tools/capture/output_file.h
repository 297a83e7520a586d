// Every file the capture writes is whole or absent: its bytes go to a hidden
// name in the same folder, which is renamed to the asked-for name only once
// the file is complete. A run that fails or is stopped leaves nothing under
// that name, and nothing the capture did not create is ever removed or
// truncated. A name that is not a regular file (a device, a pipe, a link to
// one) is written in place and never replaced or removed.
#pragma once

#include <cstddef>
#include <string>

namespace capture {

struct PendingFile {
    std::string shown;       // the name as the user gave it, for messages
    std::string target;      // the file the bytes are for, links followed
    std::string temporary;   // where they go meanwhile; empty: written in place
};

// Settles where the bytes for `path` go and checks that they can go there,
// before anything is drawn: a temporary beside a regular (or new) file is
// created now, empty, and belongs to the capture from here on; it ends in
// the target's extension (ffmpeg chooses the container by it).
bool begin_file(const std::string& path, const std::string& shown, PendingFile& file, std::string& error);

// Writes `bytes` as the whole content of a begun file.
bool fill_file(const PendingFile& file, const void* bytes, std::size_t size, std::string& error);
// Renames the finished temporary to the asked-for name.
bool commit_file(PendingFile& file, std::string& error);
// Removes the temporary (never the asked-for file).
void abandon_file(PendingFile& file);

// Writes `bytes` as the whole content of `path`, through a temporary.
bool write_whole_file(const std::string& path, const std::string& shown, const void* bytes, std::size_t size,
                      std::string& error);

// Checks that a folder takes new files, by making and removing one.
bool check_folder_writable(const std::string& folder, const std::string& shown, std::string& error);

// Removes every temporary not yet renamed or abandoned; only what a signal
// handler may call.
void remove_temporaries();
// The temporaries that cannot be removed (comma-separated, empty if none),
// and why.
std::string temporaries_left(std::string& why);

}  // namespace capture
