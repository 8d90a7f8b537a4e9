// Healing fields on the server: dropping one, its pulses with overheal, its ageing; and the power
// dispatch that places every deployable.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "net/server.h"
#include "net/world_messages.h"

namespace net {
namespace {

// SpawnHealingField adds fields to a per-room list, up to a per-room cap, giving each a nonzero
// 16-bit id not held by a live field. DropHealingField places one at a player's mid height and
// announces it to the room. AgeHealingFields advances every field's age and pulse timer and
// removes those past their lifetime. For each started room, StepHealingFields fires every field
// whose pulse timer has reached the interval, raises the health of friendly players inside it up
// to an overheal ceiling, and reports each rise as a healing hit event. UsePower routes a player's
// chosen power to the method that places it.
constexpr uint32_t kHealingFieldIdMask = 0xFFFFu;  // ids travel in 16 bits
constexpr uint8_t kHealingHitKind = 1;

// Values of client.state.power; UsePower dispatches on them, and kPowerInvisibility has no case
// there.
enum PowerRow : uint8_t { kPowerGrenade = 0, kPowerSentry = 1, kPowerInvisibility = 2, kPowerShield = 3, kPowerHealing = 4 };

// Next id within 16 bits, never 0: 0xFFFF wraps to 0, which becomes 1.
uint32_t FollowingFieldId(uint32_t id)
{
    const uint32_t next = (id + 1u) & kHealingFieldIdMask;
    return next == 0 ? 1u : next;
}

bool FieldIdHeld(const std::vector<HealingField>& fields, uint32_t id)
{
    return std::any_of(fields.begin(), fields.end(), [id](const HealingField& field) { return field.id == id; });
}

}  // namespace

void AgeHealingFields(std::vector<HealingField>& fields, float dt, float lifetime)
{
    for (HealingField& field : fields) {
        field.age += dt;
        field.sinceLastPulse += dt;
    }
    // remove_if keeps the surviving fields in order; a field goes once its age reaches lifetime,
    // that moment included.
    fields.erase(std::remove_if(fields.begin(), fields.end(),
                                [lifetime](const HealingField& field) { return field.age >= lifetime; }),
                 fields.end());
}

bool InHealingField(const HealingField& field, const glm::vec3& point, float radius)
{
    const glm::vec3 offset = point - field.position;
    // Squared distances are compared, boundary included, so no square root is needed.
    return glm::dot(offset, offset) <= radius * radius;
}

HealingField* Server::SpawnHealingField(int room, int owner, uint8_t team, const glm::vec3& position)
{
    if (room < 0 || room >= kMaxRooms) {
        return nullptr;
    }
    std::vector<HealingField>& fields = roomHealingFields[static_cast<size_t>(room)];
    // When the room is full, no field is made and the null result tells DropHealingField that
    // nothing was dropped.
    if (static_cast<int>(fields.size()) >= kMaxHealingFieldsPerRoom) {
        return nullptr;
    }
    // A field can outlive a whole turn of the 16-bit counter, so live ids are skipped.
    uint32_t& counter = nextHealingFieldId[static_cast<size_t>(room)];
    // The counter starts from where the last spawn left it; a zero, as on a fresh counter, becomes
    // 1, and every id held by a live field is stepped past.
    uint32_t id = counter & kHealingFieldIdMask;
    if (id == 0) {
        id = 1;
    }
    while (FieldIdHeld(fields, id)) {
        id = FollowingFieldId(id);
    }
    // The counter moves just past the id handed out, so the next spawn tries the one after it.
    counter = FollowingFieldId(id);
    HealingField field;
    field.id = id;
    field.owner = owner;
    field.team = team;
    field.position = position;
    fields.push_back(field);
    // The pointer points into the room's vector and stays valid only until that vector next
    // changes size.
    return &fields.back();
}

void Server::DropHealingField(int slot)
{
    const int room = RoomOfPlayer(slot);
    if (room < 0) {
        return;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    const glm::vec3 centre = client.state.position + glm::vec3(0.0f, client.state.height * 0.5f, 0.0f);
    const HealingField* field = SpawnHealingField(room, slot, DeployableTeam(slot), centre);
    if (field == nullptr) {
        return;
    }
    std::printf("[server] room %u: player %d dropped healing field %u\n",
                static_cast<unsigned>(rooms[static_cast<size_t>(room)].id), slot, field->id);
    HealingFieldMessage message;
    message.id = static_cast<uint16_t>(field->id);
    message.owner = slot;
    message.team = field->team;
    message.position = field->position;
    SendToRoom(room, message);
}

void Server::StepHealingFields()
{
    const tune::HealingFieldTuning& fieldTuning = tuning.healingField;
    const int tickRate = std::max(tuning.loop.tickRate, 1);
    // The overheal hold in ticks, truncated and clamped to uint16: 2.5 seconds at 60 ticks a
    // second gives 150.
    const double holdTicks = std::trunc(static_cast<double>(fieldTuning.overhealHoldTime) * tickRate);
    const uint16_t hold = static_cast<uint16_t>(std::clamp(holdTicks, 0.0, 65535.0));
    for (int room = 0; room < kMaxRooms; ++room) {
        std::vector<HealingField>& fields = roomHealingFields[static_cast<size_t>(room)];
        if (!rooms[static_cast<size_t>(room)].inUse || !rooms[static_cast<size_t>(room)].started) {
            fields.clear();
            continue;
        }
        for (HealingField& field : fields) {
            // A field pulses once its timer reaches pulseInterval, and all the time elapsed since
            // its last pulse counts, so a late pulse heals more.
            if (field.sinceLastPulse < fieldTuning.pulseInterval) {
                continue;
            }
            const float elapsed = field.sinceLastPulse;
            field.sinceLastPulse = 0.0f;
            for (size_t s = 0; s < slots.size(); ++s) {
                ClientSlot& client = slots[s];
                PlayerState& state = client.state;
                const int player = static_cast<int>(s);
                if (!client.inUse || client.room != room || state.respawnTicks != 0 || state.health == 0 ||
                    !IsFriendlyDeployable(room, player, field.team, CreditedOwner(field))) {
                    continue;
                }
                const glm::vec3 centre = state.position + glm::vec3(0.0f, state.height * 0.5f, 0.0f);
                if (!InHealingField(field, centre, fieldTuning.radius)) {
                    continue;
                }
                // A maxHealth of zero is treated as 1, so the amount and the ceiling below stay
                // positive.
                const double most = state.maxHealth == 0 ? 1.0 : static_cast<double>(state.maxHealth);
                const double share = static_cast<double>(fieldTuning.healShare);
                // Each pulse heals elapsed/lifetime of healShare of maximum health, rounded half
                // up and at least 1, with lifetime floored at 0.01 s. Example: elapsed 1 s,
                // lifetime 10 s, maxHealth 100 and share 0.5 give 5.
                const double amount = std::max(
                    1.0, std::trunc(static_cast<double>(elapsed) /
                                        std::max(static_cast<double>(fieldTuning.lifetime), 0.01) * most * share +
                                    0.5));
                // Healing stops at maximum health plus healShare of it, rounded: 100 and 0.5 give
                // a ceiling of 150.
                const double ceiling = most + std::trunc(most * share + 0.5);
                const double raised = std::min(static_cast<double>(state.health) + amount, ceiling);
                const int health = static_cast<int>(std::min(raised, 65535.0));
                // A player already at or above the ceiling gains nothing, and no event is sent.
                if (health <= state.health) {
                    continue;
                }
                // The event reports the rise clamped to kMaxHitAmount, while health itself is
                // raised in full.
                const int rise = std::min(health - static_cast<int>(state.health), kMaxHitAmount);
                state.health = static_cast<uint16_t>(health);
                // The overheal hold is refreshed only when the new health is above maximum.
                if (health > most) {
                    state.overhealHoldTicks = hold;
                }
                const int owner = CreditedOwner(field);
                HitEventMessage hit;  // the field of a player who left heals in nobody's name
                hit.attacker = HitAttacker(owner);
                hit.victim = static_cast<uint8_t>(player);
                hit.kind = kHealingHitKind;
                hit.amount = rise;
                hit.healing = true;
                hit.position = centre;
                SendToRoom(room, hit);
            }
        }
    }
}

void Server::UsePower(int slot)
{
    // Nothing happens for a bad slot, a free slot, or a slot without a valid room that is in use.
    if (slot < 0 || static_cast<size_t>(slot) >= slots.size()) {
        return;
    }
    const ClientSlot& client = slots[static_cast<size_t>(slot)];
    if (!client.inUse || client.room < 0 || client.room >= kMaxRooms || !rooms[static_cast<size_t>(client.room)].inUse) {
        return;
    }
    switch (client.state.power) {
    case kPowerGrenade:
        ThrowGrenade(slot);
        break;
    case kPowerSentry:
        PlantSentry(slot);
        break;
    case kPowerShield:
        PutUpShield(slot);
        break;
    case kPowerHealing:
        DropHealingField(slot);
        break;
    default:
        // Invisibility lives in the player's state alone.
        break;
    }
}

}  // namespace net
