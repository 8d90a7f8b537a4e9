// SipHash-2-4 against the reference vector of its authors and against OpenSSL's SipHash MAC for
// every input length up to 64 bytes.
#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "net/siphash.h"

namespace {

// Returns the key of bytes 0 through 15, which the reference vector uses and the comparison test
// starts from.
std::array<uint8_t, 16> CountingKey()
{
    std::array<uint8_t, 16> key{};
    for (size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<uint8_t>(i);
    }
    return key;
}

// Hashes `data` through OpenSSL's SipHash MAC and reads the tag as a little-endian number; if any
// step fails, the test is marked failed and the zeroed buffer gives 0.
uint64_t OpenSslSipHash(const std::array<uint8_t, 16>& key, const std::vector<uint8_t>& data)
{
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    EVP_MAC_CTX* context = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
    // Asks for an 8-byte tag, the width of SipHash24's uint64_t result.
    size_t size = 8;
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
    std::array<uint8_t, 8> out{};
    size_t length = 0;
    const bool made = context != nullptr && EVP_MAC_init(context, key.data(), key.size(), params) == 1 &&
                      EVP_MAC_update(context, data.data(), data.size()) == 1 &&
                      EVP_MAC_final(context, out.data(), &length, out.size()) == 1 && length == 8;
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
    EXPECT_TRUE(made);
    uint64_t value = 0;
    // Runs from the last byte down so out[0] lands in the low byte: bytes 01 00 … 00 give 1.
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | out[static_cast<size_t>(i)];
    }
    return value;
}

TEST(SipHash, MatchesTheReferenceVector)
{
    std::vector<uint8_t> message(15);
    for (size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<uint8_t>(i);
    }
    EXPECT_EQ(net::SipHash24(CountingKey(), message.data(), message.size()), 0xa129ca6149be45e5ull);
}

TEST(SipHash, AgreesWithOpenSslForEveryLengthUpTo64)
{
    std::array<uint8_t, 16> key = CountingKey();
    // One changed byte keeps the comparison from resting only on the counting key.
    key[5] = 0xC3;
    std::vector<uint8_t> message;
    for (int length = 0; length <= 64; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(net::SipHash24(key, message.data(), message.size()), OpenSslSipHash(key, message));
        // The byte is appended after the check, so lengths 0 through 64 are each hashed once.
        message.push_back(static_cast<uint8_t>(length * 37 + 1));
    }
}

}  // namespace
