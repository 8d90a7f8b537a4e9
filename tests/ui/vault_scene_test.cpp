// The vault scene without a window: arrivals drop by their rarity's delay, glow and land with
// their events; the account's list is mirrored with resting items and fading ones; picking,
// selection and dragging; the pit, the lava and dissolving; nothing gets a body while the floor
// may be gone.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "ui/vault_scene.h"

namespace vault_scene_test {

using vault::VaultEvent;
using vault::VaultScene;

// A fixed 60 Hz step, so Run turns seconds into whole frames: Run(0.5f) is 30 updates, Run(kDt *
// 2) is 2.
constexpr float kDt = 1.0f / 60.0f;

// Keeps the kinds in the order they were raised, so comparing with a vector checks both their
// number and their order.
std::vector<uint32_t> Kinds(const std::vector<VaultEvent>& events) {
    std::vector<uint32_t> kinds;
    for (const VaultEvent& event : events) kinds.push_back(event.kind);
    return kinds;
}

// Counts one kind wherever it falls in the list, for checks where other events may come between.
size_t CountKind(const std::vector<VaultEvent>& events, uint32_t kind) {
    return size_t(std::count_if(events.begin(), events.end(), [kind](const VaultEvent& e) { return e.kind == kind; }));
}

// Each test starts from a scene set up without graphics, and `now` is shared by every Run so that
// several runs continue one timeline instead of restarting the clock.
class VaultSceneTest : public testing::Test {
protected:
    void SetUp() override { scene.InitWithoutGraphics(&settings); }

    // Runs frames for `seconds`, collecting the events.
    std::vector<VaultEvent> Run(float seconds) {
        std::vector<VaultEvent> all;
        // Rounding rather than truncating keeps float error from losing a frame: 0.9 / kDt gives
        // 54 frames even if the quotient lands just under 54.
        for (int frame = 0; frame < int(std::lround(seconds / kDt)); ++frame) {
            // The clock is advanced before Update, so the time passed in always equals the total
            // time simulated so far.
            now += kDt;
            scene.Update(kDt, now);
            // Events are drained every frame so none are counted twice and the result is in the
            // order they were raised.
            for (VaultEvent& event : scene.TakeEvents()) all.push_back(std::move(event));
        }
        return all;
    }

    // Needs the item to exist and already have a body; at() then indexes the world's bodies with a
    // bounds check.
    const vault::PhysicsBody& BodyOf(const std::string& name) {
        const vault::VaultItem* item = scene.FindItem(name);
        EXPECT_NE(item, nullptr);
        EXPECT_GE(item->body, 0);
        return scene.world.bodies.at(size_t(item->body));
    }

    // The pixel the point shows at in `view`.
    glm::vec2 PixelOf(const glm::vec3& point, const vault::VaultViewport& view) {
        // Mirrors the scene's own projection: clip space divided by w gives NDC, then NDC is
        // mapped to pixels with y flipped, since NDC y points up and pixel y points down. For
        // example, NDC (0, 0) in the viewport {24, 30, 640, 480} lands at (344, 270).
        const vault::VaultCamera camera = vault::VaultCameraFor(settings, view, true);
        const glm::vec4 clip = camera.viewProj * glm::vec4(point, 1.0f);
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        return glm::vec2(view.x + (ndc.x + 1.0f) * 0.5f * view.width, view.y + (1.0f - ndc.y) * 0.5f * view.height);
    }

    vault::VaultSettings settings;
    VaultScene scene;
    float now = 0.0f;
};

// Smoothstep is symmetric about 0.5, so 0.5 maps to itself, and inputs outside 0 to 1 are clamped
// to the ends.
TEST(VaultSceneHelpers, NameHashIsFnv1aAndSmoothstepClamps) {
    EXPECT_EQ(vault::HashItemName(""), 0x811c9dc5u);
    EXPECT_EQ(vault::HashItemName("a"), 0xe40c292cu);
    EXPECT_EQ(vault::HashItemName("foobar"), 0xbf9cf968u);
    EXPECT_EQ(vault::Smoothstep(-1.0f), 0.0f);
    EXPECT_EQ(vault::Smoothstep(0.5f), 0.5f);
    EXPECT_EQ(vault::Smoothstep(2.0f), 1.0f);
}

// An uninitialised scene accepts every call but ignores each one: no items, events, picks or
// drags.
TEST(VaultSceneHelpers, BeforeInitEveryOperationDoesNothing) {
    VaultScene scene;
    scene.AddItem({"a", -1, 3});
    scene.SyncWithAccount({{"b", -1, 0}});
    scene.Update(0.5f, 0.5f);
    EXPECT_EQ(scene.CountItems(), 0);
    EXPECT_TRUE(scene.items.empty());
    EXPECT_TRUE(scene.TakeEvents().empty());
    EXPECT_EQ(scene.PickItem(glm::vec2(10.0f), vault::VaultViewport{0, 0, 100, 100}), "");
    EXPECT_FALSE(scene.BeginDrag("a"));
    EXPECT_FALSE(scene.IsBusy());
}

// A second Init discards the items, bodies, queued events and pit state, and the Run afterwards
// updates the emptied scene.
TEST_F(VaultSceneTest, InitialisingAgainEmptiesTheRoom) {
    scene.SyncWithAccount({{"a", -1, 0}});
    scene.ApplyNamedItems({"a"});
    scene.InitWithoutGraphics(&settings);
    EXPECT_TRUE(scene.items.empty());
    EXPECT_TRUE(scene.world.bodies.empty());
    EXPECT_TRUE(scene.TakeEvents().empty());
    EXPECT_EQ(scene.pitState, vault::kPitClosed);
    Run(0.5f);
}

// The second "omega" is ignored because the name is already present, so it raises no event and
// keeps rarity 3. Each new item raises one kind-0 event, and only the rarity-3 one adds a kind-4
// event at volume 0.7.
TEST_F(VaultSceneTest, AnAddedItemRaisesItsEventsOnceAndOmegaAddsTheFanfare) {
    scene.AddItem({"common", -1, 0});
    scene.AddItem({"omega", -1, 3});
    scene.AddItem({"omega", -1, 1});  // already present
    const std::vector<VaultEvent> events = scene.TakeEvents();
    ASSERT_EQ(Kinds(events), (std::vector<uint32_t>{0, 0, 4}));
    EXPECT_EQ(events[0].rarity, 0u);
    EXPECT_EQ(events[1].rarity, 3u);
    EXPECT_EQ(events[2].rarity, 3u);
    EXPECT_FLOAT_EQ(events[2].volume, 0.7f);
    EXPECT_TRUE(scene.TakeEvents().empty());
    EXPECT_EQ(scene.CountItems(), 2);
    EXPECT_EQ(scene.FindItem("omega")->rarity, 3);
    EXPECT_TRUE(scene.IsBusy());
}

// The out-of-range rarities -2 and 9 check that the delay comes from the clamped rarity. The body
// must appear no earlier than that delay and within about one frame after it, at dropHeight
// straight above the item's spot.
TEST_F(VaultSceneTest, ArrivingBodiesAppearAtTheirRaritysDelayHighAboveTheirSpot) {
    const int rarities[] = {0, 1, 2, 3, -2, 9};
    for (const int rarity : rarities) {
        VaultScene fresh;
        fresh.InitWithoutGraphics(&settings);
        fresh.AddItem({"x", -1, rarity});
        fresh.TakeEvents();
        const float delay = settings.dropDelay[size_t(vault::ClampRarity(rarity))];
        float age = 0.0f;
        // The ten-second bound ends the loop if a body never appears.
        while (fresh.items[0].body < 0 && age < 10.0f) {
            age += kDt;
            fresh.Update(kDt, age);
        }
        EXPECT_GE(fresh.items[0].age, delay) << rarity;
        EXPECT_LT(fresh.items[0].age, delay + kDt * 1.5f) << rarity;
        const std::vector<VaultEvent> events = fresh.TakeEvents();
        ASSERT_EQ(Kinds(events), (std::vector<uint32_t>{1})) << rarity;
        EXPECT_EQ(events[0].rarity, uint32_t(vault::ClampRarity(rarity)));
        const vault::PhysicsBody& body = fresh.world.bodies[size_t(fresh.items[0].body)];
        EXPECT_NEAR(body.position.y, settings.dropHeight, 0.1f);
        EXPECT_NEAR(body.position.x, fresh.items[0].spot.x, 1e-4f);
    }
}

// The cases trace the glow's shape: it rises over 0.35 s, halfway at 0.175 s, and holds at 1 while
// fadeStart is negative. Once a fade starts, it holds for 1.3 s more and then falls over 0.9 s, so
// 0.45 s into the fall gives 0.5. A non-arriving item never glows.
TEST_F(VaultSceneTest, TheGlowRisesHoldsAndFades) {
    vault::VaultItem item;
    item.arriving = 1;
    struct Case {
        float age, fadeStart, glow;
    };
    const Case cases[] = {
        {0.0f, -1.0f, 0.0f},
        {0.175f, -1.0f, 0.5f},
        {0.35f, -1.0f, 1.0f},
        {20.0f, -1.0f, 1.0f},
        {3.0f + 1.3f, 3.0f, 1.0f},          // still held
        {3.0f + 1.3f + 0.45f, 3.0f, 0.5f},  // half way through the fade
        {3.0f + 1.3f + 0.9f, 3.0f, 0.0f},
    };
    for (const Case& c : cases) {
        item.age = c.age;
        item.fadeStart = c.fadeStart;
        EXPECT_NEAR(scene.Glow(item), c.glow, 1e-4f) << c.age;
    }
    item.arriving = 0;
    EXPECT_EQ(scene.Glow(item), 0.0f);
}

// After six seconds exactly one kind-3 event names the item, immediately followed by a kind-4
// event at full volume. Every kind-2 event keeps its volume within 0.1 to 1. The fade starts
// within two seconds after the rarity-3 delay, and the body rests about 0.2 above the floor.
TEST_F(VaultSceneTest, AnArrivalShinesFallsLandsOnceAndStopsArriving) {
    scene.AddItem({"star", -1, 3});
    scene.Update(kDt, kDt);
    // Three beams and the rays each frame while it glows.
    EXPECT_GE(scene.effects.beams.size(), size_t(3 + settings.beamRayCount));
    std::vector<VaultEvent> events = Run(6.0f);
    ASSERT_EQ(CountKind(events, 3), 1u);
    const auto landed = std::find_if(events.begin(), events.end(), [](const VaultEvent& e) { return e.kind == 3; });
    EXPECT_EQ(landed->name, "star");
    ASSERT_NE(landed + 1, events.end());
    EXPECT_EQ((landed + 1)->kind, 4u);
    EXPECT_FLOAT_EQ((landed + 1)->volume, 1.0f);
    EXPECT_GE(CountKind(events, 2), 1u);
    for (const VaultEvent& e : events) {
        if (e.kind == 2) {
            EXPECT_GE(e.volume, 0.1f);
            EXPECT_LE(e.volume, 1.0f);
        }
    }
    // The landing happens soon after the drop (7 m), and the fade follows the hold.
    const vault::VaultItem& item = scene.items[0];
    EXPECT_GT(item.fadeStart, settings.dropDelay[3]);
    EXPECT_LT(item.fadeStart, settings.dropDelay[3] + 2.0f);
    EXPECT_FALSE(item.arriving);
    EXPECT_FALSE(scene.IsBusy());
    EXPECT_NEAR(BodyOf("star").position.y, 0.2f, 0.05f);
    // Bolts were thrown for the omega item.
    EXPECT_GT(item.lastBoltTime, 0.0f);
}

// pitTimer is reset every frame so the open pit never moves on toward closing. The item therefore
// never gets a body, and its fade starts five seconds after its rarity's delay without a landing.
TEST_F(VaultSceneTest, AnUnlandedArrivalFadesFiveSecondsAfterItsDelay) {
    // The pit held open: no body is made meanwhile, so nothing lands.
    scene.AddItem({"late", -1, 0});
    scene.pitState = vault::kPitOpen;
    scene.pitProgress = 1.0f;
    while (scene.items[0].fadeStart < 0.0f && now < 10.0f) {
        now += kDt;
        scene.pitTimer = 0.0f;
        scene.Update(kDt, now);
    }
    EXPECT_NEAR(scene.items[0].fadeStart, settings.dropDelay[0] + 5.0f, kDt * 1.5f);
    EXPECT_LT(scene.items[0].body, 0);
}

// Synced items raise no events and start asleep at rest height. Spot and yaw depend only on the
// name: another scene given "alpha" with a different rarity places it identically.
TEST_F(VaultSceneTest, SyncedItemsLieAtRestAtTheSpotAndYawTheirNameGives) {
    scene.SyncWithAccount({{"alpha", -1, 1}, {"beta", -1, 0}});
    EXPECT_TRUE(scene.TakeEvents().empty());
    ASSERT_EQ(scene.items.size(), 2u);
    EXPECT_TRUE(scene.world.AllAsleep());
    EXPECT_NEAR(BodyOf("alpha").position.y, 0.2f, 0.02f);
    EXPECT_FALSE(scene.IsBusy());

    VaultScene other;
    other.InitWithoutGraphics(&settings);
    other.SyncWithAccount({{"alpha", -1, 2}});
    EXPECT_EQ(other.items[0].spot, scene.items[0].spot);
    EXPECT_EQ(other.items[0].orientation, scene.items[0].orientation);
    // The second name keeps away from the first.
    EXPECT_GT(glm::length(scene.items[1].spot - scene.items[0].spot), 1.0f);

    // A known name takes the entry's rarity; an unlisted one is moved out and deselected.
    scene.SelectOnly("beta");
    // Leaving "beta" off the list keeps it in items, marked movedOut, but it is no longer counted,
    // found or selected. It is removed between 0.9 s and 1.1 s later, and its body is deactivated.
    scene.SyncWithAccount({{"alpha", -1, 3}});
    EXPECT_EQ(scene.items[0].rarity, 3);
    EXPECT_TRUE(scene.items[1].movedOut);
    EXPECT_FALSE(scene.IsSelected(scene.items[1]));
    EXPECT_EQ(scene.CountItems(), 1);
    EXPECT_EQ(scene.FindItem("beta"), nullptr);
    const int betaBody = scene.items[1].body;
    Run(0.9f);
    ASSERT_EQ(scene.items.size(), 2u);  // still darkening
    Run(0.2f);
    ASSERT_EQ(scene.items.size(), 1u);
    EXPECT_FALSE(scene.world.bodies[size_t(betaBody)].active);
}

// An item moved to the inventory is drawn whole, darker by the time since it left, black when it goes.
TEST(VaultSceneShade, AMovedOutItemDarkensByItsTimer) {
    // The expected shades fit 1 minus the timer, clamped: 0.25 gives 0.75, anything at or past 1
    // gives 0, a negative timer gives 1, and NaN gives 0.
    const struct {
        float timer, shade;
    } cases[] = {{0.0f, 1.0f}, {0.25f, 0.75f}, {0.5f, 0.5f}, {0.9f, 0.1f}, {1.0f, 0.0f}, {3.0f, 0.0f}, {-1.0f, 1.0f}};
    for (const auto& c : cases) EXPECT_NEAR(vault::MovedOutShade(c.timer), c.shade, 1e-6f) << c.timer;
    EXPECT_EQ(vault::MovedOutShade(std::nanf("")), 0.0f);
}

// The model is 2 × 0.5 × 1, so its largest side, 2, sets the scale. The expected half extents fit
// the scaled half-sizes (x: 1 × 0.3, y: 0.25 × 0.3), and −1.95 is −(1.7 + 0.25): the placement's
// lift plus the bounds' middle height.
TEST_F(VaultSceneTest, AnItemModelIsFittedToTheItemSize) {
    render::StaticModel model;
    model.boundsMin = glm::vec3(-1.0f, 0.0f, -0.5f);
    model.boundsMax = glm::vec3(1.0f, 0.5f, 0.5f);
    model.submeshes.resize(1);
    vault::VaultItemModel placed;
    placed.model = &model;
    placed.placement = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.7f, 0.0f));
    scene.SetItemModels({placed, vault::VaultItemModel{}});
    scene.AddItem({"fitted", 0, 0});
    scene.AddItem({"empty", 1, 0});
    scene.AddItem({"outside", 7, 0});
    const vault::VaultItem& fitted = scene.items[0];
    EXPECT_FLOAT_EQ(fitted.scale, vault::kVaultItemSize / 2.0f);
    EXPECT_NEAR(fitted.halfExtents.x, 0.3f, 1e-5f);
    EXPECT_NEAR(fitted.halfExtents.y, 0.075f, 1e-5f);
    EXPECT_NEAR(fitted.modelOffset.y, -1.95f, 1e-5f);
    // Model index 1 has a null model and index 7 is past the end of the list; both fall back to
    // scale 1 and half extents of 0.2.
    for (size_t i : {size_t(1), size_t(2)}) {
        EXPECT_EQ(scene.items[i].scale, 1.0f);
        EXPECT_EQ(scene.items[i].halfExtents, glm::vec3(0.2f));
    }
}

// A pick must be inside the viewport it is given. The viewport at x 700 does not contain alpha's
// pixel, which lies between x 24 and 664. An erased item can no longer be picked.
TEST_F(VaultSceneTest, PickingFindsTheItemUnderTheMouseInsideTheViewport) {
    scene.SyncWithAccount({{"alpha", -1, 0}, {"beta", -1, 0}});
    const vault::VaultViewport view{24, 30, 640, 480};
    const glm::vec2 alpha = PixelOf(BodyOf("alpha").position, view);
    EXPECT_EQ(scene.PickItem(alpha, view), "alpha");
    EXPECT_EQ(scene.PickItem(PixelOf(BodyOf("beta").position, view), view), "beta");
    EXPECT_EQ(scene.PickItem(glm::vec2(view.x + 2.0f, view.y + 2.0f), view), "");
    // The same pixel seen through a viewport that does not hold it.
    EXPECT_EQ(scene.PickItem(alpha, vault::VaultViewport{700, 30, 100, 100}), "");
    scene.EraseNamedItems({"alpha"});
    EXPECT_EQ(scene.PickItem(alpha, view), "");
}

// The selection keeps names in the order they were added, and toggling a selected name removes it.
// Over 0.5 s the selected item's highlight eases close to 1 while the unselected one stays at 0.
// An empty name clears the selection both ways.
TEST_F(VaultSceneTest, TheSelectionIsAListOfNames) {
    scene.SyncWithAccount({{"a", -1, 0}, {"b", -1, 0}});
    scene.SelectOnly("a");
    EXPECT_EQ(scene.selection, (std::vector<std::string>{"a"}));
    scene.ToggleSelected("b");
    EXPECT_EQ(scene.selection, (std::vector<std::string>{"a", "b"}));
    scene.ToggleSelected("a");
    EXPECT_EQ(scene.selection, (std::vector<std::string>{"b"}));
    EXPECT_TRUE(scene.IsSelected(scene.items[1]));
    Run(0.5f);
    EXPECT_GT(scene.items[1].highlight, 0.95f);
    EXPECT_EQ(scene.items[0].highlight, 0.0f);
    scene.ToggleSelected("");
    EXPECT_TRUE(scene.selection.empty());
    scene.SelectOnly("a");
    scene.SelectOnly("");
    EXPECT_TRUE(scene.selection.empty());
}

// A drag needs an item with a body. Starting one clears the selection, and dropValid stays false
// until the first UpdateDrag.
TEST_F(VaultSceneTest, ADraggedItemFollowsTheMouseAndIsThrownOnRelease) {
    scene.AddItem({"new", -1, 0});
    EXPECT_FALSE(scene.BeginDrag("new"));  // no body yet
    EXPECT_FALSE(scene.BeginDrag("nobody"));
    scene.SyncWithAccount({{"held", -1, 0}});
    scene.SelectOnly("held");
    const vault::VaultViewport view{0, 0, 800, 600};
    scene.PickItem(glm::vec2(0.0f), view);  // the camera of this viewport
    ASSERT_TRUE(scene.BeginDrag("held"));
    EXPECT_TRUE(scene.selection.empty());
    EXPECT_FALSE(scene.dropValid);
    // Far beyond the back left corner: the drop point is held inside the walls.
    scene.UpdateDrag(glm::vec2(1.0f, 1.0f));
    ASSERT_TRUE(scene.dropValid);
    EXPECT_FLOAT_EQ(scene.dropPoint.x, -(settings.roomWidth * 0.5f - 0.4f));
    EXPECT_FLOAT_EQ(scene.dropPoint.z, -(settings.roomDepth * 0.5f - 0.4f));
    EXPECT_FLOAT_EQ(scene.dropPoint.y, settings.dragHeight);
    const glm::vec3 target(2.0f, settings.dragHeight, 1.0f);
    scene.UpdateDrag(PixelOf(target, view));
    EXPECT_NEAR(scene.dropPoint.x, 2.0f, 0.01f);
    EXPECT_NEAR(scene.dropPoint.z, 1.0f, 0.01f);
    Run(1.5f);
    EXPECT_LT(glm::length(BodyOf("held").position - target), 0.3f);
    // A fast release: the body keeps its velocity.
    scene.dropPoint = glm::vec3(-4.0f, settings.dragHeight, 1.0f);
    Run(kDt * 2);
    scene.EndDrag();
    EXPECT_TRUE(scene.dragged.empty());
    EXPECT_LT(BodyOf("held").velocity.x, -5.0f);
    // While the pit is open nothing can be dragged.
    scene.pitState = vault::kPitOpening;
    EXPECT_FALSE(scene.BeginDrag("held"));
}

// ApplyNamedItems throws "a" and starts the pit opening; "late" has no body yet, so it is removed
// at once. A second call while the pit is opening adds items to the throw but raises no second
// kind-5 event.
TEST_F(VaultSceneTest, ThePitOpensOnceSwallowsEverythingAndClosesWhenEmpty) {
    scene.SyncWithAccount({{"a", -1, 0}, {"b", -1, 2}});
    scene.AddItem({"late", -1, 1});  // still waiting for its drop
    scene.TakeEvents();
    scene.ApplyNamedItems({"a", "late"});
    EXPECT_EQ(scene.items.size(), 2u);  // the one without a body went at once
    EXPECT_TRUE(scene.items[0].thrown);
    EXPECT_EQ(scene.pitState, vault::kPitOpening);
    EXPECT_TRUE(scene.IsBusy());
    EXPECT_EQ(scene.CountItems(), 1);
    scene.ApplyNamedItems({"b"});  // while opening: no second event
    std::vector<VaultEvent> events = scene.TakeEvents();
    EXPECT_EQ(Kinds(events), (std::vector<uint32_t>{5}));

    // Arrivals and synced items wait for their bodies while the pit is not closed.
    scene.AddItem({"waiting", -1, 0});
    scene.SyncWithAccount({{"waiting", -1, 0}, {"synced", -1, 0}});
    EXPECT_LT(scene.items.back().body, 0);

    bool floorWent = false;
    float angleWhileOpen = 0.0f;
    std::vector<VaultEvent> all;
    // Up to 600 frames (ten seconds), stopping once the floor has gone and the pit has closed
    // again. Every frame checks that the held-back items got no body while pitState was nonzero.
    for (int frame = 0; frame < 600 && !(scene.pitState == vault::kPitClosed && floorWent); ++frame) {
        now += kDt;
        scene.Update(kDt, now);
        if (!scene.world.floor) floorWent = true;
        if (scene.pitState == vault::kPitOpen) angleWhileOpen = scene.DoorAngle();
        for (VaultEvent& e : scene.TakeEvents()) all.push_back(e);
        for (const vault::VaultItem& item : scene.items) {
            if (item.name == "waiting" || item.name == "synced") {
                EXPECT_TRUE(item.body < 0 || scene.pitState == 0);
            }
        }
    }
    EXPECT_TRUE(floorWent);
    EXPECT_FLOAT_EQ(angleWhileOpen, settings.doorSwing);
    EXPECT_EQ(scene.pitState, vault::kPitClosed);
    EXPECT_TRUE(scene.world.floor);
    EXPECT_EQ(scene.DoorAngle(), 0.0f);
    // Both burned (7 at full volume) and the pit closed once.
    EXPECT_EQ(CountKind(all, 7), 2u);
    for (const VaultEvent& e : all) {
        if (e.kind == 7) {
            EXPECT_FLOAT_EQ(e.volume, 1.0f);
        }
    }
    EXPECT_EQ(CountKind(all, 6), 1u);
    EXPECT_EQ(CountKind(all, 5), 0u);
    EXPECT_EQ(scene.FindItem("a"), nullptr);
    EXPECT_EQ(scene.FindItem("b"), nullptr);
    // The waiting ones now have bodies on the floor that came back.
    Run(4.0f);
    EXPECT_NEAR(BodyOf("synced").position.y, 0.2f, 0.05f);
    EXPECT_NEAR(BodyOf("waiting").position.y, 0.2f, 0.05f);
}

// One second in, the pit is fully open but its timer stays at 0 while the thrown item is still
// falling. Two seconds later the item has burned once, kind 6 has been raised, and the pit is
// closing.
TEST_F(VaultSceneTest, AThrownItemKeepsThePitOpenWhileItFalls) {
    scene.SyncWithAccount({{"a", -1, 0}});
    scene.ApplyNamedItems({"a"});
    scene.TakeEvents();
    std::vector<VaultEvent> all = Run(0.9f + 0.1f);
    EXPECT_EQ(scene.pitState, vault::kPitOpen);
    EXPECT_EQ(scene.pitTimer, 0.0f);  // the thrown item still falls
    all = Run(2.0f);
    EXPECT_EQ(CountKind(all, 7), 1u);
    EXPECT_EQ(CountKind(all, 6), 1u);
    EXPECT_EQ(scene.pitState, vault::kPitClosing);
}

// Erasing dissolves items where they lie and leaves the pit closed. "c" has no body, so it goes at
// once and two items remain. The selection and the drag are both cleared.
TEST_F(VaultSceneTest, ErasedItemsDissolveInPlace) {
    scene.SyncWithAccount({{"a", -1, 2}, {"b", -1, 0}});
    scene.AddItem({"c", -1, 0});  // no body yet: goes at once
    scene.SelectOnly("a");
    ASSERT_TRUE(scene.BeginDrag("b"));
    scene.TakeEvents();
    const int body = scene.items[0].body;
    scene.EraseNamedItems({"a", "b", "c"});
    EXPECT_TRUE(scene.selection.empty());
    EXPECT_TRUE(scene.dragged.empty());
    EXPECT_EQ(scene.items.size(), 2u);
    EXPECT_TRUE(scene.items[0].gone);
    EXPECT_TRUE(scene.IsBusy());
    EXPECT_EQ(scene.pitState, vault::kPitClosed);
    // At 0.5 s the items are still there and giving off sparks. By 0.9 s both are gone, each with
    // one kind-7 event; the rarity-2 item's event comes first at volume 0.8, and its body is
    // deactivated.
    std::vector<VaultEvent> events = Run(0.5f);
    EXPECT_EQ(scene.items.size(), 2u);
    EXPECT_FALSE(scene.effects.particles.empty());  // the rising sparks
    events = Run(0.4f);
    EXPECT_TRUE(scene.items.empty());
    ASSERT_EQ(Kinds(events), (std::vector<uint32_t>{7, 7}));
    EXPECT_EQ(events[0].rarity, 2u);
    EXPECT_FLOAT_EQ(events[0].volume, 0.8f);
    EXPECT_FALSE(scene.world.bodies[size_t(body)].active);
    EXPECT_FALSE(scene.IsBusy());
}

}  // namespace vault_scene_test
