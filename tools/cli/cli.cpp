/*
 * Checks command-line text before any tool uses it. Numbers are read digit by digit with a length
 * cap, and sizes are split at the first 'x'. parse_flags walks the arguments and matches each one
 * to a Flag by its long or short name. It takes the value inline or from the next argument and
 * hands the long name and the value to the caller's handler, which decides what the value means.
 */
#include "tools/cli/cli.h"

#include <cctype>
#include <cstdint>

namespace cli {

// The largest width or height parse_size accepts.
static const std::uint64_t max_side = 16384;

bool parse_count(const std::string& text, std::uint64_t& value)
{
    // Nine digits cap the value at 999999999, far inside uint64_t and int, so the accumulation
    // below cannot overflow. A sign, a space or empty text is refused.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        // Reading "123" steps value through 1, 12 and 123.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

bool parse_whole(const std::string& text, int low, int high, int& value)
{
    std::uint64_t v = 0;
    // The range check runs on the unsigned value before the cast to int, so "70000" with high
    // 65535 fails rather than being narrowed.
    if (!parse_count(text, v) || v < static_cast<std::uint64_t>(low) || v > static_cast<std::uint64_t>(high)) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool parse_size(const std::string& text, int& width, int& height)
{
    // Splits at the first 'x': "1920x1080" gives 1920 and 1080. "x1080", "1920x" and "1920x1080x2"
    // fail because one side is empty or holds a non-digit.
    const std::size_t x = text.find('x');
    std::uint64_t w = 0;
    std::uint64_t h = 0;
    if (x == std::string::npos || !parse_count(text.substr(0, x), w) || !parse_count(text.substr(x + 1), h) ||
        w < 1 || h < 1 || w > max_side || h > max_side) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

static const Flag* find_flag(const std::vector<Flag>& flags, const std::string& argument)
{
    for (const Flag& f : flags) {
        // Matches either name exactly; if two Flags share a name, the first in the list wins.
        if (argument == f.name || (f.short_name != nullptr && argument == f.short_name)) {
            return &f;
        }
    }
    return nullptr;
}

bool parse_flags(const std::vector<std::string>& arguments, const std::vector<Flag>& flags, const Handler& handle,
                 std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::string value;
        bool has_inline_value = false;
        // Only arguments starting with "--" are split at their first '='. So "--size=1920x1080"
        // gives the value "1920x1080", while "-C=3" is looked up whole and reported as unknown.
        if (argument.compare(0, 2, "--") == 0 && argument.find('=') != std::string::npos) {
            value = argument.substr(argument.find('=') + 1);
            argument = argument.substr(0, argument.find('='));
            has_inline_value = true;
        }
        const Flag* flag = find_flag(flags, argument);
        if (flag == nullptr) {
            error = "unknown option '" + arguments[i] + "'";
            return false;
        }
        // The handler always sees the long name, even when the short one was typed.
        const std::string name = flag->name;
        if (flag->takes_value && !has_inline_value) {
            if (i + 1 >= arguments.size()) {
                error = name + " needs a value";
                return false;
            }
            // The next argument is taken as the value as it stands, even if it starts with '-'.
            value = arguments[++i];
        } else if (!flag->takes_value && has_inline_value) {
            error = name + " takes no value";
            return false;
        }
        if (!handle(name, value)) {
            error = name + " '" + value + "': expected " + flag->expected;
            return false;
        }
        // A value-taking flag given "--name=" arrives here with an empty value and is refused,
        // once the handler has accepted it.
        if (flag->takes_value && value.empty()) {
            error = name + " needs a value";
            return false;
        }
    }
    return true;
}

}  // namespace cli
