// What a stranger's Connect costs the server: the keyed hash of the value a joining client
// echoes (SipHash-2-4 of our own, OpenSSL's SipHash MAC and the HMAC-SHA256 it replaced, over the
// same 6 bytes), a whole intake pass of value requests from a thousand addresses, one of echoes
// from a crowd taking turns, and the send of one answer.
#include <netinet/in.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "net/connection_messages.h"
#include "net/handshake_cookie.h"
#include "net/siphash.h"
#include "net/stranger_intake.h"
#include "net/udp_socket.h"

namespace {

const std::array<uint8_t, 6> kAddressBytes = {127, 0, 0, 1, 0x69, 0x87};

void BM_HandshakeValueSipHash(benchmark::State& state)
{
    std::array<uint8_t, 16> key{};
    key[3] = 7;
    uint64_t sum = 0;
    for (auto _ : state) {
        sum += net::SipHash24(key, kAddressBytes.data(), kAddressBytes.size());
        key[0] = static_cast<uint8_t>(sum);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_HandshakeValueSipHash);

void BM_HandshakeValueOpenSslSipHashMac(benchmark::State& state)
{
    std::array<uint8_t, 16> key{};
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    EVP_MAC_CTX* context = EVP_MAC_CTX_new(mac);
    size_t size = 8;
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
    uint64_t sum = 0;
    for (auto _ : state) {
        std::array<uint8_t, 8> out{};
        size_t length = 0;
        EVP_MAC_init(context, key.data(), key.size(), params);
        EVP_MAC_update(context, kAddressBytes.data(), kAddressBytes.size());
        EVP_MAC_final(context, out.data(), &length, out.size());
        sum += out[0];
        key[0] = static_cast<uint8_t>(sum);
    }
    benchmark::DoNotOptimize(sum);
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
}
BENCHMARK(BM_HandshakeValueOpenSslSipHashMac);

void BM_HandshakeValueHmacSha256(benchmark::State& state)
{
    std::array<uint8_t, 32> key{};
    uint64_t sum = 0;
    for (auto _ : state) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), kAddressBytes.data(), kAddressBytes.size(),
             digest, &length);
        sum += digest[0];
        key[0] = static_cast<uint8_t>(sum);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_HandshakeValueHmacSha256);

// One pass: 1,000 padded value requests from as many addresses and one echo, sorted, queued and
// answered (the values made), as the server does between two ticks; per request.
void BM_StrangerPassOfValueRequests(benchmark::State& state)
{
    net::StrangerIntake intake;
    net::RenewHandshakeSecrets(intake.secrets, 0.0);
    net::MessageBuffer<net::ConnectMessage> request{};
    const int length = net::EncodeMessage(net::ConnectMessage{}, request);
    const int requests = 1000;
    uint64_t answered = 0;
    for (auto _ : state) {
        for (int i = 0; i < requests; ++i) {
            const net::Address from{0x0A000000u + static_cast<uint32_t>(i), 40000};
            net::QueueStranger(intake, net::SortStranger(intake, from, request.data(), length, 0.0), 0, 0.0);
        }
        answered += net::CloseStrangerPass(intake, 0.0).answer.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * requests);
    state.counters["answered"] = benchmark::Counter(static_cast<double>(answered) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StrangerPassOfValueRequests);

// One pass of a crowd that takes turns: 313 echoes that check (20,000 a second at 64 passes a
// second) from 60,000 addresses each admitted before, sorted, queued and four of them admitted;
// per echo. Every echo asks the table of admissions, and most the record of recent admissions.
void BM_StrangerPassOfEchoesFromACrowd(benchmark::State& state)
{
    net::StrangerIntake intake;
    net::RenewHandshakeSecrets(intake.secrets, 0.0);
    const uint32_t crowd = 60000;
    double now = 0.0;
    const auto echo = [&intake, &now](uint32_t n, uint16_t port) {
        const net::Address from{0x0A000000u + n, port};
        net::ConnectMessage connect;
        connect.cookie = net::CurrentHandshakeCookie(intake.secrets, from);
        net::MessageBuffer<net::ConnectMessage> words{};
        const int length = net::EncodeMessage(connect, words);
        net::QueueStranger(intake, net::SortStranger(intake, from, words.data(), length, now), 0, now);
    };
    for (uint32_t n = 0; n < crowd; ++n) {
        echo(n, 1);
        if (n % net::kMaxConnectsPerPass == net::kMaxConnectsPerPass - 1) {
            net::CloseStrangerPass(intake, now);
            now += 1.0 / 64.0;
        }
    }
    const int echoes = 313;
    std::mt19937 random(1);
    for (auto _ : state) {
        for (int i = 0; i < echoes; ++i) {
            echo(static_cast<uint32_t>(random() % crowd), 2);
        }
        benchmark::DoNotOptimize(net::CloseStrangerPass(intake, now).admit.size());
        now += 1.0 / 64.0;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * echoes);
}
BENCHMARK(BM_StrangerPassOfEchoesFromACrowd);

// The send of one 20-byte answer over loopback, to a socket of ours that never reads.
void BM_StrangerAnswerSend(benchmark::State& state)
{
    net::UdpSocket sender;
    net::UdpSocket sink;
    if (!sender.Open(0) || !sink.Open(0)) {
        state.SkipWithError("no socket");
        return;
    }
    net::AcceptMessage accept;
    accept.cookie = 0x1234;
    net::MessageBuffer<net::AcceptMessage> words{};
    const int length = net::EncodeMessage(accept, words);
    const net::Address to = net::LoopbackAddress(sink.Port());
    for (auto _ : state) {
        benchmark::DoNotOptimize(sender.SendTo(to, words.data(), length));
    }
}
BENCHMARK(BM_StrangerAnswerSend);

}  // namespace
