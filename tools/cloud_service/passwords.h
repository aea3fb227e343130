#pragma once
// Password hashes as the service keeps them: PBKDF2-HMAC-SHA256 with a random salt per
// account, written "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". The iterations are
// part of the text, so a hash made with an older cost still checks after the cost is raised.

#include <cstdint>
#include <string>
#include <string_view>

namespace cloud_service {

inline constexpr int kDefaultPasswordIterations = 310000;
inline constexpr size_t kMinPasswordBytes = 8;
inline constexpr size_t kMaxPasswordBytes = 128;

// 8 to 128 bytes, none of them a control character.
bool ValidPassword(std::string_view password);
// A fresh salt and the hash of the password; throws std::runtime_error when the system's
// generator or the hash fails.
std::string HashPassword(std::string_view password, int iterations = kDefaultPasswordIterations);
// True when the password is the one of the stored hash. The final compare takes the same
// time wherever the bytes differ; a stored text that is not a hash of ours matches nothing.
bool VerifyPassword(std::string_view password, std::string_view stored);
// Spends the time of a check against a hash of this cost, matching nothing: an unknown
// account takes as long to refuse as a wrong password.
void SpendPasswordCheck(std::string_view password, int iterations = kDefaultPasswordIterations);

}  // namespace cloud_service
