// Bots against a player who stands still on the shipped maps, with the server's own tick, and whole
// matches of 16 bots. Prints:
//   - per map, for standing points above the floor beside them (raised: another lies 2 m or more
//     below within 6 m across), on level ground (low: every neighbour within a step) and on slopes
//     (sloped: neither, walkable all round with a neighbour a third of a step or more above or
//     below), all reachable from the blue base, with one and two blue bots of each weapon row (both
//     loadout weapons that row) added at three ticks, at each bot skill: runs, runs in which he is
//     never hit, the slowest first hit, hits per shot (ticks on which he lost health over rounds
//     fired, his health restored after each hit) and rounds whose line met the level well short of
//     him;
//   - per map, matches of 16 bots in rooms of 3 lives played to a winner: how many ended, and when.
// Arguments (all optional): points per kind and map [10], seconds per run [120], matches per map [3],
// match limit in seconds [600], threads [3], skills to run [012], 1 for a crouching player [0].
// Run from the folder that holds "assets" (the build's bin).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "game/match_options.h"
#include "net/bot_brain.h"
#include "net/nav_graph.h"
#include "net/server.h"
#include "net/bots_at_still_player.h"

namespace {

struct Tally {
    int runs = 0;
    int neverHit = 0;
    double slowest = 0.0;
    uint64_t shots = 0;
    uint64_t hits = 0;
    uint64_t shotsNeverHit = 0;  // rounds fired in the runs that never hit
    uint64_t intoLevel = 0;
};

struct MatchEnd {
    double seconds = -1.0;
};

double PlayMatch(const stillplayer::LoadedMaps& loaded, int mapIndex, uint32_t tick, double limit)
{
    auto server = baresrv::MakeBareServer(33);
    server->maps[static_cast<size_t>(mapIndex)] = loaded.source->maps[static_cast<size_t>(mapIndex)];
    server->combatRig = loaded.source->combatRig;
    net::Room& room = baresrv::OpenRoom(*server, 0, false, 0, 3, static_cast<uint8_t>(mapIndex));
    room.host = 0;
    baresrv::Occupy(*server, 0, 0, 0);
    server->tick = tick;
    for (int i = 0; i < 16; ++i) {
        server->AddBot(0, i % 2 == 1);
    }
    server->StartMatch(0);
    double now = server->now;
    const double start = now;
    // The host sits out, kept waiting to respawn with no lives: only the bots decide the match.
    for (int t = 0; t < static_cast<int>(limit * 64.0); ++t) {
        now += 1.0 / 64.0;
        server->slots[0].lastHeard = now;
        server->slots[0].state.respawnTicks = 0xFFFF;
        server->slots[0].state.health = 0;
        server->slots[0].state.lives = 0;
        server->Update(now);
        if (server->rooms[0].winningSide != net::kSideNone) {
            return now - start;
        }
    }
    return -1.0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int perKind = argc > 1 ? std::atoi(argv[1]) : 10;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 120.0;
    const int matches = argc > 3 ? std::atoi(argv[3]) : 3;
    const double matchLimit = argc > 4 ? std::atof(argv[4]) : 600.0;
    const int threads = argc > 5 ? std::max(1, std::atoi(argv[5])) : 3;
    const std::string skillDigits = argc > 6 ? argv[6] : "012";
    const bool crouching = argc > 7 && std::atoi(argv[7]) != 0;
    std::vector<uint8_t> skills;
    for (const char digit : skillDigits) {
        if (digit >= '0' && digit <= '2') {
            skills.push_back(static_cast<uint8_t>(digit - '0'));
        }
    }

    // The server's own lines go nowhere while the runs play.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, STDOUT_FILENO);
    stillplayer::LoadedMaps loaded = stillplayer::LoadMaps();
    std::vector<std::vector<stillplayer::Spot>> spots;
    for (int mapIndex = 0; mapIndex < 2; ++mapIndex) {
        spots.push_back(stillplayer::StandingPoints(*loaded.source, mapIndex, perKind, true));
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    if (!loaded.rig) {
        std::printf("the combat rig did not load\n");
        return 1;
    }

    struct Job {
        stillplayer::Case c;
        int kind;  // 0 raised, 1 low, 2 sloped
        stillplayer::Outcome outcome;
    };
    std::vector<Job> jobs;
    for (int mapIndex = 0; mapIndex < 2; ++mapIndex) {
        for (const stillplayer::Spot& spot : spots[static_cast<size_t>(mapIndex)]) {
            for (const uint8_t skill : skills) {
                for (uint8_t row = kWeaponM4; row <= kWeaponPistol; ++row) {
                    for (const int bots : {1, 2}) {
                        for (const uint32_t tick : {11u, 22u, 33u}) {
                            stillplayer::Case c{mapIndex, spot.at, row, bots, tick};
                            c.skill = skill;
                            c.crouching = crouching;
                            jobs.push_back({c, spot.raised ? 0 : spot.sloped ? 2 : 1, {}});
                        }
                    }
                }
            }
        }
    }
    std::vector<double> matchEnds(static_cast<size_t>(2 * matches), -1.0);
    std::atomic<size_t> next{0};
    const size_t total = jobs.size() + matchEnds.size();
    dup2(nowhere, STDOUT_FILENO);
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; ++i) {
        pool.emplace_back([&] {
            for (size_t j = next++; j < total; j = next++) {
                if (j < matchEnds.size()) {  // the long matches first
                    const int mapIndex = static_cast<int>(j) % 2;
                    matchEnds[j] = PlayMatch(loaded, mapIndex, 101u + 977u * static_cast<uint32_t>(j), matchLimit);
                } else {
                    Job& job = jobs[j - matchEnds.size()];
                    job.outcome = stillplayer::Play(loaded, job.c, seconds, false);
                }
            }
        });
    }
    for (std::thread& t : pool) {
        t.join();
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);

    const tune::Tuning tuning;
    std::printf("%s player, %d points per kind and map, runs of %.0f s (rows 1-9, 1 and 2 bots, ticks 11 22 33, "
                "skills %s)\n",
                crouching ? "crouching" : "still", perKind, seconds, skillDigits.c_str());
    std::printf("%-9s %-6s %-5s %-10s %5s %6s %8s %9s %8s %6s %s\n", "map", "point", "skill", "rows", "runs", "never",
                "slowest", "hits/shot", "shots", "level", "rounds fired in never-hit runs");
    const char* kindNames[] = {"raised", "low", "sloped"};
    for (int mapIndex = 0; mapIndex < 2; ++mapIndex) {
        for (int pointKind = 0; pointKind < 3; ++pointKind) {
            for (int skillIndex = -1; skillIndex < static_cast<int>(skills.size()); ++skillIndex) {
            for (int kind = 0; kind < (skillIndex < 0 ? 11 : 2); ++kind) {
                // kind 0: automatic rows, 1: single-shot rows, 2..10: row 1..9 alone; per skill only the first two
                Tally tally;
                for (const Job& job : jobs) {
                    if (job.c.mapIndex != mapIndex || job.kind != pointKind ||
                        (skillIndex >= 0 && job.c.skill != skills[static_cast<size_t>(skillIndex)])) {
                        continue;
                    }
                    const bool automatic = tuning.weapons[job.c.row].automatic != 0;
                    if ((kind == 0 && !automatic) || (kind == 1 && automatic) || (kind >= 2 && job.c.row != kind - 1)) {
                        continue;
                    }
                    ++tally.runs;
                    tally.intoLevel += job.outcome.intoLevel;
                    tally.shots += job.outcome.shots;
                    tally.hits += job.outcome.hitTicks;
                    if (job.outcome.firstHit < 0.0) {
                        ++tally.neverHit;
                        tally.shotsNeverHit += job.outcome.shots;
                        tally.slowest = seconds;
                    } else {
                        tally.slowest = std::max(tally.slowest, job.outcome.firstHit);
                    }
                }
                if (tally.runs == 0) {
                    continue;
                }
                const std::string rows = kind == 0 ? "automatic" : kind == 1 ? "single" : "row " + std::to_string(kind - 1);
                const std::string skill =
                    skillIndex < 0 ? "all" : std::to_string(skills[static_cast<size_t>(skillIndex)]);
                std::printf("%-9s %-6s %-5s %-10s %5d %6d %7.1fs %9.3f %8llu %6llu %llu\n",
                            GetMapInfo(mapIndex).displayName, kindNames[pointKind], skill.c_str(), rows.c_str(),
                            tally.runs, tally.neverHit, tally.slowest,
                            tally.shots > 0 ? static_cast<double>(tally.hits) / static_cast<double>(tally.shots) : 0.0,
                            static_cast<unsigned long long>(tally.shots),
                            static_cast<unsigned long long>(tally.intoLevel),
                            static_cast<unsigned long long>(tally.shotsNeverHit));
            }
            }
        }
    }
    for (const Job& job : jobs) {
        if (job.outcome.firstHit < 0.0) {
            std::printf("  never hit: map %d (%.2f, %.2f, %.2f) row %d, %d bots, tick %u, skill %d: %u rounds, %.0f "
                        "bot-seconds of sight\n",
                        job.c.mapIndex, job.c.spot.x, job.c.spot.y, job.c.spot.z, job.c.row, job.c.bots, job.c.tick,
                        job.c.skill, job.outcome.shots, job.outcome.seenSeconds);
        }
    }
    std::printf("16 bots, 3 lives, to a winner within %.0f s:\n", matchLimit);
    for (int mapIndex = 0; mapIndex < 2; ++mapIndex) {
        std::printf("  %s:", GetMapInfo(mapIndex).displayName);
        for (size_t j = static_cast<size_t>(mapIndex); j < matchEnds.size(); j += 2) {
            if (matchEnds[j] < 0.0) {
                std::printf(" none");
            } else {
                std::printf(" %.0fs", matchEnds[j]);
            }
        }
        std::printf("\n");
    }
    return 0;
}
