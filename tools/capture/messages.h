// The capture's own lines on standard error.
#pragma once

#include <cstdio>
#include <string>

namespace capture {

inline void say(const std::string& message)
{
    std::fprintf(stderr, "ostrel-capture: %s\n", message.c_str());
}

}  // namespace capture
