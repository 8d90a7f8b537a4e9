/*
 * Runs the vault room: it keeps the item list in step with the account, gives items physics
 * bodies, and each frame drops, glows, drags, collides, burns, dissolves and erases them while
 * queueing sound events for the caller. An item moves from arriving, to resting, and then to one
 * of three inert states (moved out, thrown or gone); inert items are left out of counting, finding
 * and selection. The pit moves from closed to opening, open and closing. While it is not closed,
 * no body is made, so new items wait with body -1 and get one once it has closed. Every random
 * draw comes from one linear congruential state, which hands out seeds for short local streams.
 * Init or InitWithoutGraphics must come first, because most calls do nothing until initialised is
 * set.
 */
#include "ui/vault_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "render/next_rand01.h"

namespace vault {

namespace {

constexpr float kPi = 3.14159265359f;
// Simulated seconds that Settle fast-forwards after new resting items are laid down.
constexpr float kSettleSeconds = 4.0f;
constexpr float kArrivalTimeout = 5.0f;   // after the drop delay without a landing, the glow fades
// Matches MovedOutShade, which reaches black at 1 s, the moment the item is erased.
constexpr float kMovedOutSeconds = 1.0f;

bool Listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// The hash seeds a synced item's spot and yaw. The same name therefore picks from the same
// candidates each time it is synced.
uint32_t HashItemName(const std::string& name) {
    uint32_t hash = 0x811c9dc5u;
    for (const char c : name) {
        hash ^= uint32_t(uint8_t(c));
        hash *= 16777619u;
    }
    return hash;
}

// Example: t 0.25 gives 0.0625 × 2.5 = 0.15625; t 0.5 gives 0.5.
float Smoothstep(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Example: a timer of 0.25 s gives 0.75. A NaN or infinite timer gives 0, drawn black.
float MovedOutShade(float timer) { return std::isfinite(timer) ? std::clamp(1.0f - timer, 0.0f, 1.0f) : 0.0f; }

bool VaultScene::Init(const VaultSettings* vaultSettings) {
    if (vaultSettings == nullptr) return false;
    // Shutdown runs first so that GL objects from an earlier Init are freed. If a later step
    // fails, initialised stays 0.
    Shutdown();
    if (!effects.Init()) return false;
    if (!lights.CreateBuffer()) {
        std::fprintf(stderr, "[vault] no light buffer for the vault scene\n");
        effects.Destroy();
        return false;
    }
    InitWithoutGraphics(vaultSettings);
    // A model that fails only logs; the scene still initialises and counts as having graphics.
    if (!BuildVaultModels(*vaultSettings, models)) std::fprintf(stderr, "[vault] a room model was not built\n");
    graphics = 1;
    return true;
}

void VaultScene::InitWithoutGraphics(const VaultSettings* vaultSettings) {
    if (vaultSettings == nullptr) return;
    settings = vaultSettings;
    // A new room: whatever lay in an earlier one has no body in it.
    items.clear();
    events.clear();
    selection.clear();
    hovered.clear();
    EndDrag();
    pitState = kPitClosed;
    pitProgress = 0.0f;
    pitTimer = 0.0f;
    PhysicsBounds bounds;
    // The room is centred on the origin in x and z, with its floor at y 0. For example, a width of
    // 10 gives walls at x −5 and 5.
    bounds.min = glm::vec3(-settings->roomWidth * 0.5f, 0.0f, -settings->roomDepth * 0.5f);
    bounds.max = glm::vec3(settings->roomWidth * 0.5f, settings->roomHeight, settings->roomDepth * 0.5f);
    // The whole world is replaced, so old body indices no longer mean anything; that is why the
    // items were cleared above.
    world = PhysicsWorld(PhysicsSettings{}, bounds);
    initialised = 1;
}

void VaultScene::Shutdown() {
    if (graphics) {
        models.Destroy();
        effects.Destroy();
        lights.Destroy();
    }
    graphics = 0;
    initialised = 0;
}

uint32_t VaultScene::NextRandom() {
    // Unsigned arithmetic wraps, so this is a step modulo 2³².
    random = random * 1664525u + 1013904223u;
    return random;
}

// Setting the low bit makes every stream seed odd, so a stream never starts from 0.
uint32_t VaultScene::NextStreamSeed() { return NextRandom() | 1u; }

void VaultScene::Push(uint32_t kind, int rarity, float volume, const std::string& name) {
    // The rarity is clamped before it is stored in the event.
    events.push_back(VaultEvent{kind, uint32_t(ClampRarity(rarity)), volume, name});
}

// Unlike FindItem, this also finds inert items. AddItem and SyncWithAccount therefore make no
// second item for a name that is still fading, falling or dissolving.
VaultItem* VaultScene::FindByName(const std::string& name) {
    for (VaultItem& item : items) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

void VaultScene::Deselect(const std::string& name) {
    // Removes every copy of the name from the selection.
    selection.erase(std::remove(selection.begin(), selection.end(), name), selection.end());
}

void VaultScene::FitItem(VaultItem& item) const {
    // The defaults are set first, so a missing model or degenerate bounds leave a 0.2 cube at
    // scale 1.
    item.scale = 1.0f;
    item.modelOffset = glm::vec3(0.0f);
    item.orientation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    item.halfExtents = glm::vec3(0.2f);
    if (item.model < 0 || size_t(item.model) >= itemModels.size()) return;
    const VaultItemModel& source = itemModels[size_t(item.model)];
    if (source.model == nullptr || source.model->submeshes.empty()) return;
    const glm::vec3 lo = source.model->boundsMin, hi = source.model->boundsMax;
    glm::vec3 placedMin(0.0f), placedMax(0.0f);
    for (int corner = 0; corner < 8; ++corner) {
        // Bit 0, 1 and 2 of the corner index choose the high or low bound in x, y and z, covering
        // all eight corners of the model's bounds.
        const glm::vec3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const glm::vec3 placed = glm::vec3(source.placement * glm::vec4(p, 1.0f));
        placedMin = corner == 0 ? placed : glm::min(placedMin, placed);
        placedMax = corner == 0 ? placed : glm::max(placedMax, placed);
    }
    const glm::vec3 size = placedMax - placedMin;
    const float longest = std::max({size.x, size.y, size.z});
    // The negated test also rejects NaN.
    if (!(longest > 1e-6f) || !std::isfinite(longest)) return;
    // Scales the longest placed side to kVaultItemSize. Example: a placed size of (1.2, 0.3, 0.6)
    // gives scale 0.5 and half extents (0.3, 0.075, 0.15). No half extent falls below 0.02.
    item.scale = kVaultItemSize / longest;
    // Moves the placed box's centre to the origin, so the body centre and the drawn model line up.
    item.modelOffset = -(placedMin + placedMax) * 0.5f;
    item.halfExtents = glm::max(size * item.scale * 0.5f, glm::vec3(0.02f));
}

glm::vec3 VaultScene::SpawnSpot(uint32_t seed) const {
    const float width = settings ? settings->roomWidth : 10.0f;
    const float depth = settings ? settings->roomDepth : 7.0f;
    uint32_t stream = seed;
    glm::vec3 best(0.0f);
    float bestScore = -1.0f;
    for (int candidate = 0; candidate < 12; ++candidate) {
        // Candidates keep 1 m from each wall. Example: a width of 10 spreads x over −4..4.
        const float x = (NextRand01(stream) - 0.5f) * (width - 2.0f);
        const float z = (NextRand01(stream) - 0.5f) * (depth - 2.0f);
        // The score is the xz distance to the nearest item, using its body if it has one and its
        // spot if not. With no items every score is 1e9, so the strict test keeps the first
        // candidate.
        float score = 1e9f;
        for (const VaultItem& item : items) {
            const glm::vec3 at = item.body >= 0 && size_t(item.body) < world.bodies.size()
                                     ? world.bodies[size_t(item.body)].position
                                     : item.spot;
            score = std::min(score, std::hypot(at.x - x, at.z - z));
        }
        if (score > bestScore) {
            bestScore = score;
            best = glm::vec3(x, 0.0f, z);
        }
    }
    return best;
}

float VaultScene::Glow(const VaultItem& item) const {
    if (!item.arriving || settings == nullptr) return 0.0f;
    // The 0.01 floors keep a zero setting from dividing by zero. Example: a glowRise of 1 at age
    // 0.5 gives 0.5.
    float g = Smoothstep(item.age / std::max(settings->glowRise, 0.01f));
    if (item.fadeStart >= 0.0f) {
        // After fadeStart the glow holds for glowHold seconds, then falls to 0 over glowFade.
        g *= 1.0f - Smoothstep((item.age - item.fadeStart - settings->glowHold) / std::max(settings->glowFade, 0.01f));
    }
    return g;
}

float VaultScene::DoorAngle() const {
    if (settings == nullptr) return 0.0f;
    const float p = std::clamp(pitProgress, 0.0f, 1.0f);
    // Opening and open use p², which starts slowly; closing uses Smoothstep. Example: at p 0.5 the
    // doors are at a quarter of doorSwing while opening and at half while closing.
    const float eased = pitState == kPitClosing ? Smoothstep(p) : p * p;
    return settings->doorSwing * eased;
}

void VaultScene::MakeRestingBody(VaultItem& item) {
    // The centre is raised by half the box diagonal plus 3 cm, so the box clears the floor in any
    // orientation. Example: half extents (0.3, 0.075, 0.15) put the centre about 0.373 above the
    // spot.
    const glm::vec3 at(item.spot.x, item.spot.y + glm::length(item.halfExtents) + 0.03f, item.spot.z);
    item.body = world.AddBox(item.halfExtents, at, item.orientation, glm::vec3(0.0f), glm::vec3(0.0f), 1.0f);
}

void VaultScene::DropArrivingBody(VaultItem& item) {
    uint32_t stream = NextStreamSeed();
    glm::vec3 spin;
    // Each spin component lies in −3..3 rad/s.
    spin.x = (NextRand01(stream) - 0.5f) * 6.0f;
    spin.y = (NextRand01(stream) - 0.5f) * 6.0f;
    spin.z = (NextRand01(stream) - 0.5f) * 6.0f;
    glm::vec3 axis;
    axis.x = NextRand01(stream) - 0.5f;
    axis.y = NextRand01(stream) - 0.5f;
    axis.z = NextRand01(stream) - 0.5f;
    const float angle = 2.0f * kPi * NextRand01(stream);
    const float axisLength = glm::length(axis);
    // A near-zero axis falls back to y, so angleAxis never sees a zero-length axis.
    axis = axisLength > 1e-6f ? axis / axisLength : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::quat turned = glm::angleAxis(angle, axis) * item.orientation;
    const glm::vec3 at(item.spot.x, item.spot.y + settings->dropHeight, item.spot.z);
    // Starts dropHeight above its spot, already moving down at 2 m/s, and turned at random on top
    // of its yaw.
    item.body = world.AddBox(item.halfExtents, at, turned, glm::vec3(0.0f, -2.0f, 0.0f), spin, 1.0f);
    Push(kVaultItemDropped, item.rarity, 1.0f);
}

void VaultScene::SyncWithAccount(const std::vector<VaultEntry>& list) {
    if (!initialised) return;
    bool made = false;
    for (const VaultEntry& entry : list) {
        if (VaultItem* known = FindByName(entry.name)) {
            // Known items take the new model and rarity, but FitItem is not run again, so their
            // size stays as it was.
            known->model = entry.model;
            known->rarity = entry.rarity;
            continue;
        }
        VaultItem item;
        item.name = entry.name;
        item.model = entry.model;
        item.rarity = entry.rarity;
        FitItem(item);
        // Seeded from the name, so the spot and yaw repeat for that name given the same other
        // items.
        const uint32_t seed = HashItemName(entry.name) | 1u;
        item.spot = SpawnSpot(seed);
        uint32_t stream = seed;
        const float yaw = 2.0f * kPi * NextRand01(stream);
        item.orientation = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)) * item.orientation;
        // While the floor may be gone the item waits for its body, so it cannot fall into the lava.
        if (pitState == kPitClosed) MakeRestingBody(item);
        items.push_back(std::move(item));
        made = true;
    }
    for (VaultItem& item : items) {
        if (Inert(item)) continue;
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&item](const VaultEntry& entry) { return entry.name == item.name; });
        if (listed) continue;
        // The body stays in the world while the item darkens; Update erases the item after
        // kMovedOutSeconds.
        item.movedOut = 1;
        item.movedOutTimer = 0.0f;
        Deselect(item.name);
    }
    // Settle reports no impacts. If it ran while an item was arriving, that item could land
    // without a first-touch impact, and so without its landing burst and sound.
    if (made && !IsBusy()) world.Settle(kSettleSeconds);
}

// The new item has no body yet; Update drops it once its rarity's delay has passed. Its spot comes
// from the scene's random state, not from the name, so it differs from one arrival to the next.
void VaultScene::AddItem(const VaultEntry& entry) {
    if (!initialised || FindByName(entry.name) != nullptr) return;
    VaultItem item;
    item.name = entry.name;
    item.model = entry.model;
    item.rarity = entry.rarity;
    FitItem(item);
    item.arriving = 1;
    item.spot = SpawnSpot(NextRandom());
    items.push_back(std::move(item));
    Push(kVaultItemAdded, entry.rarity, 1.0f);
    // A rarity-3 arrival also queues a fanfare at volume 0.7.
    if (ClampRarity(entry.rarity) == 3) Push(kVaultOmegaFanfare, 3, 0.7f);
}

int VaultScene::CountItems() const {
    if (!initialised) return 0;
    return int(std::count_if(items.begin(), items.end(), [this](const VaultItem& item) { return !Inert(item); }));
}

const VaultItem* VaultScene::FindItem(const std::string& name) const {
    if (!initialised) return nullptr;
    for (const VaultItem& item : items) {
        if (item.name == name && !Inert(item)) return &item;
    }
    return nullptr;
}

bool VaultScene::IsBusy() const {
    if (!initialised) return false;
    if (pitState != kPitClosed) return true;
    // Busy while the pit is not closed or while any item is still arriving or dissolving.
    return std::any_of(items.begin(), items.end(), [](const VaultItem& item) { return item.arriving || item.gone; });
}

void VaultScene::SetHovered(const std::string& name) {
    if (initialised) hovered = name;
}

void VaultScene::SetItemModels(const std::vector<VaultItemModel>& list) {
    if (initialised) itemModels = list;
}

void VaultScene::SelectOnly(const std::string& name) {
    if (!initialised) return;
    selection.clear();
    if (!name.empty()) selection.push_back(name);
}

void VaultScene::ToggleSelected(const std::string& name) {
    if (!initialised) return;
    // An empty name clears the whole selection.
    if (name.empty()) {
        selection.clear();
    } else if (Listed(selection, name)) {
        Deselect(name);
    } else {
        selection.push_back(name);
    }
}

bool VaultScene::IsSelected(const VaultItem& item) const { return initialised && Listed(selection, item.name); }

bool VaultScene::BeginDrag(const std::string& name) {
    // Refuses while the pit is not closed, for inert or unknown items, and for an item still
    // waiting for its body.
    if (!initialised || pitState != kPitClosed) return false;
    const VaultItem* item = FindItem(name);
    if (item == nullptr || item->body < 0) return false;
    dragged = name;
    // The drop point is marked invalid, so Update leaves the body alone until UpdateDrag sets a
    // new one.
    dropValid = 0;
    Deselect(name);
    return true;
}

void VaultScene::EndDrag() {
    dragged.clear();
    dropValid = 0;
}

void VaultScene::ApplyNamedItems(const std::vector<std::string>& names) {
    if (!initialised) return;
    bool thrownAny = false;
    // The index only advances when nothing was erased, because erase shifts later items down.
    for (size_t i = 0; i < items.size();) {
        VaultItem& item = items[i];
        if (!Listed(names, item.name) || item.thrown || item.gone) {
            ++i;
            continue;
        }
        if (item.name == dragged) EndDrag();
        // An item with no body has nothing to fall, so it is removed at once.
        if (item.body < 0) {
            items.erase(items.begin() + std::ptrdiff_t(i));
            continue;
        }
        item.thrown = 1;
        item.arriving = 0;
        thrownAny = true;
        ++i;
    }
    // The whole selection is cleared, not only the named items.
    selection.clear();
    // A pit that is closing turns back to opening from its current progress, since pitProgress is
    // not reset.
    if (thrownAny && (pitState == kPitClosed || pitState == kPitClosing)) {
        pitState = kPitOpening;
        pitTimer = 0.0f;
        Push(kVaultPitOpens, 0, 1.0f);
    }
}

void VaultScene::EraseNamedItems(const std::vector<std::string>& names) {
    if (!initialised) return;
    for (size_t i = 0; i < items.size();) {
        VaultItem& item = items[i];
        if (!Listed(names, item.name) || item.thrown || item.gone) {
            ++i;
            continue;
        }
        Deselect(item.name);
        if (item.name == dragged) EndDrag();
        if (item.body < 0) {
            items.erase(items.begin() + std::ptrdiff_t(i));
            continue;
        }
        item.gone = 1;
        item.dissolveTimer = 0.0f;
        item.arriving = 0;
        ++i;
    }
}

std::vector<VaultEvent> VaultScene::TakeEvents() {
    std::vector<VaultEvent> taken;
    // The swap hands over the queued events and leaves the queue empty.
    taken.swap(events);
    return taken;
}

void VaultScene::EraseItem(size_t index) {
    VaultItem& item = items[index];
    // RemoveBody keeps every index in place, so the body fields of the remaining items stay valid.
    if (item.body >= 0) world.RemoveBody(item.body);
    if (item.name == dragged) EndDrag();
    Deselect(item.name);
    items.erase(items.begin() + std::ptrdiff_t(index));
}

void VaultScene::UpdatePit(float dt) {
    if (pitState == kPitOpening) {
        // The 0.05 floors keep a zero time from dividing by zero.
        pitProgress += dt / std::max(settings->pitOpenTime, 0.05f);
        // The floor goes once the doors are over a third open. Example: a pitOpenTime of 2 s
        // removes it after 0.7 s.
        if (pitProgress > 0.35f) world.SetFloor(false);
        if (pitProgress >= 1.0f) {
            pitProgress = 1.0f;
            pitState = kPitOpen;
            pitTimer = 0.0f;
        }
    } else if (pitState == kPitOpen) {
        const bool anyThrown = std::any_of(items.begin(), items.end(), [](const VaultItem& item) { return item.thrown; });
        // The wait restarts while any thrown item remains. Thrown items leave only by burning, so
        // the pit stays open until the last one reaches the lava, then for pitEmptyWait more.
        pitTimer = anyThrown ? 0.0f : pitTimer + dt;
        if (pitTimer >= settings->pitEmptyWait) {
            pitState = kPitClosing;
            Push(kVaultPitCloses, 0, 1.0f);
        }
    } else if (pitState == kPitClosing) {
        pitProgress -= dt / std::max(settings->pitCloseTime, 0.05f);
        if (pitProgress <= 0.0f) {
            pitProgress = 0.0f;
            pitState = kPitClosed;
            // The floor returns only when the doors are fully shut.
            world.SetFloor(true);
        }
    }
}

void VaultScene::Update(float dt, float now) {
    if (!initialised) return;
    // A negative, NaN or infinite dt becomes 0.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    clock = now;
    const VaultSettings& s = *settings;

    // 1-2. The effects age; arriving items drop, glow and fade.
    effects.Update(dt);
    for (VaultItem& item : items) {
        if (!item.arriving) continue;
        item.age += dt;
        const float delay = s.dropDelay[size_t(ClampRarity(item.rarity))];
        // While the pit is open the drop waits, even after the delay has passed.
        if (item.body < 0 && item.age >= delay && pitState == kPitClosed) DropArrivingBody(item);
        // An item that has not landed by 5 s after its delay starts fading anyway.
        if (item.fadeStart < 0.0f && item.age >= delay + kArrivalTimeout) item.fadeStart = item.age;
        const float g = Glow(item);
        if (item.fadeStart < 0.0f || g > 0.0f) SpawnArrivalEffects(item, dt, g, now);
        if (ClampRarity(item.rarity) == 3 && g > 0.05f &&
            (item.lastBoltTime < 0.0f || item.age - item.lastBoltTime >= s.boltInterval)) {
            item.lastBoltTime = item.age;
            SpawnBoltVolley(item);
        }
        // Arriving ends once the fade reaches 0, and the item stops counting as busy.
        if (item.fadeStart >= 0.0f && g <= 0.0f) item.arriving = 0;
    }

    // 3. The dragged item chases the drop point.
    if (!dragged.empty()) {
        const VaultItem* held = nullptr;
        for (const VaultItem& item : items) {
            if (item.name == dragged && item.body >= 0 && !item.movedOut) held = &item;
        }
        if (held == nullptr) {
            EndDrag();
        } else if (dropValid) {
            const glm::vec3 position = world.bodies[size_t(held->body)].position;
            // Velocity grows with the distance to the drop point. Example: 0.5 m at a dragGain of
            // 10 gives 5 m/s; a dragSpeedLimit of 3 scales that back to 3.
            glm::vec3 velocity = (dropPoint - position) * s.dragGain;
            const float speed = glm::length(velocity);
            if (speed > s.dragSpeedLimit) velocity *= s.dragSpeedLimit / speed;
            // At 60 frames a second, about 0.067 of the spin is removed each frame.
            world.SetVelocity(held->body, velocity, std::min(1.0f, 4.0f * dt));
        }
    }

    // 4-5. Physics, then its impacts: a first landing bursts, every impact sounds.
    std::vector<PhysicsImpact> impacts;
    world.Step(dt, &impacts);
    for (const PhysicsImpact& impact : impacts) {
        VaultItem* hit = nullptr;
        // This is a linear search by body index, and the last match wins.
        for (VaultItem& item : items) {
            if (item.body == impact.body) hit = &item;
        }
        if (hit == nullptr) continue;
        const int rarity = ClampRarity(hit->rarity);
        // Only an arriving item's first touch counts as a landing. It starts the fade and the
        // shine and throws 18 sparks outward at 1.5–4 m/s with 0.6–1.6 m/s upward.
        if (impact.firstTouch && hit->arriving && hit->fadeStart < 0.0f) {
            hit->fadeStart = hit->age;
            hit->landingShine = s.landingShine[size_t(rarity)];
            uint32_t stream = NextStreamSeed();
            const glm::vec3& colour = RarityColourOf(s, rarity);
            for (int spark = 0; spark < 18; ++spark) {
                const float a = 2.0f * kPi * NextRand01(stream);
                const float h = 1.5f + 2.5f * NextRand01(stream);
                const float up = 0.6f + NextRand01(stream);
                effects.Spawn(impact.point + glm::vec3(0.0f, 0.05f, 0.0f), glm::vec3(std::cos(a) * h, up, std::sin(a) * h),
                              colour, 1.6f, 0.09f, 0.1f, 3.0f, 0.6f);
            }
            Push(kVaultItemLanded, rarity, 1.0f, hit->name);
            if (rarity == 3) Push(kVaultOmegaFanfare, 3, 1.0f);
        }
        // Every impact sounds, with volume speed / 9 clamped to 0.1..1. Example: 4.5 m/s gives
        // 0.5, and 0.8 m/s gives 0.1.
        Push(kVaultImpact, rarity, std::clamp(impact.speed / 9.0f, 0.1f, 1.0f));
    }

    // 6. The pit.
    UpdatePit(dt);

    // 8 before 7: whatever reached the lava burns; gone items above it dissolve.
    const float lavaY = -s.pitDepth;
    for (size_t i = 0; i < items.size();) {
        const VaultItem& item = items[i];
        if (item.body < 0 || size_t(item.body) >= world.bodies.size() ||
            !(world.bodies[size_t(item.body)].position.y < 0.25f + lavaY)) {
            ++i;
            continue;
        }
        const glm::vec3 position = world.bodies[size_t(item.body)].position;
        SpawnBurst(glm::vec3(position.x, lavaY + 0.05f, position.z), 1.3f);
        Push(kVaultItemDestroyed, item.rarity, 1.0f);
        // EraseItem shifts later items down, so i is left as it is.
        EraseItem(i);
    }
    const float dissolveTime = std::max(s.dissolveTime, 0.05f);
    for (size_t i = 0; i < items.size();) {
        VaultItem& item = items[i];
        if (!item.gone || item.body < 0) {
            ++i;
            continue;
        }
        item.dissolveTimer += dt;
        const PhysicsBody& body = world.bodies[size_t(item.body)];
        const float p = std::min(1.0f, item.dissolveTimer / dissolveTime);
        uint32_t stream = NextStreamSeed();
        const float r0 = NextRand01(stream);
        // The random start r0 makes the expected spark count dt × 60 × p per frame. Example: at dt
        // 1/60 and p 0.5, one spark appears when r0 < 0.5.
        for (int k = 0; r0 + float(k) < dt * 60.0f * p; ++k) {
            const float x = (NextRand01(stream) - 0.5f) * 2.0f * body.halfExtents.x;
            const float z = (NextRand01(stream) - 0.5f) * 2.0f * body.halfExtents.z;
            const glm::vec3 colour = NextRand01(stream) < 0.5f ? glm::vec3(1.0f, 0.85f, 0.3f) : glm::vec3(1.0f, 0.55f, 0.1f);
            const float rise = 1.2f + 1.5f * NextRand01(stream);
            // Sparks rise from Smoothstep(p) × dissolveRise above the body centre, climbing as the
            // dissolve goes on.
            effects.Spawn(body.position + glm::vec3(x, Smoothstep(p) * s.dissolveRise, z), glm::vec3(0.0f, rise, 0.0f),
                          colour, 1.8f, 0.08f, 0.15f, 1.0f, 0.5f);
        }
        if (item.dissolveTimer >= dissolveTime) {
            SpawnBurst(body.position + glm::vec3(0.0f, s.dissolveRise, 0.0f), 1.0f);
            Push(kVaultItemDestroyed, item.rarity, 0.8f);
            EraseItem(i);
            continue;
        }
        ++i;
    }

    // 9. The open pit breathes sparks.
    if (pitProgress > 0.0f) {
        uint32_t stream = NextStreamSeed();
        const float r0 = NextRand01(stream);
        // Sparks come at 40 × pitProgress per second, drawn with the same random-start sampling as
        // the dissolve sparks.
        for (int k = 0; r0 + float(k) < dt * 40.0f * pitProgress; ++k) {
            const float x = (NextRand01(stream) - 0.5f) * s.roomWidth;
            const float z = (NextRand01(stream) - 0.5f) * s.roomDepth;
            const float lifetime = 1.2f * (1.0f + NextRand01(stream));
            const glm::vec3 colour = NextRand01(stream) < 0.3f ? glm::vec3(1.0f, 0.85f, 0.35f) : glm::vec3(1.0f, 0.4f, 0.06f);
            glm::vec3 velocity;
            velocity.x = (NextRand01(stream) - 0.5f) * 0.6f;
            velocity.y = 1.8f + 3.2f * NextRand01(stream);
            velocity.z = (NextRand01(stream) - 0.5f) * 0.6f;
            effects.Spawn(glm::vec3(x, lavaY + 0.05f, z), velocity, colour, 2.0f, 0.05f, 0.0f, 0.25f, lifetime);
        }
        uint32_t clusters = NextStreamSeed();
        const float c0 = NextRand01(clusters);
        // Clusters of six specks come at 8 × pitProgress per second, each cluster at one random
        // point of the lava.
        for (int k = 0; c0 + float(k) < dt * 8.0f * pitProgress; ++k) {
            const float x = (NextRand01(clusters) - 0.5f) * s.roomWidth * 0.9f;
            const float z = (NextRand01(clusters) - 0.5f) * s.roomDepth * 0.9f;
            for (int speck = 0; speck < 6; ++speck) {
                glm::vec3 velocity;
                velocity.x = (NextRand01(clusters) - 0.5f) * 1.2f;
                velocity.y = 0.8f + 1.4f * NextRand01(clusters);
                velocity.z = (NextRand01(clusters) - 0.5f) * 1.2f;
                effects.Spawn(glm::vec3(x, lavaY + 0.03f, z), velocity, glm::vec3(1.0f, 0.6f, 0.12f), 2.2f, 0.07f, 0.05f,
                              1.5f, 0.4f);
            }
        }
    }

    // 10. Highlights, shines and the moved-out clocks.
    const float approach = std::min(1.0f, 8.0f * dt);
    for (VaultItem& item : items) {
        const float target = IsSelected(item) && !Inert(item) ? 1.0f : 0.0f;
        item.highlight += (target - item.highlight) * approach;
        item.landingShine = std::max(0.0f, item.landingShine - dt);
        if (item.movedOut) item.movedOutTimer += dt;
    }

    // 11. Items moved to the inventory go after their second of darkening.
    for (size_t i = 0; i < items.size();) {
        if (items[i].movedOut && items[i].movedOutTimer >= kMovedOutSeconds) {
            EraseItem(i);
            continue;
        }
        ++i;
    }

    // Items that waited for the floor get their bodies once the pit has closed.
    if (pitState == kPitClosed) {
        for (VaultItem& item : items) {
            // Arriving items are left out here because step 1 drops them instead.
            if (item.body < 0 && !item.arriving && !Inert(item)) MakeRestingBody(item);
        }
    }
}

}  // namespace vault
