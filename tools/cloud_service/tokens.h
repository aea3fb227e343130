#pragma once
// Random ids and tokens, and the hash under which a token is stored.

#include <cstddef>
#include <string>
#include <string_view>

namespace cloud_service {

// bytes random bytes from the system's generator as lower-case hex; throws on failure.
std::string RandomHex(size_t bytes);
// SHA-256 of the text as lower-case hex.
std::string Sha256Hex(std::string_view text);

}  // namespace cloud_service
