#include "platform/music_file.h"

#include <fcntl.h>
#include <ogg/ogg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace sound {

static const int page_header_bytes = 27;
static const int segments_at = 26;        // the lacing-value count in a page header
static const char capture_pattern[] = "OggS";
static const char vorbis_identification[] = "\x01vorbis";
static const long tail_bytes = 2 * max_page_bytes;
static const long scan_block_bytes = 64 * 1024;   // a chain is read through in blocks of this

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, zero
// start, taken over the page with its own checksum field read as zero.
static std::uint32_t page_checksum(const unsigned char* page, long size)
{
    std::uint32_t crc = 0;
    for (long i = 0; i < size; ++i) {
        const unsigned char byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc ^= std::uint32_t{byte} << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

// The length of the whole page with a right checksum starting at `at`, or 0.
static long page_length(const std::vector<unsigned char>& bytes, long at)
{
    const long size = static_cast<long>(bytes.size());
    if (at + page_header_bytes > size || std::memcmp(&bytes[static_cast<std::size_t>(at)], capture_pattern, 4) != 0 ||
        bytes[static_cast<std::size_t>(at + 4)] != 0) {
        return 0;
    }
    const int segments = bytes[static_cast<std::size_t>(at + segments_at)];
    if (at + page_header_bytes + segments > size) {
        return 0;
    }
    long length = page_header_bytes + segments;
    for (int i = 0; i < segments; ++i) {
        length += bytes[static_cast<std::size_t>(at + page_header_bytes + i)];
    }
    if (at + length > size) {
        return 0;
    }
    const unsigned char* page = &bytes[static_cast<std::size_t>(at)];
    const std::uint32_t stored = std::uint32_t{page[22]} | std::uint32_t{page[23]} << 8 |
                                 std::uint32_t{page[24]} << 16 | std::uint32_t{page[25]} << 24;
    return page_checksum(page, length) == stored ? length : 0;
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
    if (length == 0) {
        return false;
    }
    const long body = page_header_bytes + head[segments_at];
    const long identification = static_cast<long>(sizeof vorbis_identification) - 1;
    return length - body >= identification &&
           std::memcmp(&head[static_cast<std::size_t>(body)], vorbis_identification, static_cast<std::size_t>(identification)) == 0;
}

// A whole page lies within two pages of the end: the Vorbis library's
// search back for the last page then finds it at once, and a file cut off
// inside its last page still plays (as far as it goes). Its search over a
// long tail without a page costs the square of the tail's length.
static bool ends_with_a_page(int fd, long size)
{
    const long tail_size = size < tail_bytes ? size : tail_bytes;
    std::vector<unsigned char> tail(static_cast<std::size_t>(tail_size));
    if (!read_at(fd, size - tail_size, tail)) {
        return false;
    }
    for (long at = 0; at + page_header_bytes <= tail_size; ++at) {
        if (tail[static_cast<std::size_t>(at)] == 'O' && page_length(tail, at) > 0) {
            return true;
        }
    }
    return false;
}

// The serial number of the page at offset 0 (already known to be whole).
static std::int64_t first_serial(int fd)
{
    std::vector<unsigned char> header(page_header_bytes);
    if (!read_at(fd, 0, header)) {
        return -1;
    }
    return std::uint32_t{header[14]} | std::uint32_t{header[15]} << 8 | std::uint32_t{header[16]} << 16 |
           std::uint32_t{header[17]} << 24;
}

// Feeds the file from `offset` to its end through libogg's page finder
// (which skips what is not a whole page with a right checksum, as the Vorbis
// library's does), calling `page` for each page until it returns false.
template <typename OnPage>
static void each_page(int fd, long offset, long size, OnPage page)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    bool more = true;
    while (more && offset < size) {
        const long block = size - offset < scan_block_bytes ? size - offset : scan_block_bytes;
        char* buffer = ogg_sync_buffer(&sync, block);
        std::vector<unsigned char> bytes(static_cast<std::size_t>(block));
        if (buffer == nullptr || !read_at(fd, offset, bytes)) {
            break;
        }
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, block);
        offset += block;
        ogg_page found;
        int result;
        while (more && (result = ogg_sync_pageout(&sync, &found)) != 0) {
            if (result > 0) {
                more = page(found);
            }
        }
    }
    ogg_sync_clear(&sync);
}

// Whether the Vorbis library would see a chain of more than
// most_chained_streams streams. It takes a file whose last page belongs to
// the stream of its first as one track (whatever lies between: its decoder
// skips pages of other streams), so only another file is read through.
static bool chains_too_many(int fd, long size)
{
    const long tail_size = size < tail_bytes ? size : tail_bytes;
    std::int64_t last_serial = -1;
    each_page(fd, size - tail_size, size, [&](ogg_page& page) {
        last_serial = static_cast<std::uint32_t>(ogg_page_serialno(&page));
        return true;
    });
    if (last_serial == first_serial(fd)) {
        return false;
    }
    int streams = 0;
    each_page(fd, 0, size, [&](ogg_page& page) {
        streams += ogg_page_bos(&page) ? 1 : 0;
        return streams <= most_chained_streams;
    });
    return streams > most_chained_streams;
}

bool music_file_ends_whole(const char* path)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info;
    bool whole = false;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        const long size = static_cast<long>(info.st_size);
        const long tail_size = size < max_page_bytes ? size : max_page_bytes;
        std::vector<unsigned char> tail(static_cast<std::size_t>(tail_size));
        if (read_at(fd, size - tail_size, tail)) {
            for (long at = tail_size - page_header_bytes; at >= 0 && !whole; --at) {
                whole = tail[static_cast<std::size_t>(at)] == 'O' && page_length(tail, at) == tail_size - at;
            }
        }
    }
    close(fd);
    return whole;
}

std::string music_fault(int fd)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return "is not a regular file";
    }
    if (!starts_as_vorbis(fd, static_cast<long>(info.st_size))) {
        return "is not an Ogg Vorbis file";
    }
    if (!ends_with_a_page(fd, static_cast<long>(info.st_size))) {
        return "has no whole Ogg page near its end (followed by other bytes?)";
    }
    if (chains_too_many(fd, static_cast<long>(info.st_size))) {
        return "is a chain of more than " + std::to_string(most_chained_streams) + " Ogg streams";
    }
    return "";
}

std::string music_file_fault(const char* path)
{
    // Without blocking: opening a FIFO would wait for a writer.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::string("cannot be read (") + std::strerror(errno) + ")";
    }
    const std::string why = music_fault(fd);
    close(fd);
    return why;
}

}  // namespace sound
