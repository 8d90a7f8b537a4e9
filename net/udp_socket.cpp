#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <algorithm>
#include <ctime>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace net {
namespace {

constexpr int kReceiveBufferBytes = 1048576;

int Fd(uint64_t handle)
{
    return static_cast<int>(handle);
}

sockaddr_in ToSockaddr(const Address& address)
{
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address.ip);
    out.sin_port = htons(address.port);
    return out;
}

// Leading decimal digits as a number, saturating; -1 when there are none.
int64_t ReadDecimal(std::string_view text, size_t& pos)
{
    const size_t start = pos;
    int64_t value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        if (value < 100000000) {
            value = value * 10 + (text[pos] - '0');
        }
        ++pos;
    }
    return pos == start ? -1 : value;
}

// The address of this host a received datagram was sent to, from its control data; 0 when the
// system did not say. The one to answer from: the one asked, or for a broadcast the interface's.
uint32_t DestinationOf(msghdr& message)
{
    uint32_t localIp = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
            in_pktinfo destination{};
            std::memcpy(&destination, CMSG_DATA(header), sizeof destination);
            localIp = ntohl(destination.ipi_spec_dst.s_addr);
        }
    }
    return localIp;
}

}  // namespace

UdpSocket::~UdpSocket()
{
    Close();
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept : handle_(other.handle_), port_(other.port_)
{
    other.handle_ = kClosed;
    other.port_ = 0;
}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        port_ = other.port_;
        other.handle_ = kClosed;
        other.port_ = 0;
    }
    return *this;
}

bool UdpSocket::Open(uint16_t port)
{
    Close();
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0) {
        std::fprintf(stderr, "[net] socket() failed: %d\n", errno);
        return false;
    }
    handle_ = static_cast<uint64_t>(fd);

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        if (errno == EADDRINUSE) {
            std::fprintf(stderr, "[net] bind(%u) failed: port %u is in use by another program\n",
                         static_cast<unsigned>(port), static_cast<unsigned>(port));
        } else {
            std::fprintf(stderr, "[net] bind(%u) failed: %d\n", static_cast<unsigned>(port), errno);
        }
        Close();
        return false;
    }

    const int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "[net] failed to set non-blocking: %d\n", errno);
        Close();
        return false;
    }

    const int receiveBuffer = kReceiveBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Bound to every address, the socket must learn which one each datagram was sent to, or a
    // host with several would answer from whichever the route picks, which the peer ignores.
    const int withDestination = 1;
    setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &withDestination, sizeof withDestination);

    port_ = port;
    sockaddr_in bound{};
    socklen_t boundLength = sizeof bound;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0) {
        port_ = ntohs(bound.sin_port);
    }
    return true;
}

int UdpSocket::RequestReceiveQueue(int bytes)
{
    if (handle_ == kClosed) {
        return 0;
    }
    const int fd = Fd(handle_);
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    return ReceiveQueueBytes();
}

int UdpSocket::ReceiveQueueBytes() const
{
    if (handle_ == kClosed) {
        return 0;
    }
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (getsockopt(Fd(handle_), SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0) {
        return 0;
    }
    return bytes;
}

void UdpSocket::Close()
{
    if (handle_ == kClosed) {
        return;
    }
    close(Fd(handle_));
    handle_ = kClosed;
    port_ = 0;
}

bool UdpSocket::SendTo(const Address& address, const void* bytes, int length, uint32_t localIp)
{
    if (handle_ == kClosed || length < 0 || (bytes == nullptr && length > 0)) {
        return false;
    }
    sockaddr_in to = ToSockaddr(address);
    if (localIp == 0) {
        const ssize_t sent = sendto(Fd(handle_), bytes, static_cast<size_t>(length), MSG_NOSIGNAL,
                                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
        return sent == static_cast<ssize_t>(length);
    }
    iovec part{const_cast<void*>(bytes), static_cast<size_t>(length)};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo source{};
    source.ipi_spec_dst.s_addr = htonl(localIp);  // the interface is left to the route
    std::memcpy(CMSG_DATA(header), &source, sizeof source);
    const ssize_t sent = sendmsg(Fd(handle_), &message, MSG_NOSIGNAL);
    return sent == static_cast<ssize_t>(length);
}

bool UdpSocket::WaitReadable(double seconds)
{
    if (!IsOpen()) {
        return false;
    }
    pollfd entry{};
    entry.fd = static_cast<int>(handle_);
    entry.events = POLLIN;
    const double wait = seconds > 0.0 ? std::min(seconds, 1.0) : 0.0;
    timespec timeout{};
    timeout.tv_sec = static_cast<time_t>(wait);
    timeout.tv_nsec = static_cast<long>((wait - static_cast<double>(timeout.tv_sec)) * 1e9);
    const int ready = ppoll(&entry, 1, &timeout, nullptr);
    return ready > 0 && (entry.revents & POLLIN) != 0;
}

int UdpSocket::ReceiveFrom(Address& from, void* buffer, int capacity, uint32_t* localIp)
{
    if (handle_ == kClosed || buffer == nullptr || capacity <= 0) {
        return kError;
    }
    // A datagram longer than the buffer would otherwise arrive silently cut to the buffer's size
    // and pass for a shorter message; MSG_TRUNC reports its real length so it can be dropped whole.
    sockaddr_in sender{};
    iovec part{buffer, static_cast<size_t>(capacity)};
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr message{};
    ssize_t received = 0;
    do {
        message = msghdr{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        if (localIp != nullptr) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
        }
        received = recvmsg(Fd(handle_), &message, MSG_TRUNC);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return kNothingWaiting;
        }
        // A refused connection is the port-unreachable report for an earlier send to a vanished
        // peer: it is taken off the socket like a datagram and must never stop a receive loop.
        return errno == ECONNREFUSED ? kDropped : kError;
    }
    // Each thrown-away datagram is reported on its own, so a flood of empty or oversized ones
    // neither reads as a drained socket nor holds the caller here; the caller bounds its loop.
    if (received == 0 || received > static_cast<ssize_t>(capacity)) {
        return kDropped;
    }
    from.ip = ntohl(sender.sin_addr.s_addr);
    from.port = ntohs(sender.sin_port);
    if (localIp != nullptr) {
        *localIp = DestinationOf(message);
    }
    return static_cast<int>(received);
}

int UdpSocket::ReceiveBatch(Received* out, void* const* buffers, int capacity, int count)
{
    if (handle_ == kClosed || out == nullptr || buffers == nullptr || capacity <= 0 || count <= 0) {
        return kError;
    }
    count = std::min(count, kMaxBatch);
    mmsghdr messages[kMaxBatch];
    iovec parts[kMaxBatch];
    sockaddr_in senders[kMaxBatch];
    alignas(cmsghdr) unsigned char control[kMaxBatch][CMSG_SPACE(sizeof(in_pktinfo))];
    for (int i = 0; i < count; ++i) {
        parts[i] = iovec{buffers[i], static_cast<size_t>(capacity)};
        senders[i] = sockaddr_in{};
        messages[i] = mmsghdr{};
        msghdr& message = messages[i].msg_hdr;
        message.msg_name = &senders[i];
        message.msg_namelen = sizeof senders[i];
        message.msg_iov = &parts[i];
        message.msg_iovlen = 1;
        message.msg_control = control[i];
        message.msg_controllen = sizeof control[i];
    }
    // MSG_TRUNC as in ReceiveFrom: each length is the datagram's own, so a long one is dropped.
    int received = 0;
    do {
        received = recvmmsg(Fd(handle_), messages, static_cast<unsigned>(count), MSG_TRUNC, nullptr);
    } while (received < 0 && errno == EINTR);
    if (received < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return kNothingWaiting;
        }
        if (errno == ECONNREFUSED) {
            out[0] = Received{{}, 0, kDropped};
            return 1;
        }
        return kError;
    }
    // An error met after the first datagram is kept by the system for the next call.
    for (int i = 0; i < received; ++i) {
        const unsigned length = messages[i].msg_len;
        Received& entry = out[i];
        if (length == 0 || length > static_cast<unsigned>(capacity) || (messages[i].msg_hdr.msg_flags & MSG_TRUNC) != 0) {
            entry = Received{{}, 0, kDropped};
            continue;
        }
        entry.from.ip = ntohl(senders[i].sin_addr.s_addr);
        entry.from.port = ntohs(senders[i].sin_port);
        entry.localIp = DestinationOf(messages[i].msg_hdr);
        entry.length = static_cast<int>(length);
    }
    return received;
}

bool StartupSockets()
{
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void CleanupSockets() {}

Address ParseAddress(const char* text, uint16_t defaultPort)
{
    Address result{0, defaultPort};
    if (text == nullptr || text[0] == '\0') {
        return result;
    }
    std::string_view host(text, strnlen(text, 127));
    const size_t colon = host.rfind(':');
    if (colon != std::string_view::npos) {
        size_t pos = colon + 1;
        const int64_t port = ReadDecimal(host, pos);
        // A port written wrong is no reason to try another: 0 says so to the caller. The
        // number is the whole rest of the text ("27015abc" is no port).
        const bool whole = pos == host.size();
        result.port = whole && port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
        host = host.substr(0, colon);
    }
    if (host == "localhost") {
        result.ip = 0x7F000001u;
        return result;
    }
    // Four decimal numbers separated by dots; anything after the fourth is ignored. A number
    // above 255 would spill into its neighbour, so the whole address is refused instead.
    uint32_t ip = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= host.size() || host[pos] != '.') {
                return result;
            }
            ++pos;
        }
        const int64_t octet = ReadDecimal(host, pos);
        if (octet < 0 || octet > 255) {
            return result;
        }
        ip = ip * 256u + static_cast<uint32_t>(octet);
    }
    result.ip = ip;
    return result;
}

std::string FormatAddress(const Address& address)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", (address.ip >> 24) & 0xFFu, (address.ip >> 16) & 0xFFu,
                  (address.ip >> 8) & 0xFFu, address.ip & 0xFFu, static_cast<unsigned>(address.port));
    return text;
}

Address LoopbackAddress(uint16_t port)
{
    return Address{0x7F000001u, port};
}

}  // namespace net
