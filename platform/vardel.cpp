// The texture library on libpng. Every PNG (grey, palette, 16-bit, with or
// without alpha, interlaced) is expanded to 8-bit RGBA rows, top row first,
// which become texture rows from t = 0 up.
//
// libpng's simplified reader would be shorter, but the one Debian 12 ships
// scrambles the even rows of 16-bit interlaced images, so this uses the
// full reader with its transforms, quiet error handlers and its own limits.
#include "platform/vardel.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vardel {

static const std::uint32_t load_failed = 0xFFFFFFFFu;

// Where libpng reads from: a file or bytes in memory.
struct PngSource {
    std::FILE* file;
    const png_byte* bytes;
    std::size_t size;
    std::size_t offset;
};

static void read_source(png_structp png, png_bytep out, png_size_t count)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->file != nullptr) {
        if (std::fread(out, 1, count, source->file) != count) {
            png_error(png, "read error");
        }
        return;
    }
    if (count > source->size - source->offset) {
        png_error(png, "truncated");
    }
    std::memcpy(out, source->bytes + source->offset, count);
    source->offset += count;
}

// A failed image says nothing: the caller reports it in its own words.
static void quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void quiet_warning(png_structp, png_const_charp) {}

// These two hold only plain values, so libpng's longjmp skips no destructor.
static bool read_header(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_info(png, info);
    const int colour_type = png_get_color_type(png, info);
    const bool has_alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);          // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png);        // 16 bits to 8, rounded
    png_set_gray_to_rgb(png);
    if (!has_alpha) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return png_get_rowbytes(png, info) == std::size_t{*width} * 4;
}

static bool read_rows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// The next level of a mipmap chain: each texel the rounded mean of the 2 x 2
// texels it covers in the larger level (of the one row or column there, where
// that level is a single texel high or wide; odd sizes round down, as GL's do).
// Made here rather than by GL_GENERATE_MIPMAP, which on Mesa's software
// renderer costs several times the decoding of the image.
static void halve(const png_byte* source, png_uint_32 width, png_uint_32 height, png_byte* target)
{
    const png_uint_32 half_width = width > 1 ? width / 2 : 1;
    const png_uint_32 half_height = height > 1 ? height / 2 : 1;
    const std::size_t row = std::size_t{width} * 4;
    for (png_uint_32 y = 0; y < half_height; ++y) {
        const png_byte* top = source + row * (height > 1 ? 2 * y : 0);
        const png_byte* bottom = top + (height > 1 ? row : 0);
        png_byte* out = target + std::size_t{half_width} * 4 * y;
        for (png_uint_32 x = 0; x < half_width; ++x) {
            const std::size_t left = std::size_t{width > 1 ? 2 * x : 0} * 4;
            const std::size_t right = left + (width > 1 ? 4 : 0);
            for (int c = 0; c < 4; ++c) {
                const unsigned sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                out[std::size_t{x} * 4 + c] = static_cast<png_byte>((sum + 2) / 4);
            }
        }
    }
}

// Uploads the image and every smaller level down to 1 x 1. The smaller
// levels take turns in two buffers, each with room already reserved for
// level 1, the largest of them, so nothing is allocated here.
static std::uint32_t upload(const png_byte* image, std::vector<png_byte>& level, std::vector<png_byte>& scratch,
                            png_uint_32 width, png_uint_32 height)
{
    while (glGetError() != GL_NO_ERROR) {
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Clamped, so the linear filter never mixes one edge of an overlay into
    // the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
#ifdef VARDEL_GL_MIPMAPS
    // Only for the benchmarks' comparison (bench/CMakeLists.txt): the levels
    // made by GL, as this library did before it made them itself.
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    const bool own_levels = false;
#else
    const bool own_levels = true;
#endif
    const png_byte* pixels = image;
    for (GLint n = 0;; ++n) {
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        if (!own_levels || (width == 1 && height == 1)) {
            break;
        }
        const png_uint_32 half_width = width > 1 ? width / 2 : 1;
        const png_uint_32 half_height = height > 1 ? height / 2 : 1;
        scratch.resize(std::size_t{half_width} * half_height * 4);
        halve(pixels, width, height, scratch.data());
        level.swap(scratch);
        pixels = level.data();
        width = half_width;
        height = half_height;
    }
    const bool uploaded = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!uploaded || texture == 0 || texture == load_failed) {
        glDeleteTextures(1, &texture);
        return load_failed;
    }
    return texture;
}

// The size is checked against the GL's limit from the header alone, before
// anything is allocated; sizes are computed in 64 bits.
static std::uint32_t decode(PngSource& source)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (png == nullptr) {
        return load_failed;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return load_failed;
    }
    png_set_read_fn(png, &source, read_source);
    // Text and colour-profile chunks play no part in a texture; skipping them
    // unread means a compressed chunk can never inflate into memory.
    static const png_byte skipped_chunks[] = {'t', 'E', 'X', 't', 0, 'z', 'T', 'X', 't', 0,
                                              'i', 'T', 'X', 't', 0, 'i', 'C', 'C', 'P', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, skipped_chunks, 4);

    std::uint32_t texture = load_failed;
    png_uint_32 width = 0, height = 0;
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (read_header(png, info, &width, &height) && width > 0 && height > 0 && max_size > 0 &&
        width <= static_cast<png_uint_32>(max_size) && height <= static_cast<png_uint_32>(max_size)) {
        const std::uint64_t row_bytes = std::uint64_t{width} * 4u;
        // Left uninitialised on purpose: a tiny file may claim the largest
        // size and then end; only the rows it really holds are ever touched.
        // The buffers of the smaller levels are only reserved, not filled.
        std::unique_ptr<png_byte[]> pixels(new (std::nothrow) png_byte[row_bytes * height]);
        std::unique_ptr<png_bytep[]> rows(new (std::nothrow) png_bytep[height]);
        std::vector<png_byte> level, scratch;
        bool room = pixels != nullptr && rows != nullptr;
        try {
            const std::size_t level_1 = std::size_t{width > 1 ? width / 2 : 1} * (height > 1 ? height / 2 : 1) * 4;
            level.reserve(level_1);
            scratch.reserve(level_1);
        } catch (const std::bad_alloc&) {
            room = false;
        }
        if (room) {
            for (png_uint_32 y = 0; y < height; ++y) {
                rows[y] = pixels.get() + row_bytes * y;
            }
            if (read_rows(png, rows.get())) {
                texture = upload(pixels.get(), level, scratch, width, height);
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return texture;
}

// Opens only a regular file. Opening without blocking matters: a FIFO under
// an image's name would otherwise wait for a writer forever.
static std::FILE* open_regular_file(const char* file_name)
{
    const int fd = open(file_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

std::uint32_t LoadTexture(const char* file_name)
{
    if (file_name == nullptr) {
        return load_failed;
    }
    std::FILE* file = open_regular_file(file_name);
    if (file == nullptr) {
        return load_failed;
    }
    png_byte signature[8];
    std::uint32_t texture = load_failed;
    if (std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
        png_sig_cmp(signature, 0, sizeof signature) == 0 && std::fseek(file, 0, SEEK_SET) == 0) {
        PngSource source{file, nullptr, 0, 0};
        texture = decode(source);
    }
    std::fclose(file);
    return texture;
}

std::uint32_t LoadTextureFromMemory(const void* bytes, std::size_t size)
{
    if (bytes == nullptr || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(bytes), 0, 8) != 0) {
        return load_failed;
    }
    PngSource source{nullptr, static_cast<const png_byte*>(bytes), size, 0};
    return decode(source);
}

void EnableTexture(std::uint32_t texture)
{
    if (texture == load_failed) {
        glDisable(GL_TEXTURE_2D);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
}

void DisableTexture()
{
    glDisable(GL_TEXTURE_2D);
}

}  // namespace vardel
