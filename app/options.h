#pragma once
// Command-line options of the game executable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;            // no window; also implied when no display exists
    std::optional<int64_t> frames;    // run this many frames, then exit 0
    std::string dataDir;              // empty: the default data folder
    std::string resourcesDir;         // empty: found next to the executable or the source tree
    std::optional<uint64_t> seed;
    std::string screenshotFile;
    int64_t screenshotFrame = 1;
    std::string scriptFile;
    std::string scene;                // development start scene
    std::optional<int> level;         // development start level
    std::optional<int> mode;          // development start game mode
    std::string analyticsFile;        // write analytics events as JSON lines here (an absolute path)
    bool showHelp = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace app
