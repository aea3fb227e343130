#pragma once
// Option reading shared by the developer tools: a whole number within a range, and the
// refusal that names what was wrong and prints the tool's usage.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace tools {

// A whole decimal number within [low, high], or nothing.
inline std::optional<int> ParseIntArg(const std::string& text, int low, int high) {
    try {
        size_t used = 0;
        const long value = std::stol(text, &used);
        if (used != text.size() || value < low || value > high) return std::nullopt;
        return static_cast<int>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Writes "tool: what arg" and the usage to standard error; returns the exit code of a refused run.
inline int RefuseArg(const char* tool, const char* usage, const char* what, const std::string& arg) {
    std::fprintf(stderr, "%s: %s %s\n%s", tool, what, arg.c_str(), usage);
    return 2;
}

}  // namespace tools
