// The texture library on libpng. Every PNG (grey, palette, 16-bit, with or
// without alpha, interlaced) is expanded to 8-bit RGBA rows, top row first,
// which become texture rows from t = 0 up.
//
// libpng's simplified reader would be shorter, but the one Debian 12 ships
// scrambles the even rows of 16-bit interlaced images, so this uses the
// full reader with its transforms, quiet error handlers and its own limits.
//
// A texture needs the header, the palette, the transparency and the image
// data, nothing else. libpng would otherwise hold a whole side chunk in
// memory, and some (a suggested palette, Exif data) several times over: a
// 2 GiB suggested palette in a sparse file of 8 KiB cost 9 GB and 105 s.
#include "platform/vardel.h"
#include "platform/vardel_levels.h"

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

// The most libpng may allocate for one chunk other than the image data
// (libpng's own "safe limits" figure). Every side chunk is skipped unread
// (see decode), so none is held at all; this is the second guard. A longer
// chunk is skipped the same way, with a warning nobody hears.
static const png_alloc_size_t longest_side_chunk = 8000000;

// The most bytes one file may hand libpng, up to the end of its image data:
// twice the largest image data the pixel budget takes (2048 x 2048 texels
// of 16-bit RGBA, stored uncompressed: 32 MiB). Skipping a side chunk still
// means reading it through, so this is what bounds the time: a file whose
// chunks hold more is refused once 64 MiB are read.
static const std::size_t most_bytes_read = std::size_t{64} << 20;

// Where libpng reads from: a file or bytes in memory.
struct PngSource {
    std::FILE* file;
    const png_byte* bytes;
    std::size_t size;
    std::size_t offset;
    std::size_t read;   // bytes handed to libpng so far
};

static void read_source(png_structp png, png_bytep out, png_size_t count)
{
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > most_bytes_read - source->read) {
        png_error(png, "too much to read");
    }
    source->read += count;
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
    // Nothing after the image data plays a part (libpng has checked its last
    // checksum by now), so the rest of the file is never read: a gigabyte of
    // chunks after it would cost as long to read as to skip.
    return true;
}

// Uploads the image and its mipmap levels to a new texture.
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
    upload_levels(image, level, scratch, width, height);
    const bool uploaded = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!uploaded || texture == 0 || texture == load_failed) {
        glDeleteTextures(1, &texture);
        return load_failed;
    }
    return texture;
}

// The size is checked against the GL's limit and the budget of one image
// from the header alone, before anything is allocated; sizes are computed in
// 64 bits.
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
    // Every chunk but the header, palette, transparency and image data is
    // skipped unread (a negative count means all of them, known or not), so
    // none is held in memory and a compressed one never inflates.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png, longest_side_chunk);

    std::uint32_t texture = load_failed;
    png_uint_32 width = 0, height = 0;
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (read_header(png, info, &width, &height) && width > 0 && height > 0 && max_size > 0 &&
        width <= static_cast<png_uint_32>(max_size) && height <= static_cast<png_uint_32>(max_size) &&
        std::uint64_t{width} * height <= largest_image_texels) {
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

// The folder a relative file name is looked up in: the current directory
// unless a host names another.
static int image_folder = AT_FDCWD;

bool set_image_folder(const char* folder)
{
    int fd = AT_FDCWD;
    if (folder != nullptr && folder[0] != '\0') {
        fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
    }
    if (image_folder != AT_FDCWD) {
        close(image_folder);
    }
    image_folder = fd;
    return true;
}

// Opens only a regular file. Opening without blocking matters: a FIFO under
// an image's name would otherwise wait for a writer forever.
static std::FILE* open_regular_file(const char* file_name)
{
    const int fd = openat(image_folder, file_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
        PngSource source{file, nullptr, 0, 0, 0};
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
    PngSource source{nullptr, static_cast<const png_byte*>(bytes), size, 0, 0};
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
