#include "app/options.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o.showHelp = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            int64_t n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a whole number of frames");
            o.frames = n;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (arg == "--resources") {
            if (!value(o.resourcesDir) || o.resourcesDir.empty()) return fail("--resources needs a folder");
        } else if (arg == "--seed") {
            uint64_t s = 0;
            if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a whole number");
            o.seed = s;
        } else if (arg == "--screenshot") {
            if (!value(o.screenshotFile) || o.screenshotFile.empty()) return fail("--screenshot needs a file name");
        } else if (arg == "--at") {
            int64_t n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--at needs a frame number from 1");
            o.screenshotFrame = n;
        } else if (arg == "--script") {
            if (!value(o.scriptFile) || o.scriptFile.empty()) return fail("--script needs a file");
        } else if (arg == "--scene") {
            if (!value(o.scene) || o.scene.empty()) return fail("--scene needs a scene name");
        } else if (arg == "--level") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--level needs a level number from 1");
            o.level = n;
        } else if (arg == "--mode") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0 || n > 5) return fail("--mode needs a game mode from 0 to 5");
            o.mode = n;
        } else if (arg == "--analytics-file") {
            if (!value(o.analyticsFile) || o.analyticsFile.empty()) return fail("--analytics-file needs a file");
            // Relative to the working folder, like every other path option; the data folder
            // would otherwise be put in front of it.
            std::error_code ec;
            std::filesystem::path absolute = std::filesystem::absolute(o.analyticsFile, ec);
            if (ec) return fail("--analytics-file: " + ec.message());
            o.analyticsFile = absolute.lexically_normal().string();
        } else {
            return fail("unknown option: " + arg);
        }
    }
    return result;
}

std::string UsageText() {
    return "Usage: bubble [options]\n"
           "  --headless             run without a window (offscreen)\n"
           "  --frames N             run N frames, then exit\n"
           "  --data-dir DIR         folder for the save file and settings\n"
           "  --resources DIR        folder of the game's resources\n"
           "  --seed N               seed the random generator\n"
           "  --screenshot FILE      save a frame as PNG (with --at N, default frame 1)\n"
           "  --at N                 the frame --screenshot saves\n"
           "  --script FILE          replay timed pointer and key events\n"
           "  --scene NAME           start in a named scene (development)\n"
           "  --level N              level for a development start in the Battle scene\n"
           "  --mode M               game mode 0-5 for a development battle\n"
           "  --analytics-file FILE  write analytics events as JSON lines\n"
           "  --help                 show this text\n";
}

}  // namespace app
