// A thin recording layer for the tests: every GL, GLU and texture-library
// call that the show's code makes goes through a wrapper (the linker's
// --wrap) that records its name and arguments, then forwards it to the real
// library. Recording is off unless a test turns it on, and pauses while the
// texture library works inside EnableTexture and DisableTexture.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct GlCall {
    std::string name;
    std::vector<double> args;
};

namespace recorder {

void start();                     // clears the log and starts recording
std::vector<GlCall> stop();       // stops and returns what was recorded
const std::vector<GlCall>& calls();

// Records what draw sends, apart from any recording in progress, which
// goes on afterwards as if nothing had happened.
std::vector<GlCall> record_apart(void (*draw)());

std::size_t count(const std::vector<GlCall>& log, const std::string& name);
// Names only, in order, for comparing sequences.
std::vector<std::string> names(const std::vector<GlCall>& log);
// Renders a call as text, e.g. "glTranslatef(0, 0, -120)" or
// "glDisable(GL_DEPTH_TEST)", GL enums by their names, for messages.
std::string describe(const GlCall& call);

}  // namespace recorder
