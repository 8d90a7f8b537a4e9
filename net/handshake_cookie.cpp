/*
 * Makes and checks per-address handshake cookies. Each cookie is a SipHash-2-4 of an IPv4 address
 * and port under a 16-byte secret, with the hash's lowest bit replaced by the generation's lowest
 * bit. RenewHandshakeSecrets has to run before any cookie is made, because checks refuse
 * everything until a secret exists; later calls move current into previous. A check reads that one
 * bit to choose the current or previous secret, then hashes once.
 */
#include "net/handshake_cookie.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <random>

#include "net/siphash.h"

namespace net {
namespace {

void DrawSecret(std::array<uint8_t, 16>& secret)
{
    // RAND_bytes returns 1 on success. On any other result the bytes come from std::random_device
    // instead, with each call's value cut to its low byte.
    if (RAND_bytes(secret.data(), static_cast<int>(secret.size())) == 1) {
        return;
    }
    std::random_device device;
    for (uint8_t& byte : secret) {
        byte = static_cast<uint8_t>(device());
    }
}

}  // namespace

void RenewHandshakeSecrets(HandshakeSecrets& secrets, double now)
{
    if (!secrets.made) {
        DrawSecret(secrets.current);
        secrets.made = true;
        secrets.hasPrevious = false;
        secrets.renewedAt = now;
        return;
    }
    // The second test catches a clock that went backwards, which would otherwise put off renewal
    // until the clock caught up again.
    if (now - secrets.renewedAt >= kHandshakeSecretSeconds || now < secrets.renewedAt) {
        secrets.previous = secrets.current;
        secrets.hasPrevious = true;
        // Incrementing flips the lowest bit, so values made under the previous secret carry the
        // opposite bit from new ones.
        secrets.generation += 1;
        DrawSecret(secrets.current);
        secrets.renewedAt = now;
    }
}

uint64_t HandshakeCookie(const std::array<uint8_t, 16>& secret, uint32_t generation, const Address& address)
{
    const uint8_t message[6] = {
        static_cast<uint8_t>(address.ip >> 24), static_cast<uint8_t>(address.ip >> 16),
        static_cast<uint8_t>(address.ip >> 8),  static_cast<uint8_t>(address.ip),
        static_cast<uint8_t>(address.port >> 8), static_cast<uint8_t>(address.port),
    };
    uint64_t value = SipHash24(secret, message, sizeof message);
    value = (value & ~uint64_t{1}) | (generation & 1u);
    // Zero means "no value" on the wire. A hash that ends as 0, which can only happen with
    // generation bit 0, becomes 2, which keeps that bit.
    return value != 0 ? value : 2;
}

uint64_t CurrentHandshakeCookie(const HandshakeSecrets& secrets, const Address& address)
{
    return HandshakeCookie(secrets.current, secrets.generation, address);
}

bool HandshakeCookieChecks(const HandshakeSecrets& secrets, const Address& address, uint64_t cookie,
                           uint64_t& current)
{
    current = 0;
    if (cookie == 0 || !secrets.made) {
        return false;
    }
    const bool ofCurrent = (cookie & 1u) == (secrets.generation & 1u);
    if (!ofCurrent && !secrets.hasPrevious) {
        return false;
    }
    // The previous secret was current under generation - 1, whose lowest bit is the one this
    // cookie carries.
    const uint64_t expected = ofCurrent ? HandshakeCookie(secrets.current, secrets.generation, address)
                                        : HandshakeCookie(secrets.previous, secrets.generation - 1u, address);
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    const bool checks = expected != 0 && CRYPTO_memcmp(&expected, &cookie, sizeof cookie) == 0;
    // On a mismatch under the current secret, the right value is handed back so the caller can
    // answer with it.
    if (!checks && ofCurrent) {
        current = expected;
    }
    return checks;
}

bool HandshakeCookieChecks(const HandshakeSecrets& secrets, const Address& address, uint64_t cookie)
{
    uint64_t current = 0;
    return HandshakeCookieChecks(secrets, address, cookie, current);
}

}  // namespace net
