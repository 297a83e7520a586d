#include "platform/music_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace sound {

static const int page_header_bytes = 27;
static const int segments_at = 26;        // the lacing-value count in a page header
static const char capture_pattern[] = "OggS";
static const char vorbis_identification[] = "\x01vorbis";

// The length of the whole page starting at `at`, or 0 if none starts there.
static long page_length(const std::vector<unsigned char>& bytes, long at)
{
    const long size = static_cast<long>(bytes.size());
    if (at + page_header_bytes > size || std::memcmp(&bytes[at], capture_pattern, 4) != 0 || bytes[at + 4] != 0) {
        return 0;
    }
    const int segments = bytes[at + segments_at];
    if (at + page_header_bytes + segments > size) {
        return 0;
    }
    long length = page_header_bytes + segments;
    for (int i = 0; i < segments; ++i) {
        length += bytes[at + page_header_bytes + i];
    }
    return length;
}

static bool read_at(int fd, long offset, std::vector<unsigned char>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<long>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The file's opening page carries the Vorbis identification header.
static bool starts_as_vorbis(int fd, long size)
{
    std::vector<unsigned char> head(static_cast<std::size_t>(size < max_page_bytes ? size : max_page_bytes));
    if (!read_at(fd, 0, head)) {
        return false;
    }
    const long length = page_length(head, 0);
    const long body = page_header_bytes + head[segments_at];
    const long identification = static_cast<long>(sizeof vorbis_identification) - 1;
    return length > 0 && length - body >= identification &&
           std::memcmp(&head[static_cast<std::size_t>(body)], vorbis_identification, static_cast<std::size_t>(identification)) == 0;
}

// Some page within the last max_page_bytes ends exactly at the end of the file.
static bool ends_with_a_page(int fd, long size)
{
    const long tail_size = size < max_page_bytes ? size : max_page_bytes;
    std::vector<unsigned char> tail(static_cast<std::size_t>(tail_size));
    if (!read_at(fd, size - tail_size, tail)) {
        return false;
    }
    for (long at = tail_size - page_header_bytes; at >= 0; --at) {
        if (tail[static_cast<std::size_t>(at)] == 'O' && page_length(tail, at) == tail_size - at) {
            return true;
        }
    }
    return false;
}

std::string music_file_fault(const char* path)
{
    // Without blocking: opening a FIFO would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::string("cannot be read (") + std::strerror(errno) + ")";
    }
    struct stat info;
    std::string why;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        why = "is not a regular file";
    } else if (!starts_as_vorbis(fd, static_cast<long>(info.st_size))) {
        why = "is not an Ogg Vorbis file";
    } else if (!ends_with_a_page(fd, static_cast<long>(info.st_size))) {
        why = "does not end with a whole Ogg page (cut short, or followed by other bytes)";
    }
    close(fd);
    return why;
}

}  // namespace sound
