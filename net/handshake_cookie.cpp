#include "net/handshake_cookie.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <random>

namespace net {
namespace {

void DrawSecret(std::array<uint8_t, 32>& secret)
{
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
    if (now - secrets.renewedAt >= kHandshakeSecretSeconds || now < secrets.renewedAt) {
        secrets.previous = secrets.current;
        secrets.hasPrevious = true;
        DrawSecret(secrets.current);
        secrets.renewedAt = now;
    }
}

uint64_t HandshakeCookie(const std::array<uint8_t, 32>& secret, const Address& address)
{
    const uint8_t message[6] = {
        static_cast<uint8_t>(address.ip >> 24), static_cast<uint8_t>(address.ip >> 16),
        static_cast<uint8_t>(address.ip >> 8),  static_cast<uint8_t>(address.ip),
        static_cast<uint8_t>(address.port >> 8), static_cast<uint8_t>(address.port),
    };
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), message, sizeof message, digest,
             &digestLength) == nullptr ||
        digestLength < 8) {
        return 0;  // checks against nothing: a zero value is never accepted
    }
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value = value << 8 | digest[i];
    }
    return value != 0 ? value : 1;
}

uint64_t CurrentHandshakeCookie(const HandshakeSecrets& secrets, const Address& address)
{
    return HandshakeCookie(secrets.current, address);
}

bool HandshakeCookieChecks(const HandshakeSecrets& secrets, const Address& address, uint64_t cookie)
{
    if (cookie == 0 || !secrets.made) {
        return false;
    }
    const uint64_t current = HandshakeCookie(secrets.current, address);
    if (current != 0 && CRYPTO_memcmp(&current, &cookie, sizeof cookie) == 0) {
        return true;
    }
    if (!secrets.hasPrevious) {
        return false;
    }
    const uint64_t previous = HandshakeCookie(secrets.previous, address);
    return previous != 0 && CRYPTO_memcmp(&previous, &cookie, sizeof cookie) == 0;
}

}  // namespace net
