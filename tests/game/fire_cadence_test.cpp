// No sequence of commands fires a weapon faster than its own cadence: whatever a client sends
// (switches, reloads, fire and burst presses in any order, on any tick) the server runs the same
// movement step on it, so a key macro must not beat a player who plays the weapon fairly.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "game/collision_world.h"
#include "game/player_movement.h"
#include "game/tuning.h"
#include "support/player_sim.h"

using testsim::Command;
using testsim::kDt;
using testsim::SpawnedPlayer;

namespace {

constexpr uint8_t kShotgun = 2;
constexpr uint8_t kSniper = 6;
constexpr uint8_t kPistol = 9;
constexpr int kRows = 10;

struct Loadout {
  const char* what;
  uint8_t armor;
  uint8_t shotSpeedLevel;
};

const Loadout kLoadouts[] = {{"BLUE armour", 0, 0}, {"WHITE armour, SHOT SPEED 3", 4, 3}};

PlayerState Start(uint8_t row, const Loadout& loadout, const tune::Tuning& tuning) {
  PlayerState state = SpawnedPlayer(glm::vec3(0.0f), row, tuning);
  state.armor = loadout.armor;
  state.upgradeLevels[kTrackShotSpeed] = loadout.shotSpeedLevel;
  return state;
}

using Play = std::function<InputCommand(const PlayerState&, int)>;

// Rounds `row` fires over `ticks` steps; `play` gives each tick's command from the state so far.
int RoundsFired(PlayerState state, uint8_t row, int ticks, const Play& play, const tune::Tuning& tuning,
                const CollisionWorld& world) {
  int rounds = 0;
  for (int i = 0; i < ticks; ++i) {
    InputCommand cmd = play(state, i);
    cmd.tick = static_cast<uint32_t>(i + 1);
    const uint32_t before = state.shotsFired;
    MovePlayer(state, cmd, kDt, tuning, world);
    if (state.weapon == row) rounds += static_cast<int>(state.shotsFired - before);
  }
  return rounds;
}

Play Holding(uint8_t row, uint8_t button) {
  return [row, button](const PlayerState&, int) { return Command(0.0f, 0, button, row); };
}

// A button pressed exactly on the ticks it fires and let go on all others: the quickest tapping.
Play Tapping(uint8_t row, uint8_t button, const tune::Tuning& tuning, const CollisionWorld& world) {
  return [row, button, &tuning, &world](const PlayerState& state, int) {
    PlayerState trial = state;
    MovePlayer(trial, Command(0.0f, 0, button, row), kDt, tuning, world);
    return Command(0.0f, 0, trial.shotsFired != state.shotsFired ? button : 0, row);
  };
}

// The best of fire held, fire tapped, burst held and burst tapped.
int BestSimplePlay(uint8_t row, const Loadout& loadout, int ticks, const tune::Tuning& tuning,
                   const CollisionWorld& world) {
  const PlayerState start = Start(row, loadout, tuning);
  return std::max({RoundsFired(start, row, ticks, Holding(row, kButtonFire), tuning, world),
                   RoundsFired(start, row, ticks, Tapping(row, kButtonFire, tuning, world), tuning, world),
                   RoundsFired(start, row, ticks, Holding(row, kButtonSecondary), tuning, world),
                   RoundsFired(start, row, ticks, Tapping(row, kButtonSecondary, tuning, world), tuning, world)});
}

// The most rounds any fair play of the weapon fires: every mix of fire and burst presses, held or
// let go, on any tick, with the weapon alone (an empty magazine reloads by itself). Found exactly
// by stepping every reachable weapon state (the fields that decide when it can fire) with each
// set of the two buttons, keeping the most rounds per state. The mixes count as fair: a shot and
// a burst straight after it, say, fit more rounds into the ends of a window than either alone.
int FairPlayOptimum(uint8_t row, const Loadout& loadout, int ticks, const tune::Tuning& tuning,
                    const CollisionWorld& world) {
  struct Reached {
    PlayerState state;
    int rounds = 0;
  };
  const auto key = [row](const PlayerState& s) {
    return uint64_t{s.ammo} | uint64_t{s.shotCooldown[row]} << 12 | uint64_t{s.reloadTicks} << 24 |
           uint64_t{s.burstLeft} << 36 | uint64_t{s.burstTimer} << 44 | uint64_t{s.fireHeld} << 56 |
           uint64_t{s.secondaryHeld} << 57;
  };
  std::unordered_map<uint64_t, Reached> reached;
  const PlayerState start = Start(row, loadout, tuning);
  reached[key(start)] = {start, 0};
  for (int i = 0; i < ticks; ++i) {
    std::unordered_map<uint64_t, Reached> next;
    for (const auto& [unused, from] : reached) {
      for (const uint8_t pressed : {uint8_t{0}, uint8_t{kButtonFire}, uint8_t{kButtonSecondary},
                                    static_cast<uint8_t>(kButtonFire | kButtonSecondary)}) {
        Reached to = from;
        InputCommand cmd = Command(0.0f, 0, pressed, row);
        cmd.tick = static_cast<uint32_t>(i + 1);
        MovePlayer(to.state, cmd, kDt, tuning, world);
        to.rounds += static_cast<int>(to.state.shotsFired - from.state.shotsFired);
        const auto [at, inserted] = next.emplace(key(to.state), to);
        if (!inserted && at->second.rounds < to.rounds) at->second = to;
      }
    }
    reached.swap(next);
  }
  int most = 0;
  for (const auto& [unused, end] : reached) most = std::max(most, end.rounds);
  return most;
}

uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// A seeded random player: each tick one move, drawn with weights of its own, from taps that fire
// as soon as the weapon allows, blind presses of any buttons, reloads, waits for a reload to end,
// and ticks on another weapon (row 10 reads as none).
int RandomPlayRounds(uint8_t row, const Loadout& loadout, int ticks, uint32_t seed, const tune::Tuning& tuning,
                     const CollisionWorld& world) {
  constexpr int kMoves = 7;
  uint32_t random = seed * 2654435761u + 1u;
  int weights[kMoves];
  int total = 0;
  for (int& weight : weights) {
    const uint32_t draw = NextRandom(random);
    weight = (draw & 1u) != 0 ? 0 : 1 + static_cast<int>((draw >> 1) % 8);  // most players use few moves
    total += weight;
  }
  if (total == 0) total = weights[0] = 1;
  const Play tapFire = Tapping(row, kButtonFire, tuning, world);
  const Play tapBurst = Tapping(row, kButtonSecondary, tuning, world);
  bool waiting = false;
  const Play play = [&](const PlayerState& state, int i) {
    if (waiting && state.weapon == row && state.reloadTicks > 0) return Command(0.0f, 0, 0, row);
    waiting = false;
    int draw = static_cast<int>(NextRandom(random) % static_cast<uint32_t>(total));
    int move = 0;
    while (draw >= weights[move]) draw -= weights[move++];
    const uint8_t blind = static_cast<uint8_t>(NextRandom(random) & (kButtonFire | kButtonSecondary | kButtonReload));
    switch (move) {
      case 0: return tapFire(state, i);
      case 1: return tapBurst(state, i);
      case 2: return Command(0.0f, 0, blind, row);
      case 3: {
        const uint8_t other = static_cast<uint8_t>((row + 1 + NextRandom(random) % 10) % 11);
        return Command(0.0f, 0, blind, other);
      }
      case 4: return Command(0.0f, 0, kButtonReload, row);
      case 5:
        waiting = true;
        return Command(0.0f, 0, 0, row);
      default: return Command(0.0f, 0, kButtonFire | kButtonSecondary, row);
    }
  };
  return RoundsFired(Start(row, loadout, tuning), row, ticks, play, tuning, world);
}

}  // namespace

TEST(FireCadence, NoCommandSequenceOutfiresTheWeaponsFairPlay) {
  const tune::Tuning tuning;
  const CollisionWorld world;
  constexpr int kTicks = 3 * 64;
  constexpr uint32_t kPlayers = 300;
  for (const Loadout& loadout : kLoadouts) {
    for (int r = 0; r < kRows; ++r) {
      const uint8_t row = static_cast<uint8_t>(r);
      const int simple = BestSimplePlay(row, loadout, kTicks, tuning, world);
      const int fair = FairPlayOptimum(row, loadout, kTicks, tuning, world);
      int found = 0;
      uint32_t foundSeed = 0;
      for (uint32_t seed = 1; seed <= kPlayers; ++seed) {
        const int rounds = RandomPlayRounds(row, loadout, kTicks, seed * 16 + uint32_t(r), tuning, world);
        if (rounds > found) {
          found = rounds;
          foundSeed = seed * 16 + uint32_t(r);
        }
      }
      std::printf("%s, row %d, 3 s: simple play %d rounds, fair play %d, random players up to %d\n", loadout.what,
                  r, simple, fair, found);
      EXPECT_LE(found, fair) << loadout.what << ", row " << r << ": random player " << foundSeed;
    }
  }
}

TEST(FireCadence, ACutBurstPaysItsCooldown) {
  // The pistol's burst button, another weapon (or a reload and another weapon) for a tick, the
  // pistol again, the burst button again, over and over for 2 s: no more rounds than fair play.
  const tune::Tuning tuning;
  const CollisionWorld world;
  const Loadout& loadout = kLoadouts[0];
  constexpr int kTicks = 2 * 64;
  const int fair = FairPlayOptimum(kPistol, loadout, kTicks, tuning, world);
  // Each burst is cut the tick after its first round; an empty magazine is left to reload.
  const auto cutting = [](uint8_t other, bool byReload) -> Play {
    return [other, byReload](const PlayerState& state, int) {
      if (state.reloadTicks > 0 && state.ammo == 0) return Command(0.0f, 0, 0, kPistol);
      if (state.weapon == kPistol && state.burstLeft > 0) {
        return byReload ? Command(0.0f, 0, kButtonReload, kPistol) : Command(0.0f, 0, 0, other);
      }
      if (state.weapon == kPistol && state.reloadTicks > 0) return Command(0.0f, 0, 0, other);
      return Command(0.0f, 0, state.secondaryHeld != 0 ? 0 : kButtonSecondary, kPistol);
    };
  };
  struct Case {
    const char* what;
    uint8_t other;
    bool byReload;
  };
  const Case cases[] = {
      {"switch to the sniper", kSniper, false},
      {"switch to the shotgun", kShotgun, false},
      {"reload, then a switch that ends the reload", kSniper, true},
  };
  for (const Case& c : cases) {
    const int rounds =
        RoundsFired(Start(kPistol, loadout, tuning), kPistol, kTicks, cutting(c.other, c.byReload), tuning, world);
    EXPECT_LE(rounds, fair) << c.what;
    EXPECT_GE(rounds, 3) << c.what << ": the bursts themselves still fire";
  }
  // One cut on tick 1, after the burst's first round: the pistol's burst cooldown (0.62 s, 39
  // ticks) counts from the cut as from a finished burst's last round, so the burst button, tapped
  // whenever it would fire, starts the next burst on tick 40, not at once.
  for (const Case& c : cases) {
    const Play tap = Tapping(kPistol, kButtonSecondary, tuning, world);
    std::vector<int> shots;
    PlayerState state = Start(kPistol, loadout, tuning);
    for (int i = 0; i < 48; ++i) {
      InputCommand cmd = tap(state, i);
      if (i == 1) cmd = c.byReload ? Command(0.0f, 0, kButtonReload, kPistol) : Command(0.0f, 0, 0, c.other);
      if (i == 2 && c.byReload) cmd = Command(0.0f, 0, 0, c.other);
      cmd.tick = static_cast<uint32_t>(i + 1);
      const uint32_t before = state.shotsFired;
      MovePlayer(state, cmd, kDt, tuning, world);
      if (state.shotsFired != before) shots.push_back(i);
    }
    EXPECT_EQ(shots, (std::vector<int>{0, 40, 44})) << c.what;
  }
}
