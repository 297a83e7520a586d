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
