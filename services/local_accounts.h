#pragma once
// The sign-in accounts known on this device, offered by the "choose account" dialog.
// Kept in the key-value store as a JSON list under "LocalAccounts", most recently used
// first. Names are what a player types; they are never logged. Passwords are never kept:
// the dialog asks for one at every sign-in.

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

    // What the service takes as a password: 8 to 128 bytes, no control characters.
    static constexpr size_t kMinPasswordBytes = 8;
    static constexpr size_t kMaxPasswordBytes = 128;
    static bool IsPassword(std::string_view password);
};
