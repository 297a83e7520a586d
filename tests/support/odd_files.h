// Every odd thing a user's folder may hold under an image's name: files the
// texture library must refuse, and odd but valid PNGs it must load. Shared
// by the texture-library tests and make_odd_file, which builds them for the
// end-to-end run of the real program.
#pragma once

#include <string>
#include <vector>

struct OddFile {
    const char* name;   // as make_odd_file takes it
    const char* what;   // in words, for test messages
    bool loads;         // a good PNG, however odd: it loads; otherwise all ones
    // Root reads a file whatever its permissions: this one is refused only
    // when loaded by an ordinary user.
    bool refused_only_unprivileged;
    // Makes it at path (nothing for "missing"); the largest texture size of
    // the GL decides the oversized ones. False if it could not be made.
    bool (*make)(const std::string& path, int max_texture_size);
};

const std::vector<OddFile>& odd_files();
// Null for a name not in the list.
const OddFile* find_odd_file(const std::string& name);
