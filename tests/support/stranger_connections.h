#pragma once
// Local programs' connections to a loop-back TCP port, none of them a browser: each connects, sends
// at its own pace, and connects again as soon as it is dropped. One thread drives them all without
// blocking, so hundreds keep their pace at once.
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace testsupport {

enum class StrangerPace {
    Idle,       // sends nothing
    Stalled,    // begins a callback request and goes quiet
    Trickling,  // one byte of an endless callback request each piece time
    Dribbling,  // a whole request in ten pieces, one each piece time, then the next connection
};

class StrangerConnections {
public:
    StrangerConnections() = default;
    StrangerConnections(const StrangerConnections&) = delete;
    StrangerConnections& operator=(const StrangerConnections&) = delete;
    ~StrangerConnections();

    // One connection for each pace given, to 127.0.0.1:port.
    bool Start(int port, const std::vector<StrangerPace>& paces, double pieceSeconds);
    // Closes every connection; the counts stay.
    void Stop();

    // Connections whose handshake completed, and those the listener has dropped (or answered and
    // closed) since.
    uint64_t Connected() const { return connected_.load(); }
    uint64_t Dropped() const { return dropped_.load(); }
    uint64_t BytesSent() const { return bytesSent_.load(); }

private:
    void Run(int port, std::vector<StrangerPace> paces, double pieceSeconds);

    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> connected_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> bytesSent_{0};
    std::thread thread_;
};

}  // namespace testsupport
