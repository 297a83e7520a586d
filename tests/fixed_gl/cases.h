// Pictures drawn with the GL 1.x calls the show makes, one source compiled
// twice: against the system's GL (the reference, Mesa's fixed-function
// pipeline) and against the fixed-function layer's headers. Each case
// starts from a fresh context and leaves its picture in the framebuffer.
#pragma once

#include <cstdint>
#include <vector>

namespace fixed_gl_cases {

struct Case {
    const char* name;
    void (*draw)(int width, int height);
};

// GL state read back after some calls, or the errors they raise, as floats.
struct Query {
    const char* name;
    std::vector<float> (*run)();
};

}  // namespace fixed_gl_cases

#define FIXED_GL_CASES_SIDE_DECLARATIONS(side)                                  \
    namespace side {                                                             \
    extern const fixed_gl_cases::Case cases[];                                  \
    extern const int case_count;                                                \
    extern const fixed_gl_cases::Query queries[];                               \
    extern const int query_count;                                               \
    /* The framebuffer as RGBA rows, bottom row first. */                       \
    std::vector<std::uint8_t> read_pixels(int width, int height);               \
    /* The first GL error since the last call, or 0. */                         \
    unsigned gl_error();                                                        \
    }

FIXED_GL_CASES_SIDE_DECLARATIONS(reference)
FIXED_GL_CASES_SIDE_DECLARATIONS(layer)
