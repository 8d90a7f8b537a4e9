// The built program itself, started as a separate process the way a host would start it, with
// its output read through pipes. Every wait is bounded; a program still running when a wait runs
// out, or when a test ends early, is killed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/asset_paths.h"
#include "game/match_options.h"
#include "game/tuning.h"
#include "support/child_program.h"
#include "support/net/scripted_client.h"
#include "support/temp_folder.h"

namespace serverprocesstest {

using testing::HasSubstr;
using testing::Not;
using testsupport::ChildProgram;
using testsupport::MonotonicSeconds;

std::string ProgramPath()
{
    return JoinPath(ExeDir(), "zellwar");
}

// Whether a socket could take the game port right now, the way the server binds it.
bool GamePortIsFree(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(port);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    close(fd);
    return bound;
}

// Whether a datagram sent to `ip` (host order) leaves from `ip` itself.
bool SendsFromItself(uint32_t ip)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        return false;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(ip);
    to.sin_port = htons(9);
    sockaddr_in local{};
    socklen_t length = sizeof local;
    const bool same = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
                      getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0 &&
                      ntohl(local.sin_addr.s_addr) == ip;
    close(fd);
    return same;
}

constexpr double kStartSeconds = 120.0;  // generous: sanitizer builds start slowly

// Everything that listens on the game port runs in this one test, one program after another:
// there is no port option, and tests run side by side must not fight over the port.
TEST(ServerProcess, RunsForItsTimeRefusesASecondServerAndStopsOnSignal)
{
    const uint16_t port = tune::Tuning{}.network.port;
    if (!GamePortIsFree(port)) {
        GTEST_SKIP() << "UDP port " << port << " is in use by another program";
    }
    const std::string program = ProgramPath();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    const std::string listening = "[server] listening on port " + std::to_string(port) + ", ";

    {
        ChildProgram timed;
        ASSERT_TRUE(timed.Launch(program, {"--server", "--seconds", "3"}));
        EXPECT_EQ(timed.WaitForExit(kStartSeconds + 3.0), 0) << timed.Out() << timed.Err();
        EXPECT_THAT(timed.Out(), HasSubstr("[paths] assets  " + AssetsDir() + "\n"));
        EXPECT_THAT(timed.Out(), HasSubstr("[paths] shaders "));
        EXPECT_THAT(timed.Out(), HasSubstr(" worker thread(s) for the tick\n"));
        EXPECT_THAT(timed.Out(), HasSubstr(listening));
        EXPECT_THAT(timed.Out(), HasSubstr("tick 64 Hz, snapshots 30 Hz, receive queue "));
        // The statistics line comes every 2 s of server time.
        EXPECT_THAT(timed.Out(), HasSubstr("[server] tick "));
        EXPECT_THAT(timed.Out(), HasSubstr(" | 0 players | "));
        EXPECT_EQ(timed.Err(), "");
    }

    // A bots harness sends from one network address; 127.0.0.3 is not exempt from the server's
    // limit per address. With `max_clients_per_address = 16` in the server's config.txt twelve bots
    // all get in; under the default of 8 the harness says what to set. This needs a machine (or
    // network namespace) where 127.0.0.3 is an address of its own, so that what is sent to it
    // leaves from it (`ip addr add 127.0.0.3/32 dev lo`); elsewhere it would be 127.0.0.1, exempt.
    const bool ownAddress = SendsFromItself(0x7F000003u);
    if (!ownAddress) {
        std::printf("[note] 127.0.0.3 is not an address of its own here: the per-address limit runs are left out\n");
    }
    for (const bool raised : {true, false}) {
        if (!ownAddress) {
            break;
        }
        SCOPED_TRACE(raised);
        testsupport::TempFolder folder;
        if (raised) {
            testsupport::WriteTextFile(folder.Path() + "/config.txt", "max_clients_per_address = 16\n");
        }
        ChildProgram limited;
        ASSERT_TRUE(limited.Launch(program, {"--server", "--seconds", "30"}, {}, folder.Path()));
        ASSERT_TRUE(limited.WaitForOutput(listening, kStartSeconds)) << limited.Out() << limited.Err();
        ChildProgram harness;
        ASSERT_TRUE(harness.Launch(program, {"--bots", "12", "--connect", "127.0.0.3", "--seconds", "6"}));
        EXPECT_EQ(harness.WaitForExit(kStartSeconds + 6.0), 0) << harness.Out() << harness.Err();
        const std::string advice = "[bots] the server turns bots away: it takes fewer players from one network "
                                   "address than the 12 bots here; set max_clients_per_address = 12 (or 0 for no "
                                   "limit) in the server's config.txt\n";
        if (raised) {
            EXPECT_THAT(harness.Out(), HasSubstr("[bots] 12/12 connected, ")) << harness.Out();
            EXPECT_THAT(harness.Out(), Not(HasSubstr("turns bots away"))) << harness.Out();
        } else {
            EXPECT_THAT(harness.Out(), HasSubstr("[bots] 8/12 connected, ")) << harness.Out();
            EXPECT_THAT(harness.Out(), HasSubstr(advice)) << harness.Out();
            EXPECT_THAT(harness.Err(), HasSubstr("[client] refused: too many players from this network address on "
                                                 "the server\n"));
        }
        ASSERT_TRUE(limited.Signal(SIGTERM));
        EXPECT_EQ(limited.WaitForExit(30.0), 0) << limited.Out() << limited.Err();
    }

    ChildProgram first;
    ASSERT_TRUE(first.Launch(program, {"--server"}));
    // The line arrives while the server runs: output through a pipe is not held back.
    ASSERT_TRUE(first.WaitForOutput(listening, kStartSeconds)) << first.Out() << first.Err();

    ChildProgram second;
    ASSERT_TRUE(second.Launch(program, {"--server", "--seconds", "2"}));
    EXPECT_EQ(second.WaitForExit(kStartSeconds), 1) << second.Out() << second.Err();
    EXPECT_THAT(second.Err(), HasSubstr("[net] bind(" + std::to_string(port) + ") failed: "));
    EXPECT_THAT(second.Out(), Not(HasSubstr(listening)));

    // One scripted host adds eight bots and starts the match: the bots fight on their own.
    testnet::ScriptedClient host;
    ASSERT_TRUE(host.Open(port));
    host.profile.name = "Host";
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    ASSERT_TRUE(host.SendConnect());
    ASSERT_TRUE(testnet::PollUntil({&host}, [&] { return host.accepted; }, pause));
    ASSERT_TRUE(host.SendLobby(net::LobbyAction::CreateRoom));
    ASSERT_TRUE(testnet::PollUntil({&host}, [&] { return host.lobby.place == net::LobbyPlace::RoomLobby; }, pause));
    for (uint8_t i = 0; i < 8; ++i) {
        ASSERT_TRUE(host.SendLobby(net::LobbyAction::AddBot, 0, i % 2));
        ASSERT_TRUE(testnet::PollUntil({&host}, [&] { return host.lobby.members.size() == i + 2u; }, pause))
            << first.Out();
    }
    ASSERT_TRUE(host.SendLobby(net::LobbyAction::StartMatch));
    const double deadline = MonotonicSeconds() + 90.0;
    bool killed = false;
    while (!killed && MonotonicSeconds() < deadline) {
        host.NextCommand();
        host.SendInput();
        host.Poll();
        killed = first.WaitForOutput(" killed player ", 0.05);
    }
    EXPECT_TRUE(killed) << first.Out();
    EXPECT_EQ(host.lobby.place, net::LobbyPlace::Match);
    EXPECT_THAT(first.Out(), HasSubstr("' added to room "));
    EXPECT_THAT(first.Out(), HasSubstr(" | 1 players + 8 bots | "));
    EXPECT_THAT(first.Out(), HasSubstr(" ms per tick\n"));

    // The host keeps playing while the harnesses below run, so that it and its eight bots hold
    // their nine slots however long the harnesses take to start (a silent host would time out).
    const std::string harnessEnd = " ms of CPU per session per second over ";
    const auto playUntilHarnessEnds = [&](ChildProgram& harness, double seconds) {
        const double until = MonotonicSeconds() + seconds;
        while (!harness.WaitForOutput(harnessEnd, 0.02) && MonotonicSeconds() < until) {
            host.NextCommand();
            host.SendInput();
            host.Poll();
        }
    };

    // The bots harness beside it: its bots make two rooms of their own, play, and leave at the end.
    {
        ChildProgram bots;
        ASSERT_TRUE(bots.Launch(program, {"--bots", "16", "--bot-rooms", "2", "--seconds", "7"}));
        playUntilHarnessEnds(bots, kStartSeconds + 7.0);
        EXPECT_EQ(bots.WaitForExit(kStartSeconds + 7.0), 0) << bots.Out() << bots.Err();
        EXPECT_THAT(bots.Out(), HasSubstr("[bots] 16 clients in 2 room(s) -> 127.0.0.1:" + std::to_string(port)));
        EXPECT_THAT(bots.Out(), HasSubstr("[bots] 16/16 connected, 16 in match | down "));
        EXPECT_THAT(bots.Out(), HasSubstr(" ms of CPU per session per second over "));
        EXPECT_TRUE(first.WaitForOutput(" disconnected (client left)", 10.0)) << first.Out();
    }
    // More bots than free slots (the host and its eight bots hold nine of 128): the rest are refused.
    {
        ChildProgram crowd;
        ASSERT_TRUE(crowd.Launch(program, {"--bots", "124", "--seconds", "4"}));
        playUntilHarnessEnds(crowd, kStartSeconds + 4.0);
        EXPECT_EQ(crowd.WaitForExit(kStartSeconds + 4.0), 0) << crowd.Out() << crowd.Err();
        size_t refusals = 0;
        for (size_t at = crowd.Err().find("[client] server full\n"); at != std::string::npos;
             at = crowd.Err().find("[client] server full\n", at + 1)) {
            ++refusals;
        }
        EXPECT_EQ(refusals, 5u) << crowd.Err();
    }

    // A harness with no time limit of its own ends when the server stops under its bots: it says
    // why once, and exits with 0 instead of counting unconnected bots for ever. Its bots ask
    // 127.0.0.3, which the loop-back answers for without holding it as an address: the server,
    // bound to every address, answers them from the one they asked, or they would hear nothing.
    ChildProgram lasting;
    ASSERT_TRUE(lasting.Launch(program, {"--bots", "4", "--connect", "127.0.0.3"}));
    const std::string allConnected = "[bots] 4/4 connected, ";
    const double connectUntil = MonotonicSeconds() + kStartSeconds;
    while (!lasting.WaitForOutput(allConnected, 0.02) && MonotonicSeconds() < connectUntil) {
        host.NextCommand();
        host.SendInput();
        host.Poll();
    }
    ASSERT_THAT(lasting.Out(), HasSubstr(allConnected)) << lasting.Err();

    // Twice, as `timeout` signals the program and then its group, and once more while it stops:
    // one stop, which says so, tells every player and exits with code 0.
    ASSERT_TRUE(first.Signal(SIGTERM));
    ASSERT_TRUE(first.Signal(SIGTERM));
    ASSERT_TRUE(first.WaitForOutput("[server] stopping on SIGTERM\n", 30.0)) << first.Out() << first.Err();
    first.Signal(SIGTERM);  // it may have ended already
    EXPECT_EQ(first.WaitForExit(30.0), 0) << first.Out() << first.Err();
    EXPECT_THAT(first.Out(), HasSubstr("[server] stopping on SIGTERM\n")) << first.Out();
    // Every bot is told at once; one whose notice went astray is lost after the 10 s time-out.
    EXPECT_EQ(lasting.WaitForExit(60.0), 0) << lasting.Out() << lasting.Err();
    const std::string ending = "[bots] the server sent its clients away: \"the server is shutting down\" (";
    EXPECT_THAT(lasting.Out(), HasSubstr(ending));
    EXPECT_EQ(lasting.Out().find(ending), lasting.Out().rfind(ending));
    EXPECT_THAT(lasting.Out(), HasSubstr(" of 4 told); ending\n"));
    EXPECT_THAT(lasting.Out(), HasSubstr(" ms of CPU per session per second over "));
}

// A stop signal while the server loads its rig and maps ends the start-up there: the map in hand is
// finished, no other is begun, and the server says its goodbye and exits with code 0 without
// ever listening. A second signal at once, as `timeout` sends to the program and then its group,
// is the same stop. The signal goes as the catalogues are done, the last line before the rig and
// the first map load, so that it lands before the last map begins however busy the machine.
TEST(ServerProcess, AStopSignalWhileTheMapsLoadEndsTheStartUp)
{
    const uint16_t port = tune::Tuning{}.network.port;
    if (!GamePortIsFree(port)) {
        GTEST_SKIP() << "UDP port " << port << " is in use by another program";
    }
    const std::string program = ProgramPath();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    ASSERT_GE(GetMapCount(), 2);

    struct Case {
        int signal;
        int times;
        const char* goodbye;
    };
    const Case cases[] = {{SIGINT, 1, "[server] stopping on SIGINT\n"}, {SIGTERM, 2, "[server] stopping on SIGTERM\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goodbye);
        ChildProgram server;
        ASSERT_TRUE(server.Launch(program, {"--server"}));
        ASSERT_TRUE(server.WaitForOutput(" in the catalog\n", kStartSeconds)) << server.Out() << server.Err();
        for (int i = 0; i < c.times; ++i) {
            ASSERT_TRUE(server.Signal(c.signal));
        }
        EXPECT_EQ(server.WaitForExit(30.0), 0) << server.Out() << server.Err();
        EXPECT_THAT(server.Out(), HasSubstr(c.goodbye));
        EXPECT_THAT(server.Out(), Not(HasSubstr("[server] listening")));
        // The line of every map after the first, loaded or not, names its number.
        for (int map = 1; map < GetMapCount(); ++map) {
            const std::string later = "[server] map " + std::to_string(map) + " ";
            EXPECT_THAT(server.Out(), Not(HasSubstr(later)));
            EXPECT_THAT(server.Err(), Not(HasSubstr(later)));
        }
    }
}

TEST(ServerProcess, DataFolderWithoutTheCombatRigStopsStartUp)
{
    const std::string program = ProgramPath();
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    // A copy of the program beside a data folder that has everything but the characters.
    testsupport::TempFolder folder;
    const std::filesystem::path root = folder.Path();
    const std::string copy = (root / "zellwar").string();
    std::error_code error;
    ASSERT_TRUE(std::filesystem::copy_file(program, copy, error)) << error.message();
    const std::string characterFolder =
        ParentDirectory(tune::Tuning{}.Armor(0).model);  // where the rig lives, inside "assets"
    ASSERT_FALSE(characterFolder.empty());
    std::filesystem::copy(AssetsDir(), root / "assets", std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::remove_all(root / "assets" / characterFolder, error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_FALSE(std::filesystem::exists(root / "assets" / tune::Tuning{}.Armor(0).model));

    ChildProgram server;
    ASSERT_TRUE(server.Launch(copy, {"--server", "--seconds", "2"}));
    EXPECT_EQ(server.WaitForExit(kStartSeconds), 1) << server.Out() << server.Err();
    EXPECT_THAT(server.Out(), HasSubstr("[paths] assets  " + (root / "assets").string() + "\n"));
    EXPECT_THAT(server.Err(), HasSubstr("[combat] missing authoritative animation rig or damage volumes: " +
                                        (root / "assets").string() + "/"));
    EXPECT_THAT(server.Err(), HasSubstr("[server] cannot load authoritative combat rig\n"));
    EXPECT_THAT(server.Out(), Not(HasSubstr("[server] listening")));
}

TEST(ProgramEntry, AnUnknownOptionIsNamedAndNothingStarts)
{
    ChildProgram child;
    ASSERT_TRUE(child.Launch(ProgramPath(), {"--sever", "--seconds", "2"}, {"DISPLAY", "WAYLAND_DISPLAY"}));
    EXPECT_EQ(child.WaitForExit(kStartSeconds), 2) << child.Out() << child.Err();
    EXPECT_THAT(child.Err(), HasSubstr("[options] unknown option '--sever'; the options are --capture, "));
    EXPECT_THAT(child.Err(), HasSubstr(", --server, "));
    EXPECT_EQ(std::count(child.Err().begin(), child.Err().end(), '\n'), 1) << child.Err();
    EXPECT_EQ(child.Out(), "");
}

TEST(ProgramEntry, WithoutAnAssetsFolderItSaysWhereItLooked)
{
    testsupport::TempFolder folder;
    const std::filesystem::path root = folder.Path();
    const std::string copy = (root / "zellwar").string();
    std::error_code error;
    ASSERT_TRUE(std::filesystem::copy_file(ProgramPath(), copy, error)) << error.message();
    ChildProgram server;
    ASSERT_TRUE(server.Launch(copy, {"--server", "--seconds", "2"}, {}, folder.Path()));
    EXPECT_EQ(server.WaitForExit(kStartSeconds), 1) << server.Out() << server.Err();
    const std::string looked = (root / "assets").string();
    // The executable's folder is the working directory here: one folder, looked at and named once,
    // and no line before it that reads as if a data folder had been found.
    EXPECT_THAT(server.Err(), HasSubstr("[paths] no assets folder beside the executable or in the working directory "
                                        "(looked at " + looked + ")\n"));
    EXPECT_THAT(server.Out(), Not(HasSubstr("[paths] assets")));
    EXPECT_THAT(server.Out(), Not(HasSubstr("[paths] shaders")));
    EXPECT_THAT(server.Out(), Not(HasSubstr("[server] listening")));
}

TEST(ProgramEntry, ModesThatDoNotListen)
{
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* out;  // a line of standard output, or ""
        const char* err;  // a line of standard error, or ""
    };
    const Case cases[] = {
        // A count of 0 or less is the windowed client, which cannot start without a display.
        {{}, 1, "", "Failed to initialise GLFW\n"},
        {{"--bots", "0"}, 1, "", "Failed to initialise GLFW\n"},
        {{"--bots", "-2"}, 1, "", "Failed to initialise GLFW\n"},
        {{"--bots"}, 1, "", "Failed to initialise GLFW\n"},
        // The harness with nobody to talk to: it counts its bots, reports none connected and ends.
        {{"--bots", "3", "--connect", "127.0.0.1:1", "--seconds", "2.5"},
         0,
         "[bots] 3 clients in 1 room(s) -> 127.0.0.1:1\n[bots] 0/3 connected, 0 in match | down 0.0 KB/s total "
         "(0.00 KB/s each) | avg 0.0 visible | 0 corrections\n[bots] no bot has heard from 127.0.0.1:1: is the "
         "server running, and its port open? A server with several addresses may be answering from another one\n",
         ""},
        {{"--bots", "300", "--connect", "127.0.0.1:1", "--seconds", "0.5"},
         0,
         "[bots] 256 clients in 8 room(s)",
         ""},
        {{"--bots", "5", "--bot-rooms", "10", "--connect", "127.0.0.1:1", "--seconds", "0.5"},
         0,
         "[bots] 5 clients in 5 room(s)",
         ""},
        {{"--bots", "40", "--bot-rooms", "40", "--connect", "127.0.0.1:1", "--seconds", "0.5"},
         0,
         "[bots] at most 32 rooms; using 32\n",
         ""},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& word : c.arguments) {
            what += word + " ";
        }
        ChildProgram child;
        ASSERT_TRUE(child.Launch(ProgramPath(), c.arguments, {"DISPLAY", "WAYLAND_DISPLAY"})) << what;
        EXPECT_EQ(child.WaitForExit(kStartSeconds), c.exitCode) << what << child.Out() << child.Err();
        EXPECT_THAT(child.Out(), HasSubstr("[paths] assets  ")) << what;
        EXPECT_THAT(child.Out(), HasSubstr(c.out)) << what;
        EXPECT_THAT(child.Err(), HasSubstr(c.err)) << what;
        EXPECT_THAT(child.Out(), Not(HasSubstr("[server]"))) << what;
    }
}

}  // namespace serverprocesstest
