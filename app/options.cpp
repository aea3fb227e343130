/*
 * Turns the argument list into an Options value in one pass from left to right, and stops at the
 * first argument it cannot accept. Each branch reads its own value, checks it and stores it, so a
 * repeated option keeps its last value. Checks here concern the form of a value; whether a scene
 * or level exists is decided later, during start-up. The result carries either an empty error and
 * usable options, or a message and whatever had been parsed before it.
 */
#include "app/options.h"

#include <charconv>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

// Succeeds only if the whole text is one number that fits T. "12" passes; "12x" fails because
// reading stops at the x; an empty text, a leading space or a plus sign fails too, and so does a
// value too large for T. After "12x" out already holds 12, which is why callers parse into a local
// and store it only on success.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

// The caller must look at error before using the options, since a failed parse still returns the
// ones read so far.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    // Returns a copy of the result with the message set, so a branch can report and leave in one
    // statement.
    auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves i onto it, so the loop does not read it again as an
        // option. It is taken as it stands, even if it starts with dashes: "--scene --headless"
        // asks for a scene named "--headless". At the end of the list it returns false and leaves
        // out unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Parsing goes on after help, so a mistake later in the list is still found.
        if (arg == "--help" || arg == "-h") {
            o.showHelp = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            int64_t n = 0;
            // Zero is accepted here, unlike for --at, whose frames count from 1. The value is read
            // first, and the short circuit keeps an absent one from being parsed.
            if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a whole number of frames");
            o.frames = n;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (arg == "--resources") {
            if (!value(o.resourcesDir) || o.resourcesDir.empty()) return fail("--resources needs a folder");
        } else if (arg == "--seed") {
            uint64_t s = 0;
            // The unsigned type does the range check: a minus sign is not accepted, so "-1" is
            // refused and does not wrap round to a huge seed.
            if (!value(v) || !ParseNumber(v, s)) return fail("--seed needs a whole number");
            o.seed = s;
        } else if (arg == "--screenshot") {
            if (!value(o.screenshotFile) || o.screenshotFile.empty()) return fail("--screenshot needs a file name");
        } else if (arg == "--dump-ui") {
            if (!value(o.dumpUiFile) || o.dumpUiFile.empty()) return fail("--dump-ui needs a file name");
        } else if (arg == "--at") {
            int64_t n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--at needs a frame number from 1");
            o.screenshotFrame = n;
        } else if (arg == "--script") {
            if (!value(o.scriptFile) || o.scriptFile.empty()) return fail("--script needs a file");
        } else if (arg == "--window") {
            // A missing value and a text without an x both end as npos, so one test below covers
            // them and runs before substr uses the position.
            const size_t x = value(v) ? v.find('x') : std::string::npos;
            int w = 0, h = 0;
            // "1080x1920" splits at position 4 into 1080 and 1920. "800x600x2" splits at the first
            // x, and the rest, "600x2", fails as a number. The sizes go into locals so that a bad
            // height cannot leave a new width behind.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                return fail("--window needs a size WIDTHxHEIGHT from 64x64 to 8192x8192");
            }
            o.windowWidth = w;
            o.windowHeight = h;
        } else if (arg == "--scene") {
            if (!value(o.scene) || o.scene.empty()) return fail("--scene needs a scene name");
        } else if (arg == "--level") {
            int n = 0;
            // Starting at 1 keeps 0 free for SetUpGame, which reads it as no level given.
            if (!value(v) || !ParseNumber(v, n) || n < 1) return fail("--level needs a level number from 1");
            o.level = n;
        } else if (arg == "--mode") {
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0 || n > 5) return fail("--mode needs a game mode from 0 to 5");
            o.mode = n;
        } else if (arg == "--plant-config" || arg == "--plant-date" || arg == "--activity") {
            // Three options share this branch because their check is the same; arg then names the
            // option in the message and picks the field to set. Zero must pass, as it switches an
            // event off.
            int n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return fail(arg + " needs a whole number from 0");
            (arg == "--plant-config" ? o.plantConfig : arg == "--plant-date" ? o.plantDate : o.activity) = n;
        } else if (arg == "--analytics-file") {
            if (!value(o.analyticsFile) || o.analyticsFile.empty()) return fail("--analytics-file needs a file");
            // Relative to the working folder, like every other path option; the data folder
            // would otherwise be put in front of it.
            std::error_code ec;
            // The error code form reports a failure in ec and does not throw. Normalising works on
            // the text alone, so the file need not exist yet: from /work, "out/../a.json" becomes
            // "/work/a.json".
            std::filesystem::path absolute = std::filesystem::absolute(o.analyticsFile, ec);
            if (ec) return fail("--analytics-file: " + ec.message());
            o.analyticsFile = absolute.lexically_normal().string();
        } else if (arg == "--ads-variant") {
            // An empty variant is allowed, unlike the other text options. The field is optional,
            // so a variant given as empty stays different from none given, and SetUpAds chooses
            // the test id by that difference.
            if (!value(v)) return fail("--ads-variant needs a variant id");
            o.adsVariant = v;
        } else if (arg == "--ads-mode") {
            if (!value(o.adsMode) || o.adsMode.empty()) return fail("--ads-mode needs format=behaviour pairs");
        } else if (arg == "--ads-setting") {
            if (!value(o.adsSetting) || o.adsSetting.empty()) return fail("--ads-setting needs name=value pairs");
        } else if (arg == "--now") {
            if (!value(v)) return fail("--now needs a date and time, e.g. 2024-01-05T18:00");
            // A text that Parse cannot read leaves the field empty, which the next line reports
            // together with the text.
            o.now = engine::DateTime::Parse(v);
            if (!o.now) return fail("--now needs a date and time, e.g. 2024-01-05T18:00, not " + v);
        } else if (arg == "--native-endpoint") {
            // Only the start of the address is compared, in lower case; the rest is passed on
            // unchanged.
            if (!value(o.nativeEndpoint) || !(o.nativeEndpoint.starts_with("http://") || o.nativeEndpoint.starts_with("https://"))) {
                return fail("--native-endpoint needs an http or https address");
            }
        } else if (arg == "--native-region") {
            if (!value(o.nativeRegion) || o.nativeRegion.size() != 2) return fail("--native-region needs a two-letter region code");
        } else if (arg == "--cloud-url") {
            if (!value(o.cloudUrl) || o.cloudUrl.empty()) return fail("--cloud-url needs an address");
        } else {
            // Reached by a stray value as well, since there are no positional arguments: in
            // "--headless 5" the 5 is reported as unknown.
            return fail("unknown option: " + arg);
        }
    }
    return result;
}

// One string joined from adjacent literals. The defaults and ranges in it are plain text, so a
// change to an option has to be made both here and in the code that applies it.
std::string UsageText() {
    return "Usage: bubble [options]\n"
           "  --headless             run without a window (offscreen)\n"
           "  --window WxH           the window's size in pixels (default 1080x1920)\n"
           "  --frames N             run N frames, then exit\n"
           "  --data-dir DIR         folder for the save file and settings\n"
           "  --resources DIR        folder of the game's resources\n"
           "  --seed N               seed the random generator\n"
           "  --screenshot FILE      save a frame as PNG (with --at N, default frame 1)\n"
           "  --dump-ui FILE         write the visible UI as JSON (with --at N, default frame 1)\n"
           "  --at N                 the frame --screenshot saves and --dump-ui writes\n"
           "  --script FILE          replay timed pointer and key events\n"
           "  --scene NAME           start in a named scene (development)\n"
           "  --level N              level for a development start in the Battle scene\n"
           "  --mode M               game mode 0-5 for a development battle\n"
           "  --plant-config N       plant event edition (0: off), kept in the settings (development)\n"
           "  --plant-date YYYYMMDD  plant edition start date, kept in the settings (development)\n"
           "  --activity N           guard planet switch (0: off), kept in the settings (development)\n"
           "  --analytics-file FILE  write analytics events as JSON lines\n"
           "  --ads-variant V        ad provider variant: ctrl (mediation), 1 (ad bridge), other: no ads;\n"
           "                         without it the mediation provider runs\n"
           "  --ads-mode LIST        simulated ads per format (app_open, interstitial, rewarded, banner, all):\n"
           "                         fill, no_fill, load_error, display_failure, slow_load,\n"
           "                         close_before_reward, reward_twice; e.g. rewarded=no_fill\n"
           "  --ads-setting LIST     override ads settings, e.g. preinstalled=true,preinstalledSp=true\n"
           "  --now DATE             start the wall clock at DATE (local), e.g. 2024-01-05T18:00;\n"
           "                         it runs on from there\n"
           "  --native-endpoint URL  bid exchange of the native ads (off when not given)\n"
           "  --native-region CC     region the device reports to the native ads (default SG)\n"
           "  --cloud-url URL        the cloud service (default $BUBBLE_CLOUD_URL, else http://127.0.0.1:8787)\n"
           "  --help                 show this text\n";
}

}  // namespace app
