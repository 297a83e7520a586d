#include "support/odd_files.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/vardel.h"
#include "support/png_writer.h"

namespace {

Rgba gradient(int x, int y)
{
    return {static_cast<std::uint8_t>(7 * x), static_cast<std::uint8_t>(11 * y), 128,
            static_cast<std::uint8_t>(255 - 3 * x)};
}

const int good_size = 64;

// A good image's bytes, incompressible so a cut at 60 % falls inside the
// image data, made at path and read back.
std::vector<std::uint8_t> good_png(const std::string& path)
{
    if (!write_png(path, good_size, good_size, PNG_COLOR_TYPE_RGB, 8, false, noise_colour)) {
        return {};
    }
    return read_bytes(path);
}

bool write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    write_bytes(path, bytes);
    return read_bytes(path) == bytes;
}

bool make_missing(const std::string&, int) { return true; }
bool make_zero_bytes(const std::string& path, int) { return write(path, {}); }

bool make_truncated_header(const std::string& path, int)
{
    const std::vector<std::uint8_t> good = good_png(path);
    return good.size() > 20 && write(path, {good.begin(), good.begin() + 20});
}

bool make_truncated_data(const std::string& path, int)
{
    const std::vector<std::uint8_t> good = good_png(path);
    const std::ptrdiff_t cut = static_cast<std::ptrdiff_t>(good.size() * 6 / 10);
    return !good.empty() && write(path, {good.begin(), good.begin() + cut});
}

bool make_jpeg(const std::string& path, int)
{
    return write(path, {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0xFF, 0xD9});
}

bool make_text(const std::string& path, int) { return write(path, {'h', 'e', 'l', 'l', 'o', '\n'}); }
bool make_directory(const std::string& path, int) { return mkdir(path.c_str(), 0755) == 0; }
bool make_dangling_link(const std::string& path, int) { return symlink("/nonexistent/x.png", path.c_str()) == 0; }

bool make_unreadable(const std::string& path, int)
{
    return !good_png(path).empty() && chmod(path.c_str(), 0) == 0;
}

// Opening a FIFO for reading waits for a writer, which never comes.
bool make_fifo(const std::string& path, int) { return mkfifo(path.c_str(), 0666) == 0 && chmod(path.c_str(), 0666) == 0; }

bool make_huge_claim(const std::string& path, int) { return write(path, png_with_header(100000, 100000)); }
bool make_zero_size(const std::string& path, int) { return write(path, png_with_header(0, 0)); }

// Passes every size check, then ends: loading it must not cost the memory
// of the image it claims to be.
bool make_largest_claim_truncated(const std::string& path, int max_texture_size)
{
    const std::uint32_t side = static_cast<std::uint32_t>(max_texture_size);
    return write(path, png_with_header(side, side));
}

// A valid 1-bit image, every row there, of the largest size the GL allows:
// 32 KiB of file for 16 384 x 16 384 texels here.
bool make_largest_valid(const std::string& path, int max_texture_size)
{
    return write(path, black_one_bit_png(static_cast<std::uint32_t>(max_texture_size)));
}

// The largest square image the texture library takes, as a 1-bit image.
const int largest_in_budget = 2048;
static_assert(std::uint64_t{largest_in_budget} * largest_in_budget == vardel::largest_image_texels, "");

bool make_largest_in_budget(const std::string& path, int)
{
    return write(path, black_one_bit_png(largest_in_budget));
}

bool make_too_wide(const std::string& path, int max_texture_size)
{
    return write_png(path, max_texture_size + 1, 1, PNG_COLOR_TYPE_RGB, 8, false, noise_colour);
}

bool make_too_tall(const std::string& path, int max_texture_size)
{
    return write_png(path, 1, max_texture_size + 1, PNG_COLOR_TYPE_GRAY, 8, false, noise_colour);
}

bool make_bad_crc_in_data(const std::string& path, int)
{
    std::vector<std::uint8_t> png = good_png(path);
    return break_chunk_crc(png, "IDAT") && write(path, png);
}

std::vector<std::uint8_t> text_chunk(const char* keyword, const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> data(keyword, keyword + std::char_traits<char>::length(keyword) + 1);
    data.insert(data.end(), body.begin(), body.end());
    return data;
}

// An ancillary chunk with a bad CRC is dropped; the image stands.
bool make_bad_crc_in_text(const std::string& path, int)
{
    std::vector<std::uint8_t> png = good_png(path);
    insert_chunk_after_header(png, "tEXt", text_chunk("Comment", {'o', 'k'}));
    return break_chunk_crc(png, "tEXt") && write(path, png);
}

// A compressed comment of 1 GiB of zeros in about 1 MiB of file.
bool make_text_bomb(const std::string& path, int)
{
    std::vector<std::uint8_t> png = good_png(path);
    std::vector<std::uint8_t> body = {0};   // compression method: deflate
    const std::vector<std::uint8_t> zeros = zlib_zeros(1024);
    body.insert(body.end(), zeros.begin(), zeros.end());
    insert_chunk_after_header(png, "zTXt", text_chunk("Comment", body));
    return !png.empty() && write(path, png);
}

// The longest chunk the format allows, 2 GiB less a byte, in a sparse file
// of a few KiB: the data of a suggested palette (one of 8-bit entries, all
// zero), of Exif data and of a private chunk, before or after the image data.
const std::uint32_t longest_chunk = 0x7FFFFFFFu;

bool make_palette_bomb(const std::string& path, int)
{
    const std::uint32_t entries = (longest_chunk - 3) / 6;   // name "p", its end, the depth; 6 bytes an entry
    const std::vector<std::uint8_t> png = good_png(path);
    return !png.empty() && write_png_with_sparse_chunks(path, png, "sPLT", {'p', 0, 8}, 3 + 6 * entries, 1, "IDAT");
}

bool make_exif_bomb(const std::string& path, int)
{
    const std::vector<std::uint8_t> png = good_png(path);
    return !png.empty() && write_png_with_sparse_chunks(path, png, "eXIf", {'M', 'M', 0, 42}, longest_chunk, 1, "IDAT");
}

bool make_private_before_data(const std::string& path, int)
{
    const std::vector<std::uint8_t> png = good_png(path);
    return !png.empty() && write_png_with_sparse_chunks(path, png, "prVt", {}, longest_chunk, 1, "IDAT");
}

bool make_private_after_data(const std::string& path, int)
{
    const std::vector<std::uint8_t> png = good_png(path);
    return !png.empty() && write_png_with_sparse_chunks(path, png, "prVt", {}, longest_chunk, 1, "IEND");
}

// Eighty private chunks of 1 MiB, each well under the longest side chunk
// taken, but 80 MiB in all before the image data.
bool make_many_side_chunks(const std::string& path, int)
{
    const std::vector<std::uint8_t> png = good_png(path);
    return !png.empty() && write_png_with_sparse_chunks(path, png, "prVt", {}, 1u << 20, 80, "IDAT");
}

// Every row there, its checksum right, then the file ends where IEND would
// begin.
bool make_cut_after_data(const std::string& path, int)
{
    const std::vector<std::uint8_t> good = good_png(path);
    const std::size_t iend = 12;
    return good.size() > iend && write(path, {good.begin(), good.end() - iend});
}

bool make_one_pixel(const std::string& path, int)
{
    return write_png(path, 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, gradient);
}

bool make_16_bit(const std::string& path, int)
{
    return write_png(path, 7, 5, PNG_COLOR_TYPE_RGB, 16, false, gradient);
}

bool make_palette(const std::string& path, int)
{
    return write_png(path, 7, 5, PNG_COLOR_TYPE_PALETTE, 8, false, gradient);
}

bool make_grey_alpha(const std::string& path, int)
{
    return write_png(path, 7, 5, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, gradient);
}

bool make_interlaced(const std::string& path, int)
{
    return write_png(path, 33, 17, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, gradient);
}

}  // namespace

const std::vector<OddFile>& odd_files()
{
    static const std::vector<OddFile> files = {
        {"missing", "missing", false, false, make_missing},
        {"zero-bytes", "zero bytes", false, false, make_zero_bytes},
        {"truncated-header", "truncated in the header", false, false, make_truncated_header},
        {"truncated-data", "truncated in the image data", false, false, make_truncated_data},
        {"jpeg", "a JPEG renamed", false, false, make_jpeg},
        {"text", "text renamed", false, false, make_text},
        {"directory", "a directory", false, false, make_directory},
        {"dangling-link", "a dangling link", false, false, make_dangling_link},
        {"unreadable", "no read permission", false, true, make_unreadable},
        {"fifo", "a FIFO", false, false, make_fifo},
        {"huge-claim", "claims 100 000 x 100 000", false, false, make_huge_claim},
        {"zero-size", "claims 0 x 0", false, false, make_zero_size},
        {"largest-claim-truncated", "claims the largest texture size, then ends", false, false,
         make_largest_claim_truncated},
        {"largest-valid", "a valid 1-bit image of the largest texture size", false, false, make_largest_valid},
        {"largest-in-budget", "a valid 1-bit image of 2048 x 2048 texels", true, false, make_largest_in_budget},
        {"too-wide", "wider than the largest texture", false, false, make_too_wide},
        {"too-tall", "taller than the largest texture", false, false, make_too_tall},
        {"bad-crc-data", "a bad CRC in the image data", false, false, make_bad_crc_in_data},
        {"bad-crc-text", "a bad CRC in a text chunk", true, false, make_bad_crc_in_text},
        {"text-bomb", "a compressed comment inflating to 1 GiB", true, false, make_text_bomb},
        {"palette-bomb", "a 2-GiB suggested palette before the image data (sparse)", false, false, make_palette_bomb},
        {"exif-bomb", "2 GiB of Exif data before the image data (sparse)", false, false, make_exif_bomb},
        {"private-before-data", "a 2-GiB private chunk before the image data (sparse)", false, false,
         make_private_before_data},
        {"many-side-chunks", "80 private chunks of 1 MiB before the image data (sparse)", false, false,
         make_many_side_chunks},
        {"private-after-data", "a 2-GiB private chunk after the image data (sparse)", true, false,
         make_private_after_data},
        {"cut-after-data", "cut off right after the image data", true, false, make_cut_after_data},
        {"one-pixel", "1 x 1 pixels", true, false, make_one_pixel},
        {"16-bit", "16 bits a sample", true, false, make_16_bit},
        {"palette", "a palette with transparency", true, false, make_palette},
        {"grey-alpha", "grey with alpha", true, false, make_grey_alpha},
        {"interlaced", "interlaced", true, false, make_interlaced},
    };
    return files;
}

const OddFile* find_odd_file(const std::string& name)
{
    for (const OddFile& file : odd_files()) {
        if (name == file.name) {
            return &file;
        }
    }
    return nullptr;
}
