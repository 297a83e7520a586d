// The calls of the overlay quad as the recorder sees them, for tests that
// compare a whole frame's sequence with what it should be.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/geometry.h"
#include "support/gl_recorder.h"

using Calls = std::vector<GlCall>;

inline void append(Calls& to, const Calls& more) { to.insert(to.end(), more.begin(), more.end()); }

// From the texture switch to the end of the quad, the same in every scene,
// as the overlay itself sends it (the overlay's own tests check by its
// pixels that the quad covers the view, upright). Recorded once, apart from
// the test's own recording and with GL's state put back; the quad lies in
// the eye plane, so it draws nothing.
inline Calls overlay_quad_calls(std::uint32_t texture)
{
    static const Calls quad = [] {
        glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
        const Calls all = recorder::record_apart([] { draw_overlay_untranslated(0); });
        glPopAttrib();
        Calls part;
        bool inside = false;
        for (const GlCall& c : all) {
            inside = inside || c.name == "EnableTexture";
            if (inside) {
                part.push_back(c);
            }
            if (c.name == "glEnd") {
                break;
            }
        }
        return part;
    }();
    Calls calls = quad;
    calls.front().args = {double(texture)};
    return calls;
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
