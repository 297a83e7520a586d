// Writes stand-in images for the show's nineteen textures at the sizes the
// show's art uses (the screen overlays 1024 x 768, the panels, cube faces
// and tiles 256 x 256), so the benchmarks run before the real art exists.
// The pictures are smooth bands with a little grain: they compress about
// as well as painted art, which is what makes decoding cost what it costs.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct StandIn {
    const char* file;
    int width, height;
};

const StandIn stand_ins[] = {
    {"af.png", 256, 256},        {"sticks8.png", 256, 256}, {"tentacle.png", 1024, 768},
    {"ts2.png", 1024, 768},      {"sticks7.png", 256, 256}, {"cubes.png", 1024, 768},
    {"1.png", 256, 256},         {"2.png", 256, 256},       {"3.png", 256, 256},
    {"4.png", 256, 256},         {"6.png", 256, 256},       {"7.png", 256, 256},
    {"8.png", 256, 256},         {"pz.png", 1024, 768},     {"el.png", 1024, 768},
    {"tovl.png", 1024, 768},     {"cb.png", 1024, 768},     {"ttx.png", 256, 256},
    {"cred2.png", 1024, 768},
};

std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::lround(127.5 + 127.5 * v)); }

bool write_stand_in(const std::string& path, int width, int height, int index)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t grain = 0x9E3779B9u * static_cast<std::uint32_t>(index + 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const double noise = static_cast<double>(grain >> 30) / 256.0;   // a level or two
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = channel(std::sin(6.0 * u + index) * 0.9 + noise);
            p[1] = channel(std::sin(5.0 * v + 2.0 * u) * 0.9 + noise);
            p[2] = channel(std::cos(9.0 * (u - v) + index) * 0.9);
            p[3] = channel(std::sin(3.0 * u) * std::cos(3.0 * v));
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrel-bench-stand-ins FOLDER\n");
        return 2;
    }
    int index = 0;
    for (const StandIn& s : stand_ins) {
        const std::string path = std::string(argv[1]) + "/" + s.file;
        if (!write_stand_in(path, s.width, s.height, index++)) {
            std::fprintf(stderr, "ostrel-bench-stand-ins: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("wrote %d stand-in images to %s\n", index, argv[1]);
    return 0;
}
