// Where ostrel-capture reads the show's images and music when no -C names
// a folder: the current folder if it is a show folder (it holds every one
// of the show's files), else the folder the install put them in, found from
// where the program itself lies. A stray file named like one of the show's
// does not make a show folder.
#pragma once

#include <string>

namespace capture {

// How many of the show's files (its images and its music) the folder holds
// as readable regular files, and how many there are.
int show_files_in(const std::string& folder);
int show_file_count();

// The installed show folder: share/ostrel beside the bin/ that holds this
// program (so a package, cmake --install into any prefix and a copy in a
// throwaway root all find their own). Empty when the program's own path is
// unknown.
std::string installed_show_folder();

// The folder to draw from when none was named: "" for the current folder,
// or the installed one; `said` is one line naming the folder used (and why
// not the current one). False, with a one-line message naming where it
// looked, when neither is a show folder.
bool find_show_folder(std::string& folder, std::string& said, std::string& error);

}  // namespace capture
