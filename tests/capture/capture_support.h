// Running ostrel-capture as a program from the tests: a fresh folder per
// test, the program's status and what it said, ffprobe's view of a video.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace capture_test {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& file);

// A fresh folder for one test, under the test's working directory.
fs::path scratch();

// Runs a shell command in `dir`, its output kept in out.txt and err.txt there.
Outcome run_in(const fs::path& dir, const std::string& command);
Outcome capture_in(const fs::path& dir, const std::string& arguments);

// What ffprobe says of a file, as "v.width", "a.duration", "format.duration"
// (the first video and audio streams; frames counted by decoding).
std::map<std::string, std::string> probe(const fs::path& file);
double number(const std::map<std::string, std::string>& fields, const std::string& key);

// The MD5 of each decoded video frame as RGB, in order (ffmpeg's framemd5).
std::vector<std::string> frame_hashes(const fs::path& video);

// ostrel-capture started in `dir` with -C . and the arguments, in the
// background: its output in out.txt and err.txt there.
int start_capture(const fs::path& dir, const std::vector<std::string>& arguments);
// Waits until no process of the group (a capture's, whose id is the group's)
// runs any more: what a killed capture's segments and ffmpeg still held is
// released by then.
void wait_for_group_to_end(pid_t group);
// Waits until the file exists (true) or the process has ended (false).
bool wait_for_file(const fs::path& file, int pid);
// The names in `dir` that begin with a dot.
std::vector<std::string> hidden_files(const fs::path& dir);

}  // namespace capture_test
