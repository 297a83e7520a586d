// make_odd_file KIND PATH [KIND PATH ...]: makes odd files under image names
// for the end-to-end tests (make_odd_file --list names every kind).
#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "hosts/headless/offscreen_host.h"
#include "support/odd_files.h"

// The oversized kinds are sized by this GL's own limit.
static int max_texture_size()
{
    static int size = 0;
    if (size == 0 && offscreen::open(1, 1)) {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    }
    return size;
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const OddFile& file : odd_files()) {
            std::printf("%s\t%s\t%s\n", file.name, file.loads ? "loads" : "refused", file.what);
        }
        return 0;
    }
    if (argc < 3 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: make_odd_file KIND PATH [KIND PATH ...] | --list\n");
        return 2;
    }
    for (int i = 1; i + 1 < argc; i += 2) {
        const OddFile* file = find_odd_file(argv[i]);
        if (file == nullptr) {
            std::fprintf(stderr, "make_odd_file: no kind named %s\n", argv[i]);
            return 2;
        }
        const int limit = max_texture_size();
        if (limit <= 0 || !file->make(argv[i + 1], limit)) {
            std::fprintf(stderr, "make_odd_file: could not make %s at %s\n", argv[i], argv[i + 1]);
            return 1;
        }
    }
    return 0;
}
