#pragma once
// The value a server's Accept carries and a joining client echoes: a keyed hash (SipHash-2-4,
// made for short inputs) of the client's address and port under a secret of the server's own, so that the server needs to remember
// nothing about an address until it has shown that it receives what is sent to it. The secret is
// renewed from time to time; a value made under the previous secret still checks until the next
// renewal. The lowest bit of a value names the secret it was made under, so that checking one
// costs a single keyed hash, a few tens of nanoseconds.
#include <array>
#include <cstdint>

#include "net/udp_socket.h"

namespace net {

constexpr double kHandshakeSecretSeconds = 30.0;

struct HandshakeSecrets {
    std::array<uint8_t, 16> current{};
    std::array<uint8_t, 16> previous{};
    bool hasPrevious = false;
    uint32_t generation = 0;  // counts renewals; its lowest bit marks the current secret's values
    double renewedAt = 0.0;
    bool made = false;
};

// Draws the first secret, and a new one (keeping the last as previous) once `now` has moved
// kHandshakeSecretSeconds past the last renewal, or back before it.
void RenewHandshakeSecrets(HandshakeSecrets& secrets, double now);
// Never 0, which on the wire means "no value yet". The lowest bit is `generation`'s.
uint64_t HandshakeCookie(const std::array<uint8_t, 16>& secret, uint32_t generation, const Address& address);
uint64_t CurrentHandshakeCookie(const HandshakeSecrets& secrets, const Address& address);
// One keyed hash, under the secret the value's lowest bit names. When that is the current secret
// and the value does not check, `current` receives the address's value under it (the answer such a
// Connect gets), else 0.
bool HandshakeCookieChecks(const HandshakeSecrets& secrets, const Address& address, uint64_t cookie,
                           uint64_t& current);
bool HandshakeCookieChecks(const HandshakeSecrets& secrets, const Address& address, uint64_t cookie);

}  // namespace net
