// A lossy, delaying UDP relay for trying the netcode on a bad network without the kernel's netem:
// it listens on a local port, gives each client that sends to it a socket of its own towards the
// server (so the server sees one address per client), and passes datagrams both ways after a delay
// with jitter, dropping a share of them. Jitter larger than the gap between datagrams reorders them.
// Each client is answered from the address it sent to, so a host with several addresses can relay on
// any of them.
//
//   zw_udp_relay --listen 27100 --to 127.0.0.1:27015 [--delay-ms 50] [--jitter-ms 10] [--loss 0.05]
//                [--loss-up P] [--loss-down P] [--seconds 0] [--seed 1]
//
// The delay is one way: 50 ms gives a 100 ms round trip. It prints what it passed and dropped
// every 5 s and at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/udp_socket.h"
#include "platform/clock.h"
#include "platform/stop_signal.h"

namespace {

// Defaults for any option not given: delay and jitter are in seconds, the two losses are chances
// from 0 to 1, and seconds of 0 runs the relay until it is stopped.
struct Settings {
    uint16_t listenPort = 27100;
    net::Address server = net::LoopbackAddress(27015);
    double delay = 0.05;
    double jitter = 0.01;
    double lossUp = 0.05;    // client to server
    double lossDown = 0.05;  // server to client
    double seconds = 0.0;
    unsigned seed = 1;
};

// One datagram waiting to leave; operator> compares due time first and arrival order second, so
// std::greater in the queue keeps the earliest due on top: items due at 1.02 and 1.01 leave in the
// order 1.01, 1.02, whichever arrived first.
struct Pending {
    double due = 0.0;
    uint64_t order = 0;  // ties go out in arrival order
    bool towardServer = true;
    // The client the datagram belongs to in either direction: going up it picks that client's
    // upstream socket, coming down it is the destination.
    net::Address client;
    std::vector<unsigned char> bytes;
    bool operator>(const Pending& other) const { return due != other.due ? due > other.due : order > other.order; }
};

// One per client address and port, made on that client's first datagram and kept until the relay
// ends.
struct Client {
    net::UdpSocket upstream;  // this client's socket towards the server
    uint32_t localIp = 0;     // the address of this host the client sends to; answers leave from it
};

constexpr const char* kUsage =
    "usage: zw_udp_relay --listen 27100 --to 127.0.0.1:27015 [--delay-ms 50] [--jitter-ms 10] [--loss 0.05]\n"
    "                    [--loss-up P] [--loss-down P] [--seconds 0] [--seed 1]\n"
    "  passes UDP both ways between clients and a server, delaying and dropping datagrams;\n"
    "  the delay is one way, --seconds 0 runs until interrupted\n";

enum class Parse { Run, Help, Refused };

// Every option but --help takes the next argument as its value; an unknown option or a missing
// value refuses at once. Numbers go through atoi and atof, so text that is not a number reads as
// 0, and only the checks at the end catch a bad result.
Parse ParseSettings(int argc, char** argv, Settings& settings)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            return Parse::Help;
        }
        static const char* const kValued[] = {"--listen", "--to", "--delay-ms", "--jitter-ms", "--loss",
                                              "--loss-up", "--loss-down", "--seconds", "--seed"};
        const bool known = std::any_of(std::begin(kValued), std::end(kValued),
                                       [&](const char* option) { return name == option; });
        if (!known) {
            std::fprintf(stderr, "[relay] unknown argument %s (try --help)\n", name.c_str());
            return Parse::Refused;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "[relay] %s needs a value (try --help)\n", name.c_str());
            return Parse::Refused;
        }
        const char* value = argv[++i];
        if (name == "--listen") {
            // The cast keeps the low 16 bits: 70000 becomes 4464.
            settings.listenPort = static_cast<uint16_t>(std::atoi(value));
        } else if (name == "--to") {
            settings.server = net::ParseAddress(value, 27015);
        } else if (name == "--delay-ms") {
            settings.delay = std::atof(value) / 1000.0;
        } else if (name == "--jitter-ms") {
            settings.jitter = std::atof(value) / 1000.0;
        } else if (name == "--loss") {
            settings.lossUp = settings.lossDown = std::atof(value);
        } else if (name == "--loss-up") {
            settings.lossUp = std::atof(value);
        } else if (name == "--loss-down") {
            settings.lossDown = std::atof(value);
        } else if (name == "--seconds") {
            settings.seconds = std::atof(value);
        } else {
            // Only --seed reaches here, since every other known option is matched above.
            settings.seed = static_cast<unsigned>(std::atoi(value));
        }
    }
    // Refuses a zero server ip, a negative delay or jitter, and either loss outside 0 to 1.
    if (settings.server.ip == 0 || settings.delay < 0.0 || settings.jitter < 0.0 || settings.lossUp < 0.0 ||
        settings.lossUp > 1.0 || settings.lossDown < 0.0 || settings.lossDown > 1.0) {
        std::fprintf(stderr, "[relay] bad settings\n");
        return Parse::Refused;
    }
    return Parse::Run;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings settings;
    const Parse parse = ParseSettings(argc, argv, settings);
    if (parse == Parse::Help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Exit codes: 0 after help, 2 for refused settings, 1 when the sockets or the listening port
    // cannot be opened.
    if (parse == Parse::Refused) {
        return 2;
    }
    // Unbuffered, so the report lines appear at once even when the output is piped.
    setvbuf(stdout, nullptr, _IONBF, 0);
    InstallStopSignalHandlers();
    net::UdpSocket listener;
    if (!net::StartupSockets() || !listener.Open(settings.listenPort)) {
        return 1;
    }
    std::printf("[relay] %u -> %s, %.0f ms each way, jitter %.0f ms, loss %.1f%% up and %.1f%% down\n",
                static_cast<unsigned>(listener.Port()), net::FormatAddress(settings.server).c_str(),
                settings.delay * 1000.0, settings.jitter * 1000.0, settings.lossUp * 100.0, settings.lossDown * 100.0);

    // The same seed with the same arrivals gives the same drops and jitter, so a run can be
    // repeated.
    std::mt19937 random(settings.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Keyed by the client's ip shifted up 16 bits with its port in the low 16; the same packing is
    // built again for each pending item and undone for replies.
    std::map<uint64_t, std::unique_ptr<Client>> clients;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> pending;
    uint64_t order = 0;
    uint64_t passed = 0;
    uint64_t dropped = 0;
    const double start = SecondsSinceStart();
    double lastReport = start;
    // Both directions receive into this buffer; take copies the received bytes out before the next
    // receive overwrites them.
    unsigned char buffer[2048];

    // A dropped datagram draws one random number, a kept one draws two (loss, then jitter). Due
    // time is now plus delay plus jitter times a draw in [0, 1): with 50 ms and 10 ms the datagram
    // leaves 50 to 60 ms later.
    const auto take = [&](bool towardServer, const net::Address& client, int length) {
        if (unit(random) < (towardServer ? settings.lossUp : settings.lossDown)) {
            ++dropped;
            return;
        }
        Pending item;
        item.due = SecondsSinceStart() + settings.delay + settings.jitter * unit(random);
        item.order = order++;
        item.towardServer = towardServer;
        item.client = client;
        item.bytes.assign(buffer, buffer + length);
        pending.push(std::move(item));
    };

    // Each pass drains the listener, then every client's upstream socket, then sends what is due,
    // reports, and sleeps only if nothing arrived.
    while (!StopSignalReceived()) {
        const double now = SecondsSinceStart();
        if (settings.seconds > 0.0 && now - start >= settings.seconds) {
            break;
        }
        bool busy = false;
        for (;;) {
            net::Address from;
            uint32_t localIp = 0;
            const int length = listener.ReceiveFrom(from, buffer, static_cast<int>(sizeof buffer), &localIp);
            // A kDropped result goes on to the next datagram; any other length of zero or less
            // ends this drain.
            if (length == net::UdpSocket::kDropped) {
                continue;
            }
            if (length <= 0) {
                break;
            }
            busy = true;
            const uint64_t key = (static_cast<uint64_t>(from.ip) << 16) | from.port;
            auto& client = clients[key];
            if (!client) {
                client = std::make_unique<Client>();
                // Port 0 gives each client its own upstream socket. If it fails, the map entry
                // that operator[] made is removed and the datagram is neither queued nor counted.
                if (!client->upstream.Open(0)) {
                    clients.erase(key);
                    continue;
                }
            }
            // Set on every datagram, so answers leave from the local address the client used most
            // recently.
            client->localIp = localIp;
            take(true, from, length);
        }
        // Every datagram that reaches a client's upstream socket is queued towards that client,
        // using the address decoded from the map key.
        for (auto& [key, client] : clients) {
            const net::Address address{static_cast<uint32_t>(key >> 16), static_cast<uint16_t>(key & 0xFFFF)};
            for (;;) {
                net::Address from;
                const int length = client->upstream.ReceiveFrom(from, buffer, static_cast<int>(sizeof buffer));
                if (length == net::UdpSocket::kDropped) {
                    continue;
                }
                if (length <= 0) {
                    break;
                }
                busy = true;
                take(false, address, length);
            }
        }
        // The clock is read again for each item, so everything that falls due while sending also
        // goes out in this pass.
        while (!pending.empty() && pending.top().due <= SecondsSinceStart()) {
            // A reference to the top item, valid only until the pop below.
            const Pending& item = pending.top();
            const uint64_t key = (static_cast<uint64_t>(item.client.ip) << 16) | item.client.port;
            const auto found = clients.find(key);
            if (found != clients.end()) {
                const int length = static_cast<int>(item.bytes.size());
                if (item.towardServer) {
                    found->second->upstream.SendTo(settings.server, item.bytes.data(), length);
                } else {
                    listener.SendTo(item.client, item.bytes.data(), length, found->second->localIp);
                }
                // Counts each item handed to SendTo, whatever SendTo returns; an item whose client
                // is not in the map is discarded uncounted.
                ++passed;
            }
            pending.pop();
        }
        // Uses the time read at the top of the pass, so a report comes at least 5 s after the last
        // one.
        if (now - lastReport >= 5.0) {
            lastReport = now;
            std::printf("[relay] %zu client(s), %llu passed, %llu dropped\n", clients.size(),
                        static_cast<unsigned long long>(passed), static_cast<unsigned long long>(dropped));
        }
        // Sleeping only when idle keeps a busy relay from adding 200 µs per pass; when idle, a due
        // item can leave up to about that much late.
        if (!busy) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    // Items still pending at the stop are discarded and are in neither count.
    std::printf("[relay] done: %zu client(s), %llu passed, %llu dropped\n", clients.size(),
                static_cast<unsigned long long>(passed), static_cast<unsigned long long>(dropped));
    return 0;
}
