#pragma once
// The sign-in accounts known on this device, offered by the "choose account" dialog.
// Kept in the key-value store as a JSON list under "LocalAccounts", most recently used
// first. Names are what a player types; they are never logged.

#include <string>
#include <string_view>
#include <vector>

class LocalAccounts {
public:
    static constexpr std::string_view kKey = "LocalAccounts";
    static constexpr size_t kMaxNameBytes = 64;

    static std::vector<std::string> List();
    // Trims the name; false for an empty, too long or control-character name. A name already
    // there is moved to the front.
    static bool Add(std::string_view name);
    static void MarkUsed(std::string_view name) { Add(name); }
    static std::string Clean(std::string_view name);
};
