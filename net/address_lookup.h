#pragma once
// A server's address as a player writes it ("host" or "host:port", in "config.txt" or after
// --connect): the host a dotted quad or a name, looked up for IPv4 only, as the game plays IPv4.
#include <cstdint>
#include <string>

#include "net/udp_socket.h"

namespace net {

// The host looked up with getaddrinfo (a dotted quad reads as it is; a name through the hosts file
// or the name service), the port 1..65535 or `defaultPort` when none is written. False, with one
// "[net] ..." line on standard error, when the port is out of range or no number, or when the
// name does not resolve to an IPv4 address other than 0.0.0.0; `problem`, when given, receives that
// line's sentence without its tag.
bool ResolveAddress(const std::string& text, uint16_t defaultPort, Address& out, std::string* problem = nullptr);

}  // namespace net
