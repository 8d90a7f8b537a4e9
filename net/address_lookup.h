#pragma once
// A server's address as a player writes it ("host" or "host:port", in "config.txt" or after
// --connect): the host a dotted quad or a name, looked up for IPv4 only, as the game plays IPv4.
#include <cstdint>
#include <functional>
#include <string>

#include "net/udp_socket.h"

namespace net {

// Looks one host name up: true with its IPv4 address (host order, 0 when the name has only
// 0.0.0.0), or false with a sentence saying why not. The program asks the system's resolver;
// tests give answers of their own, so that no lookup of theirs leaves the machine.
using NameResolver = std::function<bool(const std::string& host, uint32_t& ip, std::string& failure)>;

// getaddrinfo: the hosts file, then the name service. It may block for as long as the name
// servers take to answer or to be given up on.
NameResolver SystemResolver();

// What became of an address.
struct AddressAnswer {
    bool found = false;
    Address address;
    std::string problem;  // when not found: one sentence, without a tag
};

// The answer that needs no resolver: a port that is no number 1..65535, no host, "localhost" or
// a dotted quad (0.0.0.0 refused: a send there reaches whatever listens on this machine). False
// when the host is a name that must be looked up.
bool AnswerWithoutLookup(const std::string& text, uint16_t defaultPort, AddressAnswer& answer);

// The whole answer: without a lookup when none is needed, else through `resolver`. Prints nothing.
AddressAnswer LookUpAddress(const std::string& text, uint16_t defaultPort, const NameResolver& resolver);

// LookUpAddress with the system's resolver, on the calling thread. False, with one "[net] ..."
// line on standard error, when the address cannot be used; `problem`, when given, receives that
// line's sentence without its tag.
bool ResolveAddress(const std::string& text, uint16_t defaultPort, Address& out, std::string* problem = nullptr);

}  // namespace net
