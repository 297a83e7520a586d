// Helpers for comparing the calls a test recorded with the calls expected.
#pragma once

#include <GL/gl.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/gl_recorder.h"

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
