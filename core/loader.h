#pragma once
// Fills Global::Config from the save file and the shipped tables, and decides on the very
// first start which scene follows the loading screen.

namespace Common {

class Loader {
public:
    // Loads the save (never fails: an unreadable save falls back to its backup or new-player
    // values), then reads every table; only when all of them loaded are they put into
    // Global::Config together. A table that fails is a logged error naming the resource, and
    // the tables already held stay as they were. The prop-unlock table is loaded once per process.
    static bool LoadConfig();
    // Rereads the sign-in, lucky-wheel and star-reward tables (all or nothing).
    static bool LoadDefaultConfiguration();
    // 1 for a returning player; on the very first start: InitPref, level 1 preset,
    // the analytics event "First_open", and 2.
    static int LoadPref();
    // Writes the first-run keys and flushes the store.
    static void InitPref();
};

}  // namespace Common
