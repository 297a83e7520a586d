// Where ostrel-capture reads the show's images and music when no -C names
// a folder: the current folder if it holds any of them, else the folder the
// install put them in, found from where the program itself lies.
#pragma once

#include <string>

namespace capture {

// True when the folder holds at least one of the show's images or its music.
bool holds_show_files(const std::string& folder);

// The installed show folder: share/ostrel beside the bin/ that holds this
// program (so a package, cmake --install into any prefix and a copy in a
// throwaway root all find their own). Empty when the program's own path is
// unknown.
std::string installed_show_folder();

// The folder to draw from when none was named: "" for the current folder,
// or the installed one. False, with a one-line message naming where it
// looked, when neither holds any of the show's files.
bool find_show_folder(std::string& folder, std::string& error);

}  // namespace capture
