// The intake of a server whose slots are all taken, through the server's own path: a bare server of
// 128 slots without a socket, to which the test hands each datagram as the reading of the socket
// would, and whose time moves only through the `now` handed to Update.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/connection_messages.h"
#include "net/handshake_cookie.h"
#include "net/server.h"
#include "server_bare_setup.h"

namespace {

constexpr int kSlots = 128;
constexpr double kTickSeconds = 1.0 / 64.0;

// Players who stay, each on an address of its own.
net::Address Stayer(int n)
{
    return {0x0B000000u + static_cast<uint32_t>(n), 40000};
}

// The addresses of the crowd that takes turns at the slots.
net::Address CrowdMember(int n)
{
    return {0x0C000000u + static_cast<uint32_t>(n), 40000};
}

bool InCrowd(uint32_t ip)
{
    return ip >= 0x0C000000u && ip < 0x0D000000u;
}

// What a run of the full server found: how long after the slots freed the player back after
// playing and the newcomer were in (negative: not within the run), or what went wrong before.
struct FullServerRun {
    double returningWaited = -1.0;
    double newcomerWaited = -1.0;
    std::string fault;
};

class FullServerIntake : public ::testing::Test {
protected:
    void StartServer()
    {
        server = baresrv::MakeBareServer(kSlots);
        // The intake's work takes no time: a pass never stops early on a slow machine.
        server->workClock = [] { return 0.0; };
        server->strangers.draw = 0x9E3779B97F4A7C15ull;
        now = server->now;
        server->Update(now);  // the intake makes its first secret
    }
    // A Connect that echoes the value the server gives `from`, as the reading of the socket hands
    // it on: to the intake while `from` holds no slot.
    void Echo(const net::Address& from)
    {
        net::ConnectMessage connect;
        connect.cookie = net::CurrentHandshakeCookie(server->strangers.secrets, from);
        net::MessageBuffer<net::ConnectMessage> words{};
        const int length = net::EncodeMessage(connect, words);
        server->HandleDatagram(from, words.data(), length, now);
    }
    // A player who joined before and holds the free `slot` from now on.
    void Seat(int slot, const net::Address& address)
    {
        net::ClientSlot& client = server->slots[static_cast<size_t>(slot)];
        client = net::ClientSlot{};
        client.inUse = 1;
        client.address = address;
        client.lastHeard = now;
        client.admittedAt = now;
        client.room = -1;
    }
    int FreeSlot() const
    {
        for (size_t i = 0; i < server->slots.size(); ++i) {
            if (!server->slots[i].inUse) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    bool Holds(const net::Address& address) const { return server->FindClientByAddress(address) >= 0; }
    // One tick: every player is heard from, as his input keeps him; the members of the crowd the
    // intake admitted leave at once. Returns their numbers.
    std::vector<int> Tick()
    {
        now += kTickSeconds;
        for (net::ClientSlot& slot : server->slots) {
            slot.lastHeard = slot.inUse ? now : slot.lastHeard;
        }
        server->Update(now);
        std::vector<int> admitted;
        for (size_t i = 0; i < server->slots.size(); ++i) {
            const net::ClientSlot& slot = server->slots[i];
            if (slot.inUse && InCrowd(slot.address.ip)) {
                admitted.push_back(static_cast<int>(slot.address.ip - CrowdMember(0).ip));
                server->DisconnectClient(static_cast<int>(i), "client left");
            }
        }
        return admitted;
    }

    FullServerRun Run(int crowd, double fullFor);

    std::unique_ptr<net::Server> server;
    double now = 0.0;
};

// A crowd of `crowd` addresses takes turns at the slots: every one of them admitted once, four a
// tick, while a player plays; then the server fills, the player loses his connection and his slot
// is taken at once. For `fullFor` seconds the crowd echoes 20,000 times a second, and the player
// and a newcomer beside him from the same moment every 0.25 s, each at a random place among the
// crowd's echoes; then two players leave. Whoever of the crowd is admitted leaves at once. The run
// ends when both are in, or 4 s after the slots freed.
FullServerRun FullServerIntake::Run(int crowd, double fullFor)
{
    FullServerRun run;
    StartServer();
    std::mt19937 random(static_cast<unsigned>(crowd));
    const net::Address returning{0x0A000007u, 40000};
    const net::Address newcomer{0x0A000008u, 40001};
    // Four slots left free for the crowd, one for the player.
    int stayers = 0;
    for (; stayers < kSlots - 5; ++stayers) {
        Seat(stayers, Stayer(stayers));
    }
    for (int tick = 0; tick < 64 && !Holds(returning); tick += 16) {
        Echo(returning);
        Tick();
    }
    if (!Holds(returning)) {
        run.fault = "the player never joined";
        return run;
    }
    std::deque<int> waiting;
    for (int n = 0; n < crowd; ++n) {
        waiting.push_back(n);
    }
    for (int tick = 0; !waiting.empty(); ++tick) {
        if (tick >= crowd) {
            run.fault = "the crowd was not admitted about four a tick";
            return run;
        }
        std::vector<int> echoing;
        while (!waiting.empty() && echoing.size() < static_cast<size_t>(net::kMaxConnectsPerPass)) {
            echoing.push_back(waiting.front());
            waiting.pop_front();
        }
        for (const int n : echoing) {
            Echo(CrowdMember(n));
        }
        const std::vector<int> admitted = Tick();
        for (const int n : echoing) {
            if (std::find(admitted.begin(), admitted.end(), n) == admitted.end()) {
                waiting.push_back(n);
            }
        }
    }
    for (int slot = FreeSlot(); slot >= 0; slot = FreeSlot()) {
        Seat(slot, Stayer(stayers++));
    }
    const int held = server->FindClientByAddress(returning);
    if (now - server->slots[static_cast<size_t>(held)].admittedAt < 60.0) {
        run.fault = "the player played less than a minute";
        return run;
    }
    server->DisconnectClient(held, "timeout");
    Seat(FreeSlot(), Stayer(stayers++));
    const int fullTicks = static_cast<int>(fullFor * 64.0);
    double freedAt = -1.0;
    for (int tick = 0; tick < fullTicks + 64 * 4 && (run.returningWaited < 0.0 || run.newcomerWaited < 0.0);
         ++tick) {
        if (tick == fullTicks) {
            server->DisconnectClient(0, "client left");
            server->DisconnectClient(1, "client left");
            freedAt = now;
        }
        const int echoes = 20000 * (tick + 1) / 64 - 20000 * tick / 64;
        const int returningAt = static_cast<int>(random() % static_cast<unsigned>(echoes));
        const int newcomerAt = static_cast<int>(random() % static_cast<unsigned>(echoes));
        for (int e = 0; e < echoes; ++e) {
            if (tick % 16 == 0 && e == returningAt && run.returningWaited < 0.0) {
                Echo(returning);
            }
            if (tick % 16 == 0 && e == newcomerAt && run.newcomerWaited < 0.0) {
                Echo(newcomer);
            }
            Echo(CrowdMember(static_cast<int>(random() % static_cast<unsigned>(crowd))));
        }
        Tick();
        if (tick < fullTicks) {
            if (Holds(returning) || Holds(newcomer)) {
                run.fault = "admitted to a full server";
                return run;
            }
            continue;
        }
        if (run.returningWaited < 0.0 && Holds(returning)) {
            run.returningWaited = now - freedAt;
        }
        if (run.newcomerWaited < 0.0 && Holds(newcomer)) {
            run.newcomerWaited = now - freedAt;
        }
    }
    return run;
}

// A crowd of 20,000 or 60,000 addresses takes turns at a server that has been full for a while,
// each address admitted before. A player who played a long while, lost his connection and found
// his slot taken, and a newcomer who echoes beside him from the same moment, are refused while the
// server stays full. A refusal is no admission: once slots free, each is in within a second,
// ahead of every address of the crowd.
TEST_F(FullServerIntake, APlayerBackAndANewcomerWhoMetItFullComeFirstOnceSlotsFree)
{
    const struct {
        int crowd;
        double fullFor;  // seconds the two are refused before the slots free
    } cases[] = {{20000, 2.0}, {20000, 6.1}, {60000, 2.2}, {60000, 0.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crowd << " addresses taking turns, full for " << c.fullFor << " s");
        testing::internal::CaptureStdout();
        const FullServerRun run = Run(c.crowd, c.fullFor);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(run.fault, "");
        EXPECT_GE(run.returningWaited, 0.0) << "the player back after playing is not in";
        EXPECT_LT(run.returningWaited, 1.0);
        EXPECT_GE(run.newcomerWaited, 0.0) << "the newcomer is not in";
        EXPECT_LT(run.newcomerWaited, 1.0);
    }
}

}  // namespace
