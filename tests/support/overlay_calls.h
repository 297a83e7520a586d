// The calls of the overlay quad as the recorder sees them, for tests that
// compare a whole frame's sequence with what it should be.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/gl_recorder.h"

using Calls = std::vector<GlCall>;

// Calls rendered as text, so a mismatch shows the call and its arguments.
// The texture library's own switching of GL_TEXTURE_2D, recorded right after
// its EnableTexture or DisableTexture, is left out: the show asks the
// library, and what the library does about it is the library's business.
inline std::vector<std::string> described_as_asked(const Calls& calls)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const GlCall& c = calls[i];
        const bool inside_library = i > 0 &&
                                    (calls[i - 1].name == "EnableTexture" || calls[i - 1].name == "DisableTexture") &&
                                    (c.name == "glEnable" || c.name == "glDisable") && c.args.size() == 1 &&
                                    c.args[0] == double(GL_TEXTURE_2D);
        if (!inside_library) {
            out.push_back(recorder::describe(c));
        }
    }
    return out;
}

inline void append(Calls& to, const Calls& more) { to.insert(to.end(), more.begin(), more.end()); }

// From the texture switch to the end of the quad: the same in every scene.
// The corners run counter-clockwise from the lower left; texture (0, 0) is
// the upper left.
inline Calls overlay_quad_calls(std::uint32_t texture)
{
    return {
        {"EnableTexture", {double(texture)}},
        {"glBegin", {double(GL_QUADS)}},
        {"glNormal3f", {0.0f, 0.0f, 1.0f}},
        {"glTexCoord2f", {0.0f, 1.0f}}, {"glVertex3f", {-1.6f, -1.2f, 0.0f}},
        {"glTexCoord2f", {1.0f, 1.0f}}, {"glVertex3f", {1.6f, -1.2f, 0.0f}},
        {"glTexCoord2f", {1.0f, 0.0f}}, {"glVertex3f", {1.6f, 1.2f, 0.0f}},
        {"glTexCoord2f", {0.0f, 0.0f}}, {"glVertex3f", {-1.6f, 1.2f, 0.0f}},
        {"glEnd", {}},
    };
}

// The whole overlay: push, identity, the translation if any, the quad, pop,
// then texturing off.
inline Calls overlay_calls(std::uint32_t texture, bool translated, float depth)
{
    Calls calls = {{"glPushMatrix", {}}, {"glLoadIdentity", {}}};
    if (translated) {
        calls.push_back({"glTranslatef", {0.0f, 0.0f, depth}});
    }
    append(calls, overlay_quad_calls(texture));
    append(calls, {{"glPopMatrix", {}}, {"DisableTexture", {}}});
    return calls;
}
