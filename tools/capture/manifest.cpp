/*
 * Writes and reads a part's manifest, a text file of one header line and then one "key value" line
 * per field, and computes the CRC-32 checksums it records. parse_manifest splits lines with
 * read_fields, requires all twelve keys that format_manifest writes, and checks each numeric
 * field's form and range. file_checksum streams a file through zlib's crc32_z; show_checksum
 * applies it to a show folder's textures and music and checksums the listing, so two folders
 * compare as one word.
 */
#include "tools/capture/manifest.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "runtime/show_table.h"

namespace capture {

// The first line names the kind of file and its layout's version: a
// manifest of another layout is refused, never half read.
static const char* const first_line = "ostrel-capture part manifest 1";
// Bytes read at a time by file_checksum: a video is streamed, never held whole.
static const std::size_t read_block = 1 << 16;

// CRC-32 in eight hex digits.
static std::string to_hex(std::uint32_t crc)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(crc));
    return hex;
}

std::string manifest_path(const std::string& video)
{
    // For example v.mkv has its manifest at v.mkv.manifest; find_manifests relies on this same
    // rule.
    return video + ".manifest";
}

std::string format_manifest(const Manifest& m)
{
    std::ostringstream out;
    char costs[96];
    // The costs are written with three decimals each, as parse_manifest reads them back with %lf.
    std::snprintf(costs, sizeof costs, "%.3f %.3f %.3f", m.cpu_seconds, m.lead_in_seconds, m.start_up_seconds);
    out << first_line << '\n'
        << "version " << m.version << '\n'
        << "part " << m.part << '/' << m.parts << '\n'
        << "frames " << m.first << ' ' << m.end << '\n'
        << "range " << m.from_ms << ' ' << m.to_ms << ' ' << m.range_frames << '\n'
        << "size " << m.size << '\n'
        << "fit " << m.fit << '\n'
        << "fps " << m.fps << '\n'
        << "encoding " << m.encoding << '\n'
        << "show " << m.show << '\n'
        << "file " << m.file_bytes << ' ' << m.file_checksum << ' ' << m.file << '\n'
        << "cpu " << costs << '\n'
        << "host " << m.host << '\n';
    return out.str();
}

// Reads "key rest-of-line" into fields; each key once.
static bool read_fields(const std::string& text, std::map<std::string, std::string>& fields, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != first_line) {
        error = "its first line is not \"" + std::string(first_line) + "\"";
        return false;
    }
    // Numbering starts at 2 because the header line has been consumed. A line with no space, a
    // leading space or a key already seen is refused; a final newline yields no extra empty line.
    for (int number = 2; std::getline(lines, line); ++number) {
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        if (space == std::string::npos || key.empty() || !fields.emplace(key, line.substr(space + 1)).second) {
            error = "line " + std::to_string(number) + " is not one field once";
            return false;
        }
    }
    return true;
}

bool parse_manifest(const std::string& text, Manifest& m, std::string& error)
{
    std::map<std::string, std::string> f;
    if (!read_fields(text, f, error)) {
        return false;
    }
    for (const char* key : {"version", "part", "frames", "range", "size", "fit", "fps", "encoding", "show", "file", "cpu",
                            "host"}) {
        if (f.count(key) == 0) {
            error = std::string("it has no ") + key + " line";
            return false;
        }
    }
    // Resetting m keeps no field from an earlier parse. Keys beyond the twelve are accepted and
    // ignored.
    m = Manifest();
    m.version = f["version"];
    m.size = f["size"];
    m.fit = f["fit"];
    m.encoding = f["encoding"];
    m.show = f["show"];
    m.host = f["host"];
    const auto bad = [&error](const char* key) {
        error = std::string("its ") + key + " line is not what a part writes";
        return false;
    };
    // The trailing %c makes any text after the numbers raise the count: "1/3" gives 2 and passes,
    // "1/3x" gives 3 and is refused.
    char tail = 0;
    if (std::sscanf(f["part"].c_str(), "%d/%d%c", &m.part, &m.parts, &tail) != 2 || m.parts < 1 || m.part < 0 ||
        m.part >= m.parts) {
        return bad("part");
    }
    if (std::sscanf(f["frames"].c_str(), "%ld %ld%c", &m.first, &m.end, &tail) != 2 || m.first < 0 || m.end < m.first) {
        return bad("frames");
    }
    // The part's frames must lie within the range, end <= range_frames.
    if (std::sscanf(f["range"].c_str(), "%u %u %ld%c", &m.from_ms, &m.to_ms, &m.range_frames, &tail) != 3 ||
        m.end > m.range_frames) {
        return bad("range");
    }
    if (std::sscanf(f["fps"].c_str(), "%d%c", &m.fps, &tail) != 1 || m.fps < 1) {
        return bad("fps");
    }
    if (std::sscanf(f["cpu"].c_str(), "%lf %lf %lf%c", &m.cpu_seconds, &m.lead_in_seconds, &m.start_up_seconds,
                    &tail) != 3) {
        return bad("cpu");
    }
    // "BYTES CRC32 NAME": the name last, since it may hold spaces.
    std::istringstream file(f["file"]);
    unsigned long long bytes = 0;
    // The checksum must be exactly eight characters, one space must separate it from the name, and
    // the name may not hold '/', so the video is always beside its manifest.
    if (!(file >> bytes >> m.file_checksum) || m.file_checksum.size() != 8 || file.get() != ' ' ||
        !std::getline(file, m.file) || m.file.empty() || m.file.find('/') != std::string::npos) {
        return bad("file");
    }
    m.file_bytes = bytes;
    return true;
}

bool file_checksum(const std::string& path, std::string& hex, std::uint64_t& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    std::vector<char> block(read_block);
    // crc32_z with Z_NULL returns the starting value.
    uLong crc = crc32_z(0L, Z_NULL, 0);
    bytes = 0;
    // The read that reaches the end still reports its bytes through gcount, which are added before
    // the loop ends; only the end of the file counts as success.
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::streamsize got = in.gcount();
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<z_size_t>(got));
        bytes += static_cast<std::uint64_t>(got);
    }
    if (!in.eof()) {
        error = "cannot be read to its end";
        return false;
    }
    hex = to_hex(static_cast<std::uint32_t>(crc));
    return true;
}

std::string show_checksum(const std::string& folder)
{
    std::string listing;
    std::vector<const char*> names;
    // Textures come in table order, then the music. A file that cannot be read is listed as
    // "absent" rather than failing, so two folders agree only if they lack the same files.
    for (const TextureFile& image : texture_files) {
        names.push_back(image.file);
    }
    names.push_back(music_file);
    for (const char* name : names) {
        std::string hex;
        std::uint64_t bytes = 0;
        std::string error;
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + name;
        listing += std::string(name) + " " + (file_checksum(path, hex, bytes, error) ? hex + " " + std::to_string(bytes) : "absent") + "\n";
    }
    // The listing's own checksum: one word in the manifest.
    const uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(listing.data()), listing.size());
    return to_hex(static_cast<std::uint32_t>(crc));
}

}  // namespace capture
