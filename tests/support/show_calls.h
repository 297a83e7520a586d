// The calls the show's own code makes, without those the texture library
// makes inside EnableTexture and DisableTexture (they pass through the
// same recorder).
#pragma once

#include <GL/gl.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/gl_recorder.h"

inline std::vector<GlCall> show_calls(const std::vector<GlCall>& log)
{
    std::vector<GlCall> out;
    bool inside_library = false;
    for (const GlCall& c : log) {
        const bool texture_switch = (c.name == "glEnable" || c.name == "glDisable") &&
                                    c.args.size() == 1 && c.args[0] == GL_TEXTURE_2D;
        if (!(inside_library && texture_switch)) {
            out.push_back(c);
        }
        inside_library = c.name == "EnableTexture" || c.name == "DisableTexture";
    }
    return out;
}

// One expected call as the recorder describes it, for comparing sequences.
inline std::string call(const std::string& name, std::initializer_list<double> args = {})
{
    return recorder::describe(GlCall{name, std::vector<double>(args)});
}

inline std::vector<std::string> described(const std::vector<GlCall>& log)
{
    std::vector<std::string> out;
    for (const GlCall& c : log) {
        out.push_back(recorder::describe(c));
    }
    return out;
}
