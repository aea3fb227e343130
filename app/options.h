#pragma once
// Command-line options of the game executable.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/date_time.h"

namespace app {

struct Options {
    bool headless = false;            // no window; also implied when no display exists
    int windowWidth = 1080;           // the window's (or offscreen picture's) size in pixels
    int windowHeight = 1920;
    std::optional<int64_t> frames;    // run this many frames, then exit 0
    std::string dataDir;              // empty: the default data folder
    std::string resourcesDir;         // empty: found next to the executable or the source tree
    std::optional<uint64_t> seed;
    std::string screenshotFile;
    int64_t screenshotFrame = 1;      // the frame of the screenshot and of the UI dump
    std::string dumpUiFile;           // write the visible UI as JSON at screenshotFrame
    std::string scriptFile;
    std::string scene;                // development start scene
    std::optional<int> level;         // development start level
    std::optional<int> mode;          // development start game mode
    std::string analyticsFile;        // write analytics events as JSON lines here (an absolute path)
    std::optional<std::string> adsVariant;  // the ad provider's A/B variant ("ctrl", "1", ...)
    std::string adsMode;              // simulated ad behaviour: "rewarded=no_fill,banner=fill"
    std::string adsSetting;           // ads settings overrides: "preinstalled=true,interstitialAdsCd=10"
    std::optional<engine::DateTime> now;  // the wall clock's start (development), local time
    std::string nativeEndpoint;       // base address of the native-ad bid exchange; empty: native ads off
    std::string nativeRegion;         // region the device reports to the native ads; empty: "SG" (not admitted)
    std::optional<int> plantConfig;   // the plant event's edition switch (development)
    std::optional<int> plantDate;     // the plant edition's start date, yyyymmdd (development)
    std::optional<int> activity;      // the guard planet's switch (development)
    std::string cloudUrl;             // the cloud service; empty: $BUBBLE_CLOUD_URL or the default
    bool showHelp = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line was understood
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace app
