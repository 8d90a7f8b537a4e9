#pragma once
// IPv4 endpoints and a non-blocking UDP socket: the thin layer every network user of the program
// shares. Nothing here knows about the game protocol.
#include <cstdint>
#include <string>

namespace net {

struct Address {
    uint32_t ip = 0;  // host byte order: 127.0.0.1 is 0x7F000001
    uint16_t port = 0;

    bool operator==(const Address&) const = default;
};

class UdpSocket {
public:
    static constexpr uint64_t kClosed = ~uint64_t{0};

    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;

    // Opens, binds to any local address on `port` (0 lets the system choose) and makes the socket
    // non-blocking; an open socket is closed first. False, with one line, when a step fails.
    bool Open(uint16_t port);
    void Close();
    // True only when the socket is open and every byte went out in one datagram. `localIp` is the
    // address of this host it goes out from, as a reply to a datagram sent to that address must:
    // a peer hears only the address it asked. 0 lets the route to the peer choose.
    bool SendTo(const Address& address, const void* bytes, int length, uint32_t localIp = 0);
    static constexpr int kNothingWaiting = 0;
    static constexpr int kError = -1;
    static constexpr int kDropped = -2;
    // The datagram's length (> 0) with its sender; kNothingWaiting when the socket is drained;
    // kDropped when something was taken off the socket and thrown away (an empty datagram, one
    // longer than `capacity`, or a peer's port-unreachable report), so a draining loop goes on;
    // kError on any other error or a closed socket. Never returns a datagram cut short. With
    // `localIp`, a datagram's length comes with the address of this host it was sent to (0 when
    // the system did not say).
    int ReceiveFrom(Address& from, void* buffer, int capacity, uint32_t* localIp = nullptr);

    // One datagram of a batch: its length as ReceiveFrom reports it (> 0, or kDropped), its
    // sender and the address of this host it was sent to (0 when the system did not say).
    struct Received {
        Address from;
        uint32_t localIp = 0;
        int length = 0;
    };
    static constexpr int kMaxBatch = 64;
    // Up to `count` (at most kMaxBatch) datagrams in one system call, in arrival order, the i-th
    // into `buffers[i]` of `capacity` bytes and described by `out[i]`, each as ReceiveFrom would
    // have reported it: how many were taken off the socket; kNothingWaiting when it is drained;
    // kError on any other error or a closed socket.
    int ReceiveBatch(Received* out, void* const* buffers, int capacity, int count);

    // Waits up to `seconds` for a datagram to arrive; true when one is waiting. A closed socket
    // or a wait of 0 returns at once.
    bool WaitReadable(double seconds);

    // Asks for a receive queue of `bytes`: past the system's usual limit where this process may
    // (as root), else as far as the limit allows. Returns the size the socket then has, as the
    // system reports it (Linux counts its bookkeeping in, reporting twice what it grants); 0 when
    // the socket is closed.
    int RequestReceiveQueue(int bytes);
    int ReceiveQueueBytes() const;

    bool IsOpen() const { return handle_ != kClosed; }
    uint16_t Port() const { return port_; }

private:
    uint64_t handle_ = kClosed;
    uint16_t port_ = 0;
};

// Starts the socket layer (and ignores SIGPIPE, so that a send can never end the process).
bool StartupSockets();
void CleanupSockets();

// "localhost" or a dotted quad, with an optional ":port": the default when none is written, port
// 0 when the one written is no number from 1 to 65535. No name lookup (ResolveAddress makes one):
// any other host, or a dotted quad with a number above 255, gives address 0.
Address ParseAddress(const char* text, uint16_t defaultPort);
std::string FormatAddress(const Address& address);
Address LoopbackAddress(uint16_t port);

}  // namespace net
