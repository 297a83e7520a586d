// The texture library on libpng's simplified API. Every PNG the library can
// read (grey, palette, 16-bit, with or without alpha, interlaced) arrives as
// 8-bit RGBA rows, top row first, which become texture rows from t = 0 up.
#include "platform/vardel.h"

#include <GL/gl.h>
#include <png.h>

#include <cstdint>
#include <new>
#include <vector>

namespace vardel {

static const std::uint32_t load_failed = 0xFFFFFFFFu;

// Decodes an image whose header has been read, once its size is known to fit.
// Sizes are computed in 64 bits: PNG_IMAGE_SIZE wraps at 32.
static std::uint32_t decode_and_upload(png_image& image)
{
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (image.width == 0 || image.height == 0 || max_size <= 0 ||
        image.width > static_cast<png_uint_32>(max_size) ||
        image.height > static_cast<png_uint_32>(max_size)) {
        png_image_free(&image);
        return load_failed;
    }

    image.format = PNG_FORMAT_RGBA;
    const std::uint64_t bytes = std::uint64_t{image.width} * image.height * 4u;
    std::vector<png_byte> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return load_failed;
    }
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return load_failed;
    }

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
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(image.width),
                 static_cast<GLsizei>(image.height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const bool uploaded = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!uploaded || texture == 0 || texture == load_failed) {
        glDeleteTextures(1, &texture);
        return load_failed;
    }
    return texture;
}

std::uint32_t LoadTexture(const char* file_name)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (file_name == nullptr || !png_image_begin_read_from_file(&image, file_name)) {
        png_image_free(&image);
        return load_failed;
    }
    return decode_and_upload(image);
}

std::uint32_t LoadTextureFromMemory(const void* bytes, std::size_t size)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (bytes == nullptr || size == 0 || !png_image_begin_read_from_memory(&image, bytes, size)) {
        png_image_free(&image);
        return load_failed;
    }
    return decode_and_upload(image);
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
