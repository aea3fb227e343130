/*
 * Turns a password into a self-describing text and checks a password against such a text. Making,
 * checking and the dummy check all run through Derive, so equal iteration counts cost about the
 * same work. The checking side parses strictly and refuses a malformed text before it spends any
 * hashing on it.
 */
#include "tools/cloud_service/passwords.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <optional>
#include <stdexcept>
#include <vector>

namespace cloud_service {
namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// A stored cost past this is not one of ours; checking it would hold a worker for minutes.
constexpr int kMaxIterations = 10'000'000;

std::string Hex(const unsigned char* data, size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0xf]);
    }
    return out;
}

// Takes only the lower-case digits that Hex writes; an odd length or any other character gives
// nullopt. Empty text gives an empty vector, not a failure, so the caller tests for that itself.
std::optional<std::vector<unsigned char>> Unhex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::vector<unsigned char> out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return out;
}

std::array<unsigned char, kHashBytes> Derive(std::string_view password, const unsigned char* salt, size_t saltSize,
                                             int iterations) {
    std::array<unsigned char, kHashBytes> out{};
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltSize),
                          iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1)
        throw std::runtime_error("password hash failed");
    return out;
}

}  // namespace

bool ValidPassword(std::string_view password) {
    if (password.size() < kMinPasswordBytes || password.size() > kMaxPasswordBytes) return false;
    // The bytes are read as unsigned so that those of UTF-8 letters, 0x80 and up, pass; as signed
    // chars they would be negative and count as below 0x20.
    for (unsigned char c : password)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

std::string HashPassword(std::string_view password, int iterations) {
    // The same range as in VerifyPassword, so no text is written here that the check would refuse
    // for its cost.
    if (iterations < 1 || iterations > kMaxIterations) throw std::invalid_argument("password hash cost out of range");
    std::array<unsigned char, kSaltBytes> salt{};
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) throw std::runtime_error("no random salt");
    auto hash = Derive(password, salt.data(), salt.size(), iterations);
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + Hex(salt.data(), salt.size()) + "$" +
           Hex(hash.data(), hash.size());
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
    // scheme $ iterations $ salt $ hash
    std::string_view parts[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth part takes all that is left, so a fifth field ends up inside it and is caught
        // by the search for '$' below.
        size_t end = i < 3 ? stored.find('$', start) : stored.size();
        if (end == std::string_view::npos) return false;
        parts[i] = stored.substr(start, end - start);
        start = end + 1;
    }
    if (parts[0] != kScheme || parts[3].find('$') != std::string_view::npos) return false;
    int iterations = 0;
    auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The number must fill its whole field: "1000x" parses as 1000 but stops at the x, and is
    // refused.
    if (error != std::errc() || end != parts[1].data() + parts[1].size() || iterations < 1 ||
        iterations > kMaxIterations)
        return false;
    auto salt = Unhex(parts[2]);
    auto expected = Unhex(parts[3]);
    // The length is settled before the compare, which reads kHashBytes bytes from both sides.
    if (!salt || salt->empty() || !expected || expected->size() != kHashBytes) return false;
    auto actual = Derive(password, salt->data(), salt->size(), iterations);
    return CRYPTO_memcmp(actual.data(), expected->data(), kHashBytes) == 0;
}

void SpendPasswordCheck(std::string_view password, int iterations) {
    // The salt has the length of a real one, so the derivation does the same work; its value does
    // not matter, since the result is wiped and compared with nothing.
    static constexpr unsigned char kSalt[kSaltBytes] = {};
    if (iterations < 1 || iterations > kMaxIterations) return;
    auto hash = Derive(password, kSalt, sizeof(kSalt), iterations);
    OPENSSL_cleanse(hash.data(), hash.size());
}

}  // namespace cloud_service
