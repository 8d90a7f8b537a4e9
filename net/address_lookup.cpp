#include "net/address_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>

namespace net {

namespace {

bool Refuse(std::string* problem, const std::string& sentence)
{
    std::fprintf(stderr, "[net] %s\n", sentence.c_str());
    if (problem != nullptr) *problem = sentence;
    return false;
}

}  // namespace

bool ResolveAddress(const std::string& text, uint16_t defaultPort, Address& out, std::string* problem)
{
    const Address parsed = ParseAddress(text.c_str(), defaultPort);
    if (parsed.port == 0) {
        return Refuse(problem, "'" + text + "': the port must be a number from 1 to 65535");
    }
    const size_t colon = text.rfind(':');
    const std::string host = colon == std::string::npos ? text : text.substr(0, colon);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int error = host.empty() ? EAI_NONAME : getaddrinfo(host.c_str(), nullptr, &hints, &found);
    uint32_t ip = 0;
    if (error == 0 && found != nullptr && found->ai_addr != nullptr && found->ai_family == AF_INET) {
        ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    }
    if (found != nullptr) {
        freeaddrinfo(found);
    }
    if (error != 0) {
        return Refuse(problem, "cannot find the server '" + host + "': " + gai_strerror(error));
    }
    // 0.0.0.0 is no server: a send there reaches whatever listens on this machine.
    if (ip == 0) {
        return Refuse(problem, "'" + host + "' is no server address");
    }
    out = Address{ip, parsed.port};
    return true;
}

}  // namespace net
