// The game's desktop executable.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/runner.h"

// Errors are tested before help, so a bad option beside --help still exits with 2 and prints to
// stderr. Help alone prints to stdout and exits with 0.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "bubble: %s\n\n%s", parsed.error.c_str(), app::UsageText().c_str());
        return 2;
    }
    if (parsed.options.showHelp) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    return app::Run(parsed.options, argc > 0 ? argv[0] : "bubble");
}
