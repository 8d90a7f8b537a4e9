// The own player run ahead of the server with the shared movement step, corrected from each newer
// snapshot by replaying the commands the server has not applied yet; the others shown a fixed
// delay behind the newest snapshot, blended between the two around the display tick.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "client/game_session.h"
#include "game/angles.h"
#include "game/collision_world.h"
#include "game/player_movement.h"
#include "net/player_state_codec.h"
#include "net/quantized_player.h"

namespace {

float StepSeconds(const tune::Tuning& tuning)
{
    // A tick rate of 0 or below counts as 1, so the division never meets zero; 60 gives 1/60 s.
    return 1.0f / static_cast<float>(std::max(tuning.loop.tickRate, 1));
}

// The fields of the held weapon and its ammunition, where a misprediction shows as a wrong count
// or a shot that never was.
bool WeaponFieldsDiffer(const PlayerState& a, const PlayerState& b)
{
    // Arrays are compared byte by byte; here the result only feeds the weaponCorrections counter
    // and never decides a correction.
    return a.weapon != b.weapon || a.ammo != b.ammo || a.reloadTicks != b.reloadTicks ||
           a.fireHeld != b.fireHeld || a.storedMask != b.storedMask ||
           std::memcmp(a.storedAmmo, b.storedAmmo, sizeof a.storedAmmo) != 0 ||
           std::memcmp(a.shotCooldown, b.shotCooldown, sizeof a.shotCooldown) != 0 ||
           a.shotsFired != b.shotsFired || a.burstLeft != b.burstLeft || a.burstTimer != b.burstTimer ||
           a.chargeTicks != b.chargeTicks || a.shotCharge != b.shotCharge;
}

// Without a level the player moves through empty space.
const CollisionWorld& WorldOrEmpty(const CollisionWorld* world)
{
    // Built once on first use and returned for every null world.
    static const CollisionWorld empty;
    return world != nullptr ? *world : empty;
}

bool IsAliveState(const PlayerState& state)
{
    return state.respawnTicks == 0 && state.health > 0;
}

}  // namespace

bool SamePlayerState(const PlayerState& predicted, const PlayerState& authoritative)
{
    // Fields the client does not predict (health, team, lives, respawn, spawn protection, overheal
    // hold) are copied from the server so they never count as a misprediction.
    PlayerState scratch = predicted;
    scratch.health = authoritative.health;
    scratch.team = authoritative.team;
    scratch.lives = authoritative.lives;
    scratch.respawnTicks = authoritative.respawnTicks;
    scratch.spawnProtectionTicks = authoritative.spawnProtectionTicks;
    scratch.overhealHoldTicks = authoritative.overhealHoldTicks;

    // Both states are encoded with the network codec into 128-word buffers and compared as bytes,
    // so they match exactly when their encodings match.
    uint32_t mine[128] = {};
    uint32_t theirs[128] = {};
    net::BitWriter a(mine, 128);
    net::BitWriter b(theirs, 128);
    WritePlayerState(a, scratch, false);
    WritePlayerState(b, authoritative, false);
    a.Flush();
    b.Flush();
    // A state that overflows the buffer, or encodings of different length, count as different.
    if (a.Overflowed() || b.Overflowed() || a.ByteLength() != b.ByteLength()) {
        return false;
    }
    return std::memcmp(mine, theirs, static_cast<size_t>(a.ByteLength())) == 0;
}

void GameSession::PredictLocalMove(const InputCommand& command, const CollisionWorld* world)
{
    InputCommand filled = command;
    // A command that claims no view tick gets the tick displayed now, and the stored copy keeps it
    // for replays.
    if (filled.claimedViewTick == kNoViewTick) {
        filled.claimedViewTick = displayedTick;
    }
    MovePlayer(own, filled, StepSeconds(tuning), tuning, WorldOrEmpty(world));
    // The slot is tick modulo kPredictionRingLength; a tick one ring later overwrites it, and the
    // stored tick tells a live entry from a stale one.
    PredictionEntry& entry = predictions[filled.tick % kPredictionRingLength];
    entry.tick = filled.tick;
    entry.command = filled;
    entry.state = own;
    newestPredictedTick = filled.tick;
}

const SnapshotRecord* GameSession::FindSnapshot(uint32_t tick) const
{
    // Ticks 0xFFFFFFFE and above are never stored, since OnSnapshot refuses them; a slot whose
    // tick differs holds another snapshot or none.
    if (tick >= 0xFFFFFFFEu) {
        return nullptr;
    }
    const SnapshotRecord& record = snapshots[tick % kSnapshotRingLength];
    return record.tick == tick ? &record : nullptr;
}

void GameSession::OnSnapshot(net::BitReader& reader, const CollisionWorld* world, double now)
{
    net::SnapshotHeader header;
    if (!net::ReadSnapshotHeader(reader, header) || header.serverTick >= 0xFFFFFFFEu) {
        return;
    }
    const SnapshotRecord* baseline = nullptr;
    // A delta snapshot needs its baseline still in the ring; if it was overwritten or never
    // decoded, the whole message is dropped.
    if (header.baselineTick != net::kNoTick) {
        baseline = FindSnapshot(header.baselineTick);
        if (baseline == nullptr) {
            return;  // the next snapshot is coded against what this client acknowledges
        }
    }
    SnapshotRecord& record = snapshots[header.serverTick % kSnapshotRingLength];
    if (!net::ReadSnapshotBody(reader, baseline != nullptr ? &baseline->view : nullptr, decodeScratch)) {
        // A failed body also empties the slot this tick would use, so the older snapshot held
        // there can no longer serve as a baseline.
        record.tick = net::kNoTick;
        return;
    }
    record.view = decodeScratch.view;
    record.tick = header.serverTick;
    ownBurning = decodeScratch.ownBurning;

    // Only a newer tick moves the arrival time, the input acknowledgement and the own player; an
    // older snapshot that arrives late is still stored for interpolation and baselines.
    if (newestSnapshotTick == net::kNoTick || header.serverTick > newestSnapshotTick) {
        newestSnapshotArrival = now;
        newestSnapshotTick = header.serverTick;
        acknowledgedInputTick = header.lastInputTick;
        ReconcileOwnPlayer(header.lastInputTick, decodeScratch.own, world);
    }
}

void GameSession::ReconcileOwnPlayer(uint32_t ackTick, const PlayerState& authoritative, const CollisionWorld* world)
{
    const glm::vec3 oldPosition = own.position;
    const bool aliveBefore = IsAliveState(own);
    const uint8_t livesBefore = own.lives;

    // The prediction for the acknowledged tick is compared only when its slot still holds that
    // tick; otherwise lastComparedDistance stays 0 and nothing is counted.
    const PredictionEntry& acknowledged = predictions[ackTick % kPredictionRingLength];
    const bool held = acknowledged.tick == ackTick;
    lastComparedDistance = 0.0f;
    if (held) {
        const glm::vec3 d = acknowledged.state.position - authoritative.position;
        lastComparedDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (!SamePlayerState(acknowledged.state, authoritative)) {
            corrections += 1;
            if (WeaponFieldsDiffer(acknowledged.state, authoritative)) {
                weaponCorrections += 1;
            }
        }
    }

    // The server's angles of a life it has just begun are the spawn's facing (until the commands
    // of that life reach it); the view starts from them instead of wherever the last life looked.
    const bool alive = IsAliveState(authoritative);
    // Fires on the first own state ever seen, or on the first alive state after a dead one.
    if (alive && (!ownStateSeen || !ownAliveSeen)) {
        spawnViewPending = true;
        // Yaw above 180 is moved into -180..180, so 270 becomes -90.
        spawnYaw = authoritative.yaw > 180.0f ? authoritative.yaw - 360.0f : authoritative.yaw;
        spawnPitch = authoritative.pitch;
    }
    ownStateSeen = true;
    ownAliveSeen = alive;

    // The server's state replaces the prediction, then the stored commands after ackTick are
    // replayed in order, each slot's state rewritten so later comparisons use the corrected path.
    own = authoritative;
    if (newestPredictedTick > ackTick) {
        // Replay covers at most one ring: with the newest prediction at 110 and the
        // acknowledgement at 100, ticks 101..110 run; an entry whose slot was overwritten is
        // skipped.
        const uint32_t ahead = std::min<uint32_t>(newestPredictedTick - ackTick, kPredictionRingLength);
        const float dt = StepSeconds(tuning);
        for (uint32_t t = newestPredictedTick - ahead + 1; t <= newestPredictedTick; ++t) {
            PredictionEntry& entry = predictions[t % kPredictionRingLength];
            if (entry.tick != t) {
                continue;
            }
            MovePlayer(own, entry.command, dt, tuning, WorldOrEmpty(world));
            entry.state = own;
        }
    }

    // Smoothing applies only when nothing broke the line: the acknowledged prediction existed, the
    // player stayed alive and lost no life.
    const bool continuous = held && aliveBefore && IsAliveState(own) && livesBefore == own.lives;
    if (continuous) {
        // The offset is chosen so the new position plus the offset equals the old position plus
        // the old offset; under 2 units (squared 4) it is kept and decays, so a 1.5-unit jump
        // glides and a 3-unit one snaps.
        const glm::vec3 offset = oldPosition + correctionOffset - own.position;
        if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z < 4.0f) {
            correctionOffset = offset;
            return;
        }
    }
    correctionOffset = glm::vec3(0.0f);  // the player snaps
}

bool GameSession::TakeSpawnView(float& yawDegrees, float& pitchDegrees)
{
    // The spawn facing is handed out once; later calls return false until another life begins.
    if (!spawnViewPending) {
        return false;
    }
    spawnViewPending = false;
    yawDegrees = spawnYaw;
    pitchDegrees = spawnPitch;
    return true;
}

void GameSession::DecayCorrection(float dt)
{
    // Exponential fade at 20 per second: after 0.05 s the offset is scaled by exp(-1), about 0.37;
    // a negative dt fades nothing, and an offset under 0.001 units (squared 1e-6) is zeroed.
    const float fade = std::exp(-20.0f * std::max(dt, 0.0f));
    correctionOffset *= fade;
    const glm::vec3& o = correctionOffset;
    if (o.x * o.x + o.y * o.y + o.z * o.z < 1e-6f) {
        correctionOffset = glm::vec3(0.0f);
    }
}

namespace {

RemotePlayerView ViewOf(int id, const net::QuantizedPlayer& q)
{
    RemotePlayerView view;
    view.id = id;
    // Positions are fixed point with 8 fraction bits: a stored 512 reads as 2.0.
    view.position = glm::vec3(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)) / 256.0f;
    // Yaw has 4096 steps per turn, pitch and body yaw 1024; pitch is stored offset by 180 degrees,
    // so a stored 512 reads as 0.
    view.yaw = static_cast<float>(q.yaw) * (360.0f / 4096.0f);
    view.pitch = static_cast<float>(q.pitch) * (360.0f / 1024.0f) - 180.0f;
    view.bodyYaw = static_cast<float>(q.bodyYaw) * (360.0f / 1024.0f);
    view.onGround = (q.flags & net::kQuantizedOnGround) != 0;
    view.crouching = (q.flags & net::kQuantizedCrouching) != 0;
    view.firing = (q.flags & net::kQuantizedFiring) != 0;
    // The weapon takes 4 flag bits and armour 3, each shifted down from its own position.
    view.weapon = static_cast<uint8_t>((q.flags >> net::kQuantizedWeaponShift) & 0xFu);
    view.teamBlue = (q.flags & net::kQuantizedTeamBlue) != 0;
    view.spawnProtected = (q.flags & net::kQuantizedSpawnProtected) != 0;
    view.armour = static_cast<uint8_t>((q.flags >> net::kQuantizedArmorShift) & 0x7u);
    view.burning = (q.flags & net::kQuantizedBurning) != 0;
    view.cooking = (q.flags & net::kQuantizedCooking) != 0;
    view.throwing = (q.flags & net::kQuantizedThrowing) != 0;
    view.powerActive = (q.flags & net::kQuantizedPowerActive) != 0;
    view.reloading = (q.flags & net::kQuantizedReloading) != 0;
    // Speed is stored in quarters: 10 reads as 2.5.
    view.speed = static_cast<float>(q.speed) * 0.25f;
    view.shotCount = q.shotCount;
    return view;
}

float BlendAngle(float a, float b, float t)
{
    // Moves a by fraction t of AngleDelta(a, b) instead of b minus a, leaving the wrap to
    // AngleDelta; the result is not wrapped back.
    return a + AngleDelta(a, b) * t;
}

}  // namespace

void GameSession::InterpolateSnapshots(double now)
{
    remotePlayers.clear();
    if (newestSnapshotTick == net::kNoTick) {
        return;
    }
    const double rate = static_cast<double>(std::max(tuning.loop.tickRate, 1));
    // Extrapolates from the newest snapshot by the time since it arrived, then steps back by the
    // interpolation delay: at 60 ticks per second, tick 1000, 10 ms since arrival and a 100 ms
    // delay give 1000 + 0.6 - 6 = 994.6.
    const double renderTick = static_cast<double>(newestSnapshotTick) + (now - newestSnapshotArrival) * rate -
                              static_cast<double>(tuning.network.interpolationDelayMs) * 0.001 * rate;

    const SnapshotRecord* older = nullptr;
    const SnapshotRecord* newer = nullptr;
    // Scans the whole ring for the latest snapshot at or before the render tick and the earliest
    // one after it.
    for (const SnapshotRecord& record : snapshots) {
        if (record.tick == net::kNoTick) {
            continue;
        }
        const double tick = static_cast<double>(record.tick);
        if (tick <= renderTick) {
            if (older == nullptr || record.tick > older->tick) {
                older = &record;
            }
        } else if (newer == nullptr || record.tick < newer->tick) {
            newer = &record;
        }
    }
    // With none old enough, the earliest newer snapshot is shown without blending.
    const SnapshotRecord* base = older != nullptr ? older : newer;
    if (base == nullptr) {
        return;
    }
    const double highest = newer != nullptr ? static_cast<double>(newer->tick) : static_cast<double>(base->tick);
    // displayedTick is the render tick held between the base and newer ticks (or at the base
    // alone), never below 0, then truncated.
    const double shown = std::max(std::clamp(renderTick, static_cast<double>(base->tick), highest), 0.0);
    displayedTick = static_cast<uint32_t>(shown);

    float t = 0.0f;
    // t is the render tick's fraction of the way from older to newer: 994.6 between 994 and 996
    // gives 0.3.
    if (older != nullptr && newer != nullptr && newer->tick != older->tick) {
        t = static_cast<float>((renderTick - static_cast<double>(older->tick)) /
                               static_cast<double>(newer->tick - older->tick));
        t = std::clamp(t, 0.0f, 1.0f);
    }
    for (int id = 0; id < net::kMaxPlayers; ++id) {
        // The own slot is skipped since it is predicted; a player missing from the base is not
        // shown even when present in the newer snapshot.
        if (id == ownSlot || !base->view.present.test(static_cast<size_t>(id))) {
            continue;
        }
        RemotePlayerView view = ViewOf(id, base->view.records[static_cast<size_t>(id)]);
        // Only position, the three angles and speed are blended; flags, weapon and shot count come
        // from the base.
        if (t > 0.0f && newer != nullptr && newer->view.present.test(static_cast<size_t>(id))) {
            const RemotePlayerView next = ViewOf(id, newer->view.records[static_cast<size_t>(id)]);
            view.position = view.position + (next.position - view.position) * t;
            view.yaw = BlendAngle(view.yaw, next.yaw, t);
            view.pitch = BlendAngle(view.pitch, next.pitch, t);
            view.bodyYaw = BlendAngle(view.bodyYaw, next.bodyYaw, t);
            view.speed = view.speed + (next.speed - view.speed) * t;
        }
        remotePlayers.push_back(view);
    }
}
