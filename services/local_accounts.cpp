/*
 * Keeps a most-recent-first list of names in the key-value store, where Add rewrites the list that
 * List reads back and Clean decides for both which names are acceptable.
 */
#include "services/local_accounts.h"

#include <algorithm>

#include "engine/base/json.h"
#include "engine/base/kv_store.h"

std::string LocalAccounts::Clean(std::string_view name) {
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty() || name.size() > kMaxNameBytes) return {};
    // Read as unsigned, so UTF-8 bytes from 0x80 up pass instead of turning negative and failing
    // the 0x20 test.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return {};
    return std::string(name);
}

std::vector<std::string> LocalAccounts::List() {
    std::vector<std::string> names;
    // Parsed quietly: a parse error's message would quote the names.
    if (auto json = engine::JsonParseQuiet(engine::KeyValueStore::GetString(kKey, "[]"))) engine::JsonGet(*json, names);
    std::erase_if(names, [](const std::string& n) { return Clean(n) != n; });
    return names;
}

bool LocalAccounts::Add(std::string_view name) {
    std::string clean = Clean(name);
    if (clean.empty()) return false;
    auto names = List();
    // Erasing first keeps names unique: adding B to [A, B, C] gives [B, A, C]; a 21st name pushes
    // out the last.
    std::erase(names, clean);
    names.insert(names.begin(), clean);
    if (names.size() > 20) names.resize(20);
    engine::KeyValueStore::SetString(kKey, engine::JsonDumpCompact(engine::Json(names)));
    engine::KeyValueStore::Save();
    return true;
}

bool LocalAccounts::IsPassword(std::string_view password) {
    if (password.size() < kMinPasswordBytes || password.size() > kMaxPasswordBytes) return false;
    for (unsigned char c : password)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}
