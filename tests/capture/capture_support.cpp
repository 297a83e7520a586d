/*
 * Runs the capture program and the ffmpeg tools as separate processes for gtest tests, then reads
 * back what they leave on disk. scratch gives each test an empty folder. run_in and capture_in run
 * a command there through the shell and wait for it, keeping its output in out.txt and err.txt.
 * start_capture instead forks the program in the background in a process group of its own, and
 * wait_for_file and wait_for_group_to_end poll that process or group. probe and frame_hashes write
 * their ffprobe or ffmpeg report beside the video and parse it into a map or a list.
 */
#include "tests/capture/capture_support.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace capture_test {

std::string slurp(const fs::path& file)
{
    // Reads the whole file as bytes. A file that cannot be opened gives an empty string, which is
    // how a missing out.txt or report shows up to the caller.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path scratch()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::absolute(std::string("scratch-") + info->test_suite_name() + "-" + info->name());
    // The folder is named after the suite and the test and made absolute against the working
    // directory. Whatever an earlier run left there is removed first, so a test sees only its own
    // files.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

Outcome run_in(const fs::path& dir, const std::string& command)
{
    // The redirections belong to the command run after cd, so out.txt and err.txt land in dir,
    // each replacing what an earlier run left.
    const std::string line = "cd '" + dir.string() + "' && " + command + " >out.txt 2>err.txt";
    const int raw = std::system(line.c_str());
    Outcome r;
    // std::system returns a wait status: a command that exits gives its exit code, and one ended
    // by a signal gives -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir / "out.txt");
    r.err = slurp(dir / "err.txt");
    return r;
}

// The scratch folders hold only the files a test puts there: -C . draws
// from them as they are, never from an installed show (a later -C wins).
Outcome capture_in(const fs::path& dir, const std::string& arguments)
{
    return run_in(dir, std::string(CAPTURE_PROGRAM) + " -C . " + arguments);
}

// A path as one word of a shell command, whatever it holds.
static std::string quoted(const fs::path& path)
{
    // Single quotes keep every character literal except a quote, which closes the word, adds an
    // escaped quote and reopens it: a'b becomes 'a'\''b'.
    std::string word = "'";
    for (char c : path.string()) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

std::map<std::string, std::string> probe(const fs::path& file)
{
    const fs::path report = file.string() + ".probe";
    const std::string command =
        "ffprobe -v error -count_frames -show_entries "
        "stream=codec_type,codec_name,nb_read_frames,width,height,duration:format=duration "
        "-of flat " + quoted(file) + " > " + quoted(report) + " 2>&1";
    std::map<std::string, std::string> fields;
    // If ffprobe fails, for example on a file that holds no video, the map comes back empty, so
    // number() gives -1 for every key looked up in it.
    if (std::system(command.c_str()) != 0) {
        return fields;
    }
    // Lines such as: streams.stream.0.codec_type="video"
    std::map<std::string, std::string> kind_of_stream;
    std::istringstream lines(slurp(report));
    std::vector<std::pair<std::string, std::string>> entries;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string value = line.substr(equals + 1);
        // A value wrapped in double quotes loses its first and last character. Any other value is
        // kept as it stands.
        if (value.size() >= 2 && value.front() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        entries.emplace_back(line.substr(0, equals), value);
    }
    // A first pass maps each stream index to its kind, so the kind is known whatever order the
    // lines come in.
    for (const auto& [key, value] : entries) {
        if (key.compare(0, 15, "streams.stream.") == 0 && key.size() > 11 &&
            key.compare(key.size() - 11, 11, ".codec_type") == 0) {
            // The index lies between the 15-character prefix and the 11-character suffix:
            // streams.stream.0.codec_type is 27 long, so substr(15, 1) gives 0. Any codec_type
            // other than video is filed as a.
            kind_of_stream[key.substr(15, key.size() - 26)] = value == "video" ? "v" : "a";
        }
    }
    for (const auto& [key, value] : entries) {
        if (key.compare(0, 7, "format.") == 0) {
            fields[key] = value;
        } else if (key.compare(0, 15, "streams.stream.") == 0) {
            const std::size_t dot = key.find('.', 15);
            // The index is the text up to the next dot after the prefix. For example,
            // streams.stream.1.width, with stream 1 a video, becomes v.width.
            const std::string kind = kind_of_stream[key.substr(15, dot - 15)];
            // emplace leaves an existing key alone, so a later stream of the same kind never
            // overwrites the first one.
            fields.emplace(kind + key.substr(dot), value);   // the first stream of each kind
        }
    }
    return fields;
}

double number(const std::map<std::string, std::string>& fields, const std::string& key)
{
    const auto found = fields.find(key);
    // A missing key gives -1, and text that is not a number gives atof's 0.
    return found == fields.end() ? -1.0 : std::atof(found->second.c_str());
}

std::vector<std::string> frame_hashes(const fs::path& video)
{
    const fs::path report = video.string() + ".framemd5";
    const std::string command =
        "ffmpeg -v error -i " + quoted(video) + " -map 0:v -pix_fmt rgb24 -f framemd5 " + quoted(report) + " 2>&1";
    std::vector<std::string> hashes;
    if (std::system(command.c_str()) != 0) {
        return hashes;
    }
    std::istringstream lines(slurp(report));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != '#') {
            // Lines starting with # are header. The hash is the last comma-separated field of each
            // frame's line.
            hashes.push_back(line.substr(line.rfind(',') + 1));
        }
    }
    return hashes;
}

int start_capture(const fs::path& dir, const std::vector<std::string>& arguments)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // A group of its own, so that a test can tell when every process the
        // capture started has ended.
        setpgid(0, 0);
        // In the child, a failure to enter dir or to open either output file ends it with 127
        // before exec. _exit skips the atexit handlers and stdio buffers copied from the parent by
        // fork.
        if (chdir(dir.c_str()) != 0 || !freopen("err.txt", "w", stderr) || !freopen("out.txt", "w", stdout)) {
            _exit(127);
        }
        // execv takes char* const[], but it only reads the strings, and arguments stays alive
        // until exec replaces the process.
        std::vector<char*> argv = {const_cast<char*>(CAPTURE_PROGRAM), const_cast<char*>("-C"), const_cast<char*>(".")};
        for (const std::string& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(CAPTURE_PROGRAM, argv.data());
        _exit(127);
    }
    // The parent gets the child's id, which is also the group's id once the child has called
    // setpgid. A failed fork's -1 is returned as it is.
    return pid;
}

void wait_for_group_to_end(pid_t group)
{
    for (;;) {
        bool running = false;
        // Scans every /proc entry each round. Entries that are not processes have no stat file and
        // are skipped below.
        for (const auto& entry : fs::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) {
                continue;   // not a process, or one that has just ended
            }
            // After the name: " S ppid pgrp ..."; a zombie only waits to be reaped.
            const std::size_t after_name = line.rfind(')');
            if (after_name == std::string::npos) {
                continue;
            }
            std::istringstream fields(line.substr(after_name + 2));
            char state = 0;
            pid_t parent = 0, pgrp = 0;
            if (fields >> state >> parent >> pgrp && pgrp == group && state != 'Z') {
                running = true;
                break;
            }
        }
        if (!running) {
            return;
        }
        // Polls every 20 ms with no time limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool wait_for_file(const fs::path& file, int pid)
{
    for (;;) {
        if (fs::exists(file)) {
            return true;
        }
        // The file is checked first in each round. WNOHANG returns the id only once the child has
        // ended, and that call reaps it, so the caller cannot get the status from waitpid
        // afterwards.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> hidden_files(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // directory_iterator never yields . or .., and each filename it gives has at least one
        // character, so name[0] always exists.
        if (name[0] == '.') {
            names.push_back(name);
        }
    }
    return names;
}

}  // namespace capture_test
