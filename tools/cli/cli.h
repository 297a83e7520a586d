// The command lines of the tools that play the show (capture, soak, bench):
// one careful reading of options and numbers, so every tool refuses the same
// mistakes with a message that names the argument.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace cli {

struct Flag {
    const char* name;         // "--size"
    const char* short_name;   // "-C", or nullptr
    bool takes_value;
    const char* expected;     // what a good value looks like, for messages
};

// Called for each option with its long name and its value ("" for a flag
// without one); false if the value is not one the option takes.
using Handler = std::function<bool(const std::string& name, const std::string& value)>;

// Reads "--name value", "--name=value" and "-n value". False, with a message
// naming the argument, on an unknown option, a missing, empty or unwanted
// value, or a value the handler refuses.
bool parse_flags(const std::vector<std::string>& arguments, const std::vector<Flag>& flags, const Handler& handle,
                 std::string& error);

// Digits only, at most nine of them (so no sum of a few overflows).
bool parse_count(const std::string& text, std::uint64_t& value);

// The same as an int from low to high.
bool parse_whole(const std::string& text, int low, int high, int& value);

// "W" "x" "H", each side 1 to 16384 (the largest surface llvmpipe allows).
bool parse_size(const std::string& text, int& width, int& height);

}  // namespace cli
