// What reading a datagram costs the server: the socket filled with value requests over loopback,
// then drained one system call per datagram (with the address each was sent to, as the server
// reads) or a batch of 16 per call. The time per item is the time per datagram read.
#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "net/udp_socket.h"

namespace {

constexpr int kDatagramsPerFill = 256;
constexpr int kRequestBytes = 40;

struct FilledSocket {
    net::UdpSocket receiver;
    net::UdpSocket sender;
    std::array<uint8_t, kRequestBytes> request{};

    bool Open()
    {
        return receiver.Open(0) && sender.Open(0) && receiver.RequestReceiveQueue(8 << 20) > 0;
    }
    void Fill()
    {
        for (int i = 0; i < kDatagramsPerFill; ++i) {
            sender.SendTo(net::LoopbackAddress(receiver.Port()), request.data(), kRequestBytes);
        }
    }
};

void BM_UdpReceiveOneByOne(benchmark::State& state)
{
    FilledSocket socket;
    if (!socket.Open()) {
        state.SkipWithError("no socket");
        return;
    }
    std::array<uint32_t, 300> buffer{};
    int64_t read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        socket.Fill();
        state.ResumeTiming();
        net::Address from;
        uint32_t localIp = 0;
        while (socket.receiver.ReceiveFrom(from, buffer.data(), 1200, &localIp) != net::UdpSocket::kNothingWaiting) {
            ++read;
        }
    }
    state.SetItemsProcessed(read);
}
BENCHMARK(BM_UdpReceiveOneByOne);

void BM_UdpReceiveBatch(benchmark::State& state)
{
    FilledSocket socket;
    if (!socket.Open()) {
        state.SkipWithError("no socket");
        return;
    }
    const int batch = static_cast<int>(state.range(0));
    std::vector<std::array<uint32_t, 300>> buffers(static_cast<size_t>(batch));
    std::vector<void*> pointers;
    for (auto& words : buffers) {
        pointers.push_back(words.data());
    }
    std::vector<net::UdpSocket::Received> got(static_cast<size_t>(batch));
    int64_t read = 0;
    for (auto _ : state) {
        state.PauseTiming();
        socket.Fill();
        state.ResumeTiming();
        for (int n = 0; (n = socket.receiver.ReceiveBatch(got.data(), pointers.data(), 1200, batch)) > 0;) {
            read += n;
        }
    }
    state.SetItemsProcessed(read);
}
BENCHMARK(BM_UdpReceiveBatch)->Arg(16)->Arg(64);

}  // namespace
