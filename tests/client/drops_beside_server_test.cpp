// The coins a client draws lie where the server has them, whatever its frame rate: the real server
// rolls the drops of deaths all over both built-in maps and steps them tick by tick, sending each
// roll over a real socket; the client's session reads those datagrams, and its world objects take
// and step the drops frame by frame, as the frame loop does. Each drop keeps pace with the server's,
// and once every drop rests on both sides, each must lie on the client exactly where it lies on
// the server, and be drawn there.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/game_session.h"
#include "client/match_frame.h"
#include "client/world_objects.h"
#include "game/match_options.h"
#include "game/tuning.h"
#include "net/server.h"
#include "net/protocol.h"
#include "net/server_bare_setup.h"
#include "net/udp_socket.h"
#include "support/bodies_in_level.h"
#include "support/generated_map.h"

namespace dropsbesideservertest {

constexpr double kTick = 1.0 / 64.0;
constexpr int kBodiesPerMap = 48;
constexpr int kTicksBetweenDeaths = 3;

// How long each frame of a run takes, frame after frame.
struct FrameRate {
    const char* name;
    float low;   // seconds; a frame lasts between low and high, drawn afresh each frame
    float high;
    int longFrame;  // the frame that lasts the longest time a frame may take (0.25 s), -1 none
};

const FrameRate kFrameRates[] = {
    {"20 fps", 1.0f / 20.0f, 1.0f / 20.0f, -1},
    {"30 fps", 1.0f / 30.0f, 1.0f / 30.0f, -1},
    {"144 fps", 1.0f / 144.0f, 1.0f / 144.0f, -1},
    {"240 fps", 1.0f / 240.0f, 1.0f / 240.0f, -1},
    {"30 to 144 fps", 1.0f / 144.0f, 1.0f / 30.0f, -1},
    {"60 fps with one 0.25 s frame", 1.0f / 60.0f, 1.0f / 60.0f, 40},
};

struct MapCase {
    int index;
    const char* file;
};
const MapCase kMaps[] = {{0, "maps/Map One/map_one.glb"}, {1, "maps/Map Two/Map_Two.glb"}};

float NextFrameTime(const FrameRate& rate, int frame, uint32_t& state)
{
    if (frame == rate.longFrame) {
        return 0.25f;
    }
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const float r = static_cast<float>(state >> 8) * 5.9604645e-08f;
    return rate.low + (rate.high - rate.low) * r;
}

// Bodies spread over the tops a player stands on, inside the outer walls (a drop thrown off their
// tops leaves the level).
std::vector<glm::vec3> Bodies(const GeneratedMap& map, const tune::Tuning& tuning)
{
    std::vector<glm::vec3> inside;
    for (const glm::vec3& feet : WalkableStandingPoints(map, tuning, 2.5f)) {
        if (feet.x > map.bounds.min.x + 4.0f && feet.x < map.bounds.max.x - 4.0f && feet.z > map.bounds.min.z + 4.0f &&
            feet.z < map.bounds.max.z - 4.0f) {
            inside.push_back(feet);
        }
    }
    std::vector<glm::vec3> bodies;
    const size_t stride = std::max<size_t>(inside.size() / kBodiesPerMap, 1);
    for (size_t i = 0; i < inside.size() && bodies.size() < kBodiesPerMap; i += stride) {
        bodies.push_back(inside[i]);
    }
    return bodies;
}

bool AllRest(const IdList<DeathDrop>& drops)
{
    for (const DeathDrop& drop : drops.items) {
        if (drop.resting == 0) {
            return false;
        }
    }
    return true;
}

// Every drop of the client rests and is drawn where it rests.
bool AllDrawnAtRest(const WorldObjects& objects)
{
    for (const DeathDrop& drop : objects.drops.items) {
        if (drop.resting == 0 || DrawnDropPosition(objects, drop) != drop.position) {
            return false;
        }
    }
    return true;
}

TEST(DropsBesideServer, EachDropKeepsPaceAndRestsAndIsDrawnExactlyWhereTheServersLiesAtEveryFrameRate)
{
    const tune::Tuning tuning;
    for (const MapCase& mapCase : kMaps) {
        const GeneratedMap map = LoadGeneratedMap(mapCase.file);
        ASSERT_TRUE(map.loaded) << mapCase.file;
        const std::vector<glm::vec3> bodies = Bodies(map, tuning);
        ASSERT_EQ(bodies.size(), static_cast<size_t>(kBodiesPerMap));
        for (const FrameRate& rate : kFrameRates) {
            SCOPED_TRACE(std::string(GetMapInfo(mapCase.index).displayName) + ", " + rate.name);
            // The real server on the map, with one player (dead, so he takes nothing) whose
            // address is this test's socket.
            std::unique_ptr<net::Server> server = baresrv::MakeBareServer(2);
            ASSERT_TRUE(server->socket.Open(0));
            testing::internal::CaptureStdout();
            const bool loaded = baresrv::UseGeneratedMap(*server, mapCase.index);
            baresrv::OpenRoom(*server, 0, true, 0, 3, static_cast<uint8_t>(mapCase.index));
            net::ClientSlot& player = baresrv::Occupy(*server, 0, 0, 0);
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(loaded);
            net::UdpSocket clientSocket;
            ASSERT_TRUE(clientSocket.Open(0));
            player.address = net::LoopbackAddress(clientSocket.Port());
            player.state.health = 0;

            GameSession session;
            session.state = GameSession::State::Connected;
            session.ownSlot = 0;
            WorldObjects objects;
            MatchFrame frame;
            frame.tuning = &tuning;
            frame.game = &session;
            frame.world = &map.world;
            frame.joined = true;
            frame.playing = true;
            frame.screen = 4;
            frame.ownId = 0;
            double projectileAccumulator = 0.0;

            testing::internal::CaptureStdout();
            uint32_t frameState = 0x2545F491u;
            double clientClock = 0.0;
            double serverClock = 0.0;
            uint32_t serverTicks = 0;
            size_t died = 0;
            std::vector<uint32_t> words(net::kDatagramWords);
            std::vector<int> allowedLag;  // by drop id, in ticks; -1 not seen yet
            int outOfPace = 0;
            int worstLag = 0;
            // Until every body has died and every drop rests on both sides (a minute of play at most).
            for (int f = 0; clientClock < 60.0; ++f) {
                const float dt = NextFrameTime(rate, f, frameState);
                clientClock += static_cast<double>(dt);
                // The server's ticks up to this frame: its drops step first, then this tick's death rolls.
                while (serverClock + kTick <= clientClock) {
                    serverClock += kTick;
                    ++serverTicks;
                    server->StepDrops(static_cast<float>(kTick));
                    if (died < bodies.size() && serverTicks % kTicksBetweenDeaths == 0) {
                        server->DropOnDeath(0, bodies[died++]);
                    }
                }
                // The client's frame: what came in, the world objects' step, then the frame's events.
                for (;;) {
                    net::Address from;
                    const int length =
                        clientSocket.ReceiveFrom(from, words.data(), static_cast<int>(words.size() * 4));
                    if (length == net::UdpSocket::kDropped) {
                        continue;
                    }
                    if (length <= 0) {
                        break;
                    }
                    session.HandleDatagram(words.data(), length, clientClock, &map.world);
                }
                frame.dt = dt;
                frame.now = clientClock;
                StepWorldObjects(objects, frame, projectileAccumulator);
                TakeWorldEvents(objects, frame);
                // Each drop keeps pace with the server's: it is behind by no more than the ticks of
                // the frame that took it in, however long a later frame is.
                for (const DeathDrop& here : objects.drops.items) {
                    if (here.id >= allowedLag.size()) {
                        allowedLag.resize(here.id + 1, -1);
                    }
                    int& allowed = allowedLag[here.id];
                    if (allowed < 0) {
                        allowed = static_cast<int>(std::ceil(static_cast<double>(dt) / kTick)) + 1;
                    }
                    const DeathDrop* there = FindById(server->roomDrops[0], here.id);
                    if (there == nullptr) {
                        continue;
                    }
                    const int lag = static_cast<int>(std::lround((there->age - here.age) / kTick));
                    if (lag < -1 || lag > allowed) {
                        ++outOfPace;
                        worstLag = std::max(worstLag, lag);
                    }
                }
                if (died == bodies.size() && AllRest(server->roomDrops[0]) && AllDrawnAtRest(objects) &&
                    objects.drops.items.size() == server->roomDrops[0].items.size()) {
                    break;
                }
            }
            testing::internal::GetCapturedStdout();
            const IdList<DeathDrop>& served = server->roomDrops[0];
            ASSERT_EQ(died, bodies.size());
            ASSERT_GT(served.items.size(), static_cast<size_t>(kBodiesPerMap));
            ASSERT_TRUE(AllRest(served));
            int apart = 0, over10cm = 0, over1m = 0;
            float farthest = 0.0f;
            std::string first;
            for (const DeathDrop& there : served.items) {
                const DeathDrop* here = FindById(objects.drops, there.id);
                ASSERT_NE(here, nullptr) << "drop " << there.id;
                const glm::vec3 d = here->position - there.position;
                const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
                const glm::vec3 drawn = DrawnDropPosition(objects, *here);
                const bool same = here->resting != 0 && here->position.x == there.position.x &&
                                  here->position.y == there.position.y && here->position.z == there.position.z &&
                                  drawn.x == there.position.x && drawn.y == there.position.y &&
                                  drawn.z == there.position.z;
                if (!same) {
                    ++apart;
                    over10cm += distance > 0.1f ? 1 : 0;
                    over1m += distance > 1.2f ? 1 : 0;
                    farthest = std::max(farthest, distance);
                    if (first.empty()) {
                        first = testing::PrintToString(std::vector<float>{here->position.x, here->position.y,
                                                                          here->position.z, there.position.x,
                                                                          there.position.y, there.position.z});
                    }
                }
            }
            EXPECT_EQ(outOfPace, 0) << "frames where a drop was out of pace with the server's; the most ticks behind: "
                                    << worstLag;
            EXPECT_EQ(apart, 0) << "of " << served.items.size() << " drops; " << over10cm << " over 10 cm apart, "
                                << over1m << " over 1.2 m, farthest " << farthest
                                << " m; the first (client, server): " << first;
        }
    }
}

}  // namespace dropsbesideservertest
