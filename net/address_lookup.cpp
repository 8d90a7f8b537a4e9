/*
 * Turns a player's "host" or "host:port" text into an IPv4 Address, or into a one-sentence
 * refusal. AnswerWithoutLookup settles bad ports, empty hosts, "localhost" and dotted quads
 * without any resolver. LookUpAddress sends only real names to the given NameResolver and passes
 * every found address through FoundOrRefused, which refuses 0.0.0.0. ResolveAddress ties this to
 * the system resolver and prints any refusal on standard error.
 */
#include "net/address_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>

namespace net {

namespace {

// Keeps only the first IPv4 result, converted to host order. A successful call whose first entry
// is not IPv4 leaves ip at 0, which FoundOrRefused then refuses. The list is freed whenever one
// was returned, before the error branch returns.
bool SystemLookup(const std::string& host, uint32_t& ip, std::string& failure)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    ip = 0;
    if (error == 0 && found != nullptr && found->ai_addr != nullptr && found->ai_family == AF_INET) {
        ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    }
    if (found != nullptr) {
        freeaddrinfo(found);
    }
    if (error != 0) {
        failure = gai_strerror(error);
        return false;
    }
    return true;
}

std::string HostOf(const std::string& text)
{
    // Splits at the last colon, so "arena:7777" gives "arena" and text without a colon is all
    // host.
    const size_t colon = text.rfind(':');
    return colon == std::string::npos ? text : text.substr(0, colon);
}

AddressAnswer Refused(const std::string& sentence)
{
    AddressAnswer answer;
    answer.problem = sentence;
    return answer;
}

AddressAnswer FoundOrRefused(const std::string& host, uint32_t ip, uint16_t port)
{
    // 0.0.0.0 is no server: a send there reaches whatever listens on this machine.
    if (ip == 0) {
        return Refused("'" + host + "' is no server address");
    }
    AddressAnswer answer;
    answer.found = true;
    answer.address = Address{ip, port};
    return answer;
}

}  // namespace

NameResolver SystemResolver()
{
    return SystemLookup;
}

bool AnswerWithoutLookup(const std::string& text, uint16_t defaultPort, AddressAnswer& answer)
{
    const Address parsed = ParseAddress(text.c_str(), defaultPort);
    // A port of 0 from ParseAddress is taken as an unusable port.
    if (parsed.port == 0) {
        answer = Refused("'" + text + "': the port must be a number from 1 to 65535");
        return true;
    }
    const std::string host = HostOf(text);
    if (host.empty()) {
        answer = Refused("cannot find the server '': no host is named");
        return true;
    }
    in_addr numeric{};
    if (host == "localhost" || inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
        answer = FoundOrRefused(host, host == "localhost" ? 0x7F000001u : ntohl(numeric.s_addr), parsed.port);
        return true;
    }
    return false;
}

AddressAnswer LookUpAddress(const std::string& text, uint16_t defaultPort, const NameResolver& resolver)
{
    AddressAnswer answer;
    if (AnswerWithoutLookup(text, defaultPort, answer)) {
        return answer;
    }
    const std::string host = HostOf(text);
    uint32_t ip = 0;
    std::string failure;
    if (!resolver(host, ip, failure)) {
        return Refused("cannot find the server '" + host + "': " + failure);
    }
    // The port is parsed again here. It already passed the nonzero check in AnswerWithoutLookup.
    return FoundOrRefused(host, ip, ParseAddress(text.c_str(), defaultPort).port);
}

bool ResolveAddress(const std::string& text, uint16_t defaultPort, Address& out, std::string* problem)
{
    const AddressAnswer answer = LookUpAddress(text, defaultPort, SystemResolver());
    if (!answer.found) {
        std::fprintf(stderr, "[net] %s\n", answer.problem.c_str());
        if (problem != nullptr) *problem = answer.problem;
        return false;
    }
    out = answer.address;
    return true;
}

}  // namespace net
