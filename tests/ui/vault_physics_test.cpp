// The vault's rigid-body world: fixed sub-steps with the remainder carried, resting and sleeping,
// impact records, bounces, walls and the floor, the open pit, dragging, removal and the clamps of
// AddBox.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ui/vault_physics_world.h"

namespace vaultphysicstest {

using vault::PhysicsBody;
using vault::PhysicsImpact;
using vault::PhysicsSettings;
using vault::PhysicsWorld;

// glm's quaternion constructor takes w first, so this is the identity rotation.
const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);
// Every test box is 0.6 x 0.4 x 0.5. Resting heights and the corner checks are worked out from
// these half extents.
const glm::vec3 kHalf(0.3f, 0.2f, 0.25f);

// The vault's own room: 12 wide, 8 deep, 4.5 high.
PhysicsWorld VaultWorld(const PhysicsSettings& settings = PhysicsSettings{})
{
    // The floor is y = 0; the walls are at x = ±6 and z = ±4.
    return PhysicsWorld(settings, vault::PhysicsBounds{glm::vec3(-6.0f, 0.0f, -4.0f), glm::vec3(6.0f, 4.5f, 4.0f)});
}

PhysicsSettings Weightless()
{
    PhysicsSettings settings;
    // With gravity off, bodies move only by the velocity they are given.
    settings.gravity = 0.0f;
    return settings;
}

int AddAt(PhysicsWorld& world, const glm::vec3& position, const glm::vec3& velocity = glm::vec3(0.0f),
          const glm::vec3& spin = glm::vec3(0.0f), const glm::quat& orientation = kIdentity)
{
    // Every test box has mass 1.
    return world.AddBox(kHalf, position, orientation, velocity, spin, 1.0f);
}

// Steps 60 frames a second until every body sleeps or `seconds` have passed.
void RunUntilAsleep(PhysicsWorld& world, float seconds, std::vector<PhysicsImpact>* impacts)
{
    // At most int(seconds × 60) frames are run, and the loop stops early once every body sleeps.
    for (int frame = 0; frame < int(seconds * 60.0f) && !world.AllAsleep(); ++frame) {
        world.Step(1.0f / 60.0f, impacts);
    }
}

// Fields are compared bitwise, so even 0 against -0 counts as a difference; the tests ask for
// identical bits, not close values.
bool SameBits(const PhysicsBody& a, const PhysicsBody& b)
{
    return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
           std::memcmp(&a.orientation, &b.orientation, sizeof a.orientation) == 0 &&
           std::memcmp(&a.velocity, &b.velocity, sizeof a.velocity) == 0 &&
           std::memcmp(&a.angularVelocity, &b.angularVelocity, sizeof a.angularVelocity) == 0;
}

TEST(VaultPhysics, FramesRunWholeSubStepsAndCarryTheRest)
{
    // The default step is 1/240 s (0.0041666669 in floats): a sixtieth of a second runs 4 steps
    // and a twentieth runs 12.
    const float h = PhysicsSettings{}.fixedStep;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<float> frames;
        std::vector<int> subSteps;
    };
    // In 32-bit floats 0.1 s is 23.99999 steps: 23 run and almost a whole step is carried, so the
    // next tenth runs 24. A longer frame counts as a tenth, its excess dropped.
    const Case cases[] = {
        {"a tenth, then more tenths", {0.1f, 0.1f, 0.1f}, {23, 24, 24}},
        {"one second", {1.0f, 1.0f}, {23, 24}},
        {"sixtieths", {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f}, {4, 4, 4}},
        {"twentieths", {0.05f, 0.05f}, {12, 12}},
        {"exactly one step", {h, h}, {1, 1}},
        {"less than a step, twice", {0.003f, 0.003f}, {0, 1}},
        {"none, negative, not a number", {0.0f, -1.0f, nan, 0.1f}, {0, 0, 0, 23}},
    };
    // Each case starts from a fresh world, because the carried remainder depends on every earlier
    // frame.
    for (const Case& c : cases) {
        PhysicsWorld world = VaultWorld();
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(world.Step(c.frames[i], nullptr), c.subSteps[i]) << c.name << ", frame " << i;
            // After any frame, including zero, negative and NaN ones, the carried time stays in
            // [0, h).
            EXPECT_GE(world.accumulator, 0.0f) << c.name;
            EXPECT_LT(world.accumulator, h) << c.name;
        }
    }
}

TEST(VaultPhysics, AFixedStepThatIsNoTimeRunsNothing)
{
    // A step that is zero, negative or NaN makes Step and Settle run nothing, and the body stays
    // exactly where it was added.
    for (float step : {0.0f, -0.01f, std::numeric_limits<float>::quiet_NaN()}) {
        PhysicsSettings settings;
        settings.fixedStep = step;
        PhysicsWorld world = VaultWorld(settings);
        AddAt(world, glm::vec3(0.0f, 2.0f, 0.0f));
        EXPECT_EQ(world.Step(0.1f, nullptr), 0) << step;
        EXPECT_EQ(world.Settle(4.0f), 0) << step;
        EXPECT_EQ(world.bodies[0].position, glm::vec3(0.0f, 2.0f, 0.0f));
    }
}

TEST(VaultPhysics, ALongFrameMovesTheWorldOnlyATenth)
{
    PhysicsWorld tenth = VaultWorld();
    AddAt(tenth, glm::vec3(0.0f, 3.0f, 0.0f), glm::vec3(1.0f, 0.0f, 0.5f), glm::vec3(0.3f, 1.0f, 0.0f));
    // The copy gives both worlds the same body and the same empty remainder, so only the frame
    // length differs.
    PhysicsWorld second = tenth;
    tenth.Step(0.1f, nullptr);
    second.Step(1.0f, nullptr);
    // A 1-second frame ends bit for bit where a 0.1-second frame does, and carries the same
    // remainder.
    EXPECT_TRUE(SameBits(tenth.bodies[0], second.bodies[0]));
    EXPECT_EQ(tenth.accumulator, second.accumulator);
}

TEST(VaultPhysics, SettleTruncatesItsStepsStopsWhenAllSleepAndLeavesTheAccumulator)
{
    // A world with no bodies counts as all asleep.
    EXPECT_EQ(VaultWorld().Settle(4.0f), 0) << "an empty world is asleep";

    // A body falling into the open pit never touches anything, so it never sleeps.
    PhysicsWorld falling = VaultWorld();
    AddAt(falling, glm::vec3(0.0f, 1.0f, 0.0f));
    // Without the floor the body falls into the pit with nothing to touch.
    falling.SetFloor(false);
    falling.accumulator = 0.003f;
    // Settle runs int(duration / step) sub-steps without using or changing the accumulator, which
    // keeps its 0.003. A negative or NaN duration runs none.
    EXPECT_EQ(falling.Settle(4.0f), 959) << "4.0 / 0.0041666669 is 959.99994 in floats";
    EXPECT_EQ(falling.accumulator, 0.003f);
    EXPECT_EQ(falling.Settle(-1.0f), 0);
    EXPECT_EQ(falling.Settle(std::numeric_limits<float>::quiet_NaN()), 0);

    PhysicsWorld resting = VaultWorld();
    AddAt(resting, glm::vec3(-2.0f, 0.6f, 0.0f));
    // The second body starts spinning in the air, so the world must also absorb rotation before it
    // sleeps.
    AddAt(resting, glm::vec3(2.0f, 1.5f, 1.0f), glm::vec3(0.0f), glm::vec3(0.0f, 2.0f, 3.0f));
    const int steps = resting.Settle(4.0f);
    EXPECT_GT(steps, 0);
    // Sleep ends Settle before the 959-step cap.
    EXPECT_LT(steps, 959);
    EXPECT_TRUE(resting.AllAsleep());
    EXPECT_EQ(resting.Settle(4.0f), 0) << "a world whose bodies all sleep runs no sub-step";
}

TEST(VaultPhysics, ADroppedBoxLandsOnceAndComesToRest)
{
    PhysicsWorld world = VaultWorld();
    // The tilt makes a single corner reach the floor first.
    const glm::quat tilted = glm::angleAxis(0.5f, glm::normalize(glm::vec3(1.0f, 0.2f, 0.7f)));
    AddAt(world, glm::vec3(0.5f, 2.5f, -1.0f), glm::vec3(0.0f, -2.0f, 0.0f), glm::vec3(1.0f, -2.0f, 0.5f), tilted);
    std::vector<PhysicsImpact> impacts;
    RunUntilAsleep(world, 10.0f, &impacts);

    ASSERT_TRUE(world.AllAsleep());
    ASSERT_FALSE(impacts.empty());
    EXPECT_EQ(impacts[0].body, 0);
    EXPECT_EQ(impacts[0].firstTouch, 1);
    // Falling from 2.5 m with 2 m/s downward already, the box lands at more than 5 m/s.
    EXPECT_GT(impacts[0].speed, 5.0f);
    // The impact point is the corner that hit, lying on the floor.
    EXPECT_LT(impacts[0].point.y, 0.05f) << "the corner that hit the floor";
    for (size_t i = 1; i < impacts.size(); ++i) {
        EXPECT_EQ(impacts[i].firstTouch, 0) << i;
        // After the first touch, only impacts of at least 0.8 are recorded, and none of them is a
        // first touch.
        EXPECT_GE(impacts[i].speed, 0.8f) << "slower touches of a touched body are not reported";
    }

    // It lies flat on one face, and stays exactly there.
    const PhysicsBody resting = world.bodies[0];
    const float height = resting.position.y;
    // Resting height equals one half extent, so the box lies flat on one of its faces.
    EXPECT_TRUE(std::fabs(height - kHalf.x) < 0.01f || std::fabs(height - kHalf.y) < 0.01f ||
                std::fabs(height - kHalf.z) < 0.01f)
        << height;
    EXPECT_EQ(resting.velocity, glm::vec3(0.0f));
    EXPECT_EQ(resting.angularVelocity, glm::vec3(0.0f));
    impacts.clear();
    // Thirty more frames on a sleeping body must record no impacts and change no bit.
    for (int frame = 0; frame < 30; ++frame) {
        world.Step(1.0f / 60.0f, &impacts);
    }
    EXPECT_TRUE(impacts.empty());
    EXPECT_TRUE(SameBits(world.bodies[0], resting));
}

// The offset of the box's corner that points most against `normal` (the one that meets the surface).
glm::vec3 LeadingCorner(const PhysicsBody& body, const glm::vec3& normal)
{
    // Bits 0, 1 and 2 of k pick the sign of the x, y and z half extents, which covers all eight
    // corners. The corner with the smallest dot product with the normal lies deepest toward the
    // surface; k == 0 seeds the search.
    const glm::mat3 rotation = glm::mat3_cast(body.orientation);
    glm::vec3 best(0.0f);
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 r =
            rotation * glm::vec3(k & 1 ? kHalf.x : -kHalf.x, k & 2 ? kHalf.y : -kHalf.y, k & 4 ? kHalf.z : -kHalf.z);
        if (k == 0 || glm::dot(r, normal) < glm::dot(best, normal)) {
            best = r;
        }
    }
    return best;
}

TEST(VaultPhysics, OnlyImpactsAboveTheThresholdBounce)
{
    struct Case {
        const char* name;
        glm::vec3 normal;   // of the surface met
        float surface;      // its offset along the normal
        float speed;        // toward it
        float bounce;       // share of the speed the corner leaves with
    };
    const Case cases[] = {
        {"slow onto the floor", glm::vec3(0.0f, 1.0f, 0.0f), 0.0f, 0.3f, 0.0f},
        {"fast onto the floor", glm::vec3(0.0f, 1.0f, 0.0f), 0.0f, 3.0f, 0.42f},
        {"slow into the right wall", glm::vec3(-1.0f, 0.0f, 0.0f), -6.0f, 0.3f, 0.0f},
        {"fast into the right wall", glm::vec3(-1.0f, 0.0f, 0.0f), -6.0f, 3.0f, 0.42f},
        {"fast into the back wall", glm::vec3(0.0f, 0.0f, 1.0f), -4.0f, 3.0f, 0.42f},
    };
    // Without friction and tilted so that a single corner leads, that corner leaves with the
    // restitution's share of its approach.
    PhysicsSettings settings = Weightless();
    // Zero friction keeps tangential forces from turning the body, so the corner's normal speed
    // after the step is only the bounce.
    settings.friction = 0.0f;
    const glm::quat tilted = glm::angleAxis(0.4f, glm::normalize(glm::vec3(1.0f, 0.3f, 0.8f)));
    for (const Case& c : cases) {
        PhysicsWorld world = VaultWorld(settings);
        // The body moves at `speed` straight against the normal, that is, toward the surface.
        AddAt(world, glm::vec3(0.0f, 2.0f, 0.0f), -c.speed * c.normal, glm::vec3(0.0f), tilted);
        PhysicsBody& body = world.bodies[0];
        // One third of a sub-step's travel away from the surface, so the first sub-step meets it.
        const glm::vec3 corner = LeadingCorner(body, c.normal);
        const float gap = c.speed * settings.fixedStep / 3.0f;
        // Because the normal is a unit axis, this moves the body only along it, until the leading
        // corner lies exactly `gap` off the surface.
        body.position += c.normal * (c.surface + gap - glm::dot(body.position + corner, c.normal));
        world.SubStep(settings.fixedStep, nullptr);
        // A corner's velocity is the linear velocity plus the angular velocity crossed with the
        // corner's offset.
        const glm::vec3 cornerVelocity = world.bodies[0].velocity + glm::cross(world.bodies[0].angularVelocity, corner);
        // At 0.3 the corner stops dead. At 3.0 it leaves with 0.42 of its approach, 1.26, on the
        // floor and on the walls alike.
        EXPECT_NEAR(glm::dot(cornerVelocity, c.normal), c.bounce * c.speed, 1e-3f * c.speed) << c.name;
        // Meeting a wall or the floor marks the body as touched.
        EXPECT_EQ(world.touched[0], 1) << c.name;
    }
}

TEST(VaultPhysics, PairsBounceOnlyWhenFastAndShareTheirSlowApproach)
{
    struct Case {
        float speed;       // of each body toward the other
        float separating;  // each one's speed apart afterwards
    };
    // At 1.0 each body leaves at 0.2. At 0.1 both stop, because a slow approach is absorbed
    // without a bounce.
    const Case cases[] = {{1.0f, 0.2f}, {0.1f, 0.0f}};
    for (const Case& c : cases) {
        PhysicsWorld world = VaultWorld(Weightless());
        // The centres start 0.4 apart, while the average radius (0.3 + 0.2 + 0.25) / 3 = 0.25
        // gives a contact distance of 0.5, so the boxes start 0.1 into each other.
        AddAt(world, glm::vec3(-0.2f, 2.0f, 0.0f), glm::vec3(c.speed, 0.0f, 0.0f));
        AddAt(world, glm::vec3(0.2f, 2.0f, 0.0f), glm::vec3(-c.speed, 0.0f, 0.0f));
        world.SubStep(world.settings.fixedStep, nullptr);
        EXPECT_NEAR(world.bodies[0].velocity.x, -c.separating, 1e-3f) << c.speed;
        EXPECT_NEAR(world.bodies[1].velocity.x, c.separating, 1e-3f) << c.speed;
        EXPECT_EQ(world.bodies[0].angularVelocity, glm::vec3(0.0f)) << "pairs do not turn bodies";
        // The overlap beyond the slop of 0.004 is gone.
        const float radius = (kHalf.x + kHalf.y + kHalf.z) / 3.0f;
        // For speed 1: 0.5 - 0.004 + 2 × 0.2 × (1/240) ≈ 0.4977, the pushed-apart gap plus one
        // sub-step of separating motion.
        EXPECT_NEAR(world.bodies[1].position.x - world.bodies[0].position.x,
                    2.0f * radius - 0.004f + 2.0f * c.separating * world.settings.fixedStep, 1e-4f);
    }
}

TEST(VaultPhysics, APairTouchIsReportedOnlyAsAFirstTouch)
{
    // A box that lands on another before it ever touches the floor still reports its landing.
    PhysicsWorld world = VaultWorld();
    AddAt(world, glm::vec3(0.0f, 0.5f, 0.0f));
    world.Settle(4.0f);
    ASSERT_TRUE(world.AllAsleep());
    // The second box drops from 2 m, 0.05 to the side, so it lands on the first box before it
    // reaches the floor.
    AddAt(world, glm::vec3(0.05f, 2.0f, 0.0f));
    std::vector<PhysicsImpact> impacts;
    // Frames run only until the falling box has touched something, which keeps the list to its
    // landing and what that landing set off.
    for (int frame = 0; frame < 60 && !world.touched[1]; ++frame) {
        world.Step(1.0f / 60.0f, &impacts);
    }
    // The first box, woken by the fall, reports its hard knock on the floor as a touched body does.
    ASSERT_FALSE(impacts.empty());
    // The first record is the upper box's landing, with an impact point between the two bodies'
    // centres.
    EXPECT_EQ(impacts[0].body, 1);
    EXPECT_EQ(impacts[0].firstTouch, 1);
    EXPECT_GT(impacts[0].speed, 3.0f);
    EXPECT_GT(impacts[0].point.y, world.bodies[0].position.y);
    EXPECT_LT(impacts[0].point.y, world.bodies[1].position.y);
    for (size_t i = 1; i < impacts.size(); ++i) {
        // Every later record belongs to the lower box striking the floor, and none of them is a
        // first touch.
        EXPECT_EQ(impacts[i].body, 0) << i;
        EXPECT_EQ(impacts[i].firstTouch, 0) << i;
        EXPECT_LT(impacts[i].point.y, 0.05f) << i;
    }

    // Two fresh bodies meeting in the air report one first touch each; after that, pairs are quiet.
    PhysicsWorld air = VaultWorld(Weightless());
    // The bodies close at 3 + 3 = 6 and meet near x = 0.
    AddAt(air, glm::vec3(-1.0f, 2.0f, 0.0f), glm::vec3(3.0f, 0.0f, 0.0f));
    AddAt(air, glm::vec3(1.0f, 2.0f, 0.0f), glm::vec3(-3.0f, 0.0f, 0.0f));
    impacts.clear();
    for (int frame = 0; frame < 30; ++frame) {
        air.Step(1.0f / 60.0f, &impacts);
    }
    // Exactly one first touch is recorded per body, body 0 first.
    ASSERT_EQ(impacts.size(), 2u);
    EXPECT_EQ(impacts[0].body, 0);
    EXPECT_EQ(impacts[1].body, 1);
    EXPECT_EQ(impacts[0].firstTouch, 1);
    EXPECT_NEAR(impacts[0].speed, 6.0f, 0.1f);
    EXPECT_NEAR(impacts[0].point.x, 0.0f, 0.1f);
    // Replaying the same head-on meeting after both bodies have touched records nothing, because a
    // pair contact is reported only as a first touch.
    air.bodies[0].position = glm::vec3(-1.0f, 2.0f, 0.0f);
    air.bodies[0].velocity = glm::vec3(3.0f, 0.0f, 0.0f);
    air.bodies[1].position = glm::vec3(1.0f, 2.0f, 0.0f);
    air.bodies[1].velocity = glm::vec3(-3.0f, 0.0f, 0.0f);
    impacts.clear();
    for (int frame = 0; frame < 30; ++frame) {
        air.Step(1.0f / 60.0f, &impacts);
    }
    EXPECT_TRUE(impacts.empty());
    EXPECT_GT(air.bodies[1].position.x - air.bodies[0].position.x, 0.4f) << "they met and parted again";
}

TEST(VaultPhysics, WallsAndTheFloorKeepThrownBodiesInside)
{
    struct Throw {
        glm::vec3 velocity;
        glm::vec3 spin;
    };
    // The throws include sideways throws at 16 m/s with spin and a straight drop at 30 m/s, each
    // of which would carry a corner past a wall or the floor in one frame if contacts were missed.
    const Throw throws[] = {
        {glm::vec3(16.0f, 2.0f, 0.0f), glm::vec3(0.0f, 0.0f, 9.0f)},
        {glm::vec3(-16.0f, -8.0f, 11.0f), glm::vec3(4.0f, -6.0f, 2.0f)},
        {glm::vec3(3.0f, -16.0f, -16.0f), glm::vec3(-8.0f, 0.0f, 8.0f)},
        {glm::vec3(0.0f, -30.0f, 0.0f), glm::vec3(0.0f)},
    };
    for (const Throw& t : throws) {
        PhysicsWorld world = VaultWorld();
        AddAt(world, glm::vec3(0.0f, 1.5f, 0.0f), t.velocity, t.spin,
              glm::angleAxis(0.7f, glm::normalize(glm::vec3(0.3f, 1.0f, -0.4f))));
        for (int frame = 0; frame < 300; ++frame) {
            world.Step(1.0f / 60.0f, nullptr);
            const PhysicsBody& body = world.bodies[0];
            const glm::mat3 rotation = glm::mat3_cast(body.orientation);
            // Every corner is checked after every frame, with a 1e-4 tolerance. The test bounds
            // only the walls and the floor, not the ceiling.
            for (int k = 0; k < 8; ++k) {
                const glm::vec3 corner = body.position +
                    rotation * glm::vec3(k & 1 ? kHalf.x : -kHalf.x, k & 2 ? kHalf.y : -kHalf.y, k & 4 ? kHalf.z : -kHalf.z);
                ASSERT_GE(corner.x, -6.0f - 1e-4f) << frame;
                ASSERT_LE(corner.x, 6.0f + 1e-4f) << frame;
                ASSERT_GE(corner.z, -4.0f - 1e-4f) << frame;
                ASSERT_LE(corner.z, 4.0f + 1e-4f) << frame;
                ASSERT_GE(corner.y, -1e-4f) << frame;
            }
        }
    }
}

TEST(VaultPhysics, TakingTheFloorAwayWakesRestingBodiesAndTheyFallWithoutLimit)
{
    PhysicsWorld world = VaultWorld();
    AddAt(world, glm::vec3(-1.0f, 0.3f, 0.0f));
    AddAt(world, glm::vec3(1.0f, 0.3f, 0.0f));
    world.Settle(4.0f);
    ASSERT_TRUE(world.AllAsleep());

    // Setting the floor it already has keeps sleeping bodies asleep; removing it wakes every body.
    world.SetFloor(true);
    EXPECT_TRUE(world.AllAsleep()) << "setting the floor it already has changes nothing";
    world.SetFloor(false);
    EXPECT_EQ(world.floor, 0);
    EXPECT_EQ(world.bodies[0].asleep, 0);
    EXPECT_EQ(world.bodies[1].asleep, 0);
    for (int frame = 0; frame < 180; ++frame) {
        world.Step(1.0f / 60.0f, nullptr);
    }
    // After three seconds both bodies are more than 15 m down and still speeding up, so nothing
    // stops or caps a fall into the pit.
    EXPECT_LT(world.bodies[0].position.y, -15.0f);
    EXPECT_LT(world.bodies[1].position.y, -15.0f);
    EXPECT_LT(world.bodies[0].velocity.y, -25.0f) << "still falling";

    // With the floor back, a new box rests on it again.
    world.SetFloor(true);
    AddAt(world, glm::vec3(0.0f, 1.0f, 2.0f));
    RunUntilAsleep(world, 10.0f, nullptr);
    EXPECT_EQ(world.bodies[2].asleep, 1);
    // With the floor back, a new box settles to rest on its 0.2 half extent, as before.
    EXPECT_NEAR(world.bodies[2].position.y, kHalf.y, 0.01f);
}

TEST(VaultPhysics, SetVelocityWakesAndThrowsADraggedBody)
{
    PhysicsWorld world = VaultWorld();
    AddAt(world, glm::vec3(0.0f, 0.2f, 0.0f));
    world.Settle(4.0f);
    ASSERT_EQ(world.bodies[0].asleep, 1);
    // The rest timer is set to a nonzero value so the test can see SetVelocity clear it.
    world.bodies[0].restTimer = 0.3f;

    struct Case {
        float spinDamping;
        float spinKept;
    };
    // The spin kept is 1 minus the damping clamped to [0, 1]: damping 0.25 keeps 0.75, damping 2
    // keeps nothing, and damping -1 keeps all of it.
    const Case cases[] = {{0.25f, 0.75f}, {2.0f, 0.0f}, {-1.0f, 1.0f}};
    for (const Case& c : cases) {
        PhysicsWorld dragged = world;
        dragged.bodies[0].angularVelocity = glm::vec3(0.0f, 2.0f, 0.0f);
        dragged.SetVelocity(0, glm::vec3(6.0f, 3.0f, 0.0f), c.spinDamping);
        EXPECT_EQ(dragged.bodies[0].asleep, 0);
        EXPECT_EQ(dragged.bodies[0].restTimer, 0.0f);
        // The given velocity is taken exactly as passed, not blended with the old one.
        EXPECT_EQ(dragged.bodies[0].velocity, glm::vec3(6.0f, 3.0f, 0.0f));
        EXPECT_FLOAT_EQ(dragged.bodies[0].angularVelocity.y, 2.0f * c.spinKept) << c.spinDamping;
    }

    // Released, the body keeps its velocity: it flies off and lands further on.
    world.SetVelocity(0, glm::vec3(6.0f, 3.0f, 0.0f), 1.0f);
    // A 0.1-second frame is enough for the thrown box to rise and travel sideways.
    world.Step(0.1f, nullptr);
    EXPECT_GT(world.bodies[0].position.x, 0.5f);
    EXPECT_GT(world.bodies[0].position.y, 0.3f);

    // Indices out of range and removed bodies are left alone.
    PhysicsWorld untouched = VaultWorld();
    AddAt(untouched, glm::vec3(0.0f, 1.0f, 0.0f));
    AddAt(untouched, glm::vec3(1.0f, 1.0f, 0.0f));
    untouched.RemoveBody(1);
    const PhysicsWorld before = untouched;
    // Indices -1 and 2 are out of range, and 1 has been removed; none of them may change either
    // body.
    for (int index : {-1, 2, 1}) {
        untouched.SetVelocity(index, glm::vec3(5.0f), 1.0f);
    }
    EXPECT_TRUE(SameBits(untouched.bodies[0], before.bodies[0]));
    EXPECT_TRUE(SameBits(untouched.bodies[1], before.bodies[1]));
}

TEST(VaultPhysics, ARemovedBodyKeepsItsIndexTakesNoPartAndWakesTheOthers)
{
    PhysicsWorld world = VaultWorld();
    // AddBox returns each body's index in the order it was added.
    EXPECT_EQ(AddAt(world, glm::vec3(-1.0f, 0.2f, 0.0f)), 0);
    EXPECT_EQ(AddAt(world, glm::vec3(1.0f, 0.2f, 0.0f)), 1);
    world.Settle(4.0f);
    ASSERT_TRUE(world.AllAsleep());

    // RemoveBody keeps the slot and clears its active flag, so the other indices stay valid.
    world.RemoveBody(0);
    EXPECT_EQ(world.bodies.size(), 2u);
    EXPECT_EQ(world.bodies[0].active, 0);
    EXPECT_EQ(world.bodies[1].asleep, 0) << "removal wakes every body";
    // Out-of-range indices are ignored, and the remaining body stays active.
    world.RemoveBody(-1);
    world.RemoveBody(2);
    EXPECT_EQ(world.bodies[1].active, 1);
    // Removed slots are not reused: the next box gets index 2.
    EXPECT_EQ(AddAt(world, glm::vec3(0.0f, 3.0f, 0.0f)), 2);

    // The removed body hangs where it was; a box thrown through it passes.
    const PhysicsBody removed = world.bodies[0];
    // The third box is put at floor height and thrown at 8 m/s through the removed body's place at
    // x = -1.
    world.bodies[2].position = glm::vec3(-2.5f, 0.2f, 0.0f);
    world.bodies[2].velocity = glm::vec3(8.0f, 0.0f, 0.0f);
    std::vector<PhysicsImpact> impacts;
    for (int frame = 0; frame < 20; ++frame) {
        world.Step(1.0f / 60.0f, &impacts);
    }
    EXPECT_TRUE(SameBits(world.bodies[0], removed));
    for (const PhysicsImpact& impact : impacts) {
        EXPECT_NE(impact.body, 0);
    }
    // The box passes x = -1, which the removed body would otherwise block.
    EXPECT_GT(world.bodies[2].position.x, -0.5f) << "past the removed body";
}

TEST(VaultPhysics, ASleepingBodyIsAWallToASlowOneAndWakesForAFastOne)
{
    struct Case {
        float speed;
        bool wakes;
    };
    // At 0.3 the sleeping body acts as a fixed wall; at 2.0 it wakes and is pushed away.
    const Case cases[] = {{0.3f, false}, {2.0f, true}};
    for (const Case& c : cases) {
        PhysicsWorld world = VaultWorld();
        AddAt(world, glm::vec3(0.0f, 0.2f, 0.0f));
        world.Settle(4.0f);
        ASSERT_TRUE(world.AllAsleep());
        const glm::vec3 rest = world.bodies[0].position;
        // The new box starts 0.48 from the sleeping one, just inside their 0.5 contact distance,
        // so they meet on the very first sub-step.
        AddAt(world, glm::vec3(-0.48f, 0.2f, 0.0f), glm::vec3(c.speed, 0.0f, 0.0f));
        world.Step(world.settings.fixedStep, nullptr);
        EXPECT_EQ(world.bodies[0].asleep, c.wakes ? 0 : 1) << c.speed;
        if (!c.wakes) {
            EXPECT_EQ(world.bodies[0].position, rest);
            // The slow box is stopped and may not rebound away.
            EXPECT_LE(world.bodies[1].velocity.x, 1e-4f) << "stopped against it";
        } else {
            EXPECT_GT(world.bodies[0].velocity.x, 0.5f);
        }
    }
}

TEST(VaultPhysics, ABodyThatNeverTouchedNeverSleeps)
{
    PhysicsWorld world = VaultWorld(Weightless());
    AddAt(world, glm::vec3(0.0f, 2.0f, 0.0f));
    // Weightless and at rest, the box never touches anything. It stays awake for the whole settle
    // and does not move.
    world.Settle(3.0f);
    EXPECT_EQ(world.bodies[0].asleep, 0);
    EXPECT_EQ(world.bodies[0].position, glm::vec3(0.0f, 2.0f, 0.0f));
}

TEST(VaultPhysics, AddBoxClampsItsInputAndClearEmptiesTheWorld)
{
    PhysicsWorld world = VaultWorld();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Zero, negative and NaN half extents each become 0.01, a zero quaternion becomes the
    // identity, and a mass of 0 gives an inverse mass of 1000.
    world.AddBox(glm::vec3(0.0f, -1.0f, nan), glm::vec3(0.0f, 1.0f, 0.0f), glm::quat(0.0f, 0.0f, 0.0f, 0.0f),
                 glm::vec3(0.0f), glm::vec3(0.0f), 0.0f);
    const PhysicsBody& tiny = world.bodies[0];
    EXPECT_EQ(tiny.halfExtents, glm::vec3(0.01f));
    EXPECT_FLOAT_EQ(tiny.inverseMass, 1000.0f);
    EXPECT_EQ(tiny.orientation, kIdentity);

    // A non-unit quaternion is normalised: (2, 0, 0, 0) becomes the identity.
    world.AddBox(glm::vec3(0.5f, 0.2f, 0.1f), glm::vec3(0.0f, 1.0f, 0.0f), glm::quat(2.0f, 0.0f, 0.0f, 0.0f),
                 glm::vec3(0.0f), glm::vec3(0.0f), 2.0f);
    const PhysicsBody& box = world.bodies[1];
    EXPECT_EQ(box.orientation, kIdentity);
    EXPECT_FLOAT_EQ(box.inverseMass, 0.5f);
    // A solid box: 3 / (m (b² + c²)) and so on.
    EXPECT_FLOAT_EQ(box.inverseInertia.x, 3.0f / (2.0f * (0.04f + 0.01f)));
    EXPECT_FLOAT_EQ(box.inverseInertia.y, 3.0f / (2.0f * (0.25f + 0.01f)));
    EXPECT_FLOAT_EQ(box.inverseInertia.z, 3.0f / (2.0f * (0.25f + 0.04f)));
    // The touched list holds one zero per added body.
    EXPECT_EQ(world.touched, (std::vector<uint8_t>{0, 0}));

    // Clear after a step empties the bodies, the touched flags and the carried time, so the next
    // body gets index 0 again.
    world.Step(0.05f, nullptr);
    world.Clear();
    EXPECT_TRUE(world.bodies.empty());
    EXPECT_TRUE(world.touched.empty());
    EXPECT_EQ(world.accumulator, 0.0f);
    EXPECT_TRUE(world.AllAsleep());
    EXPECT_EQ(AddAt(world, glm::vec3(0.0f, 1.0f, 0.0f)), 0);
}

TEST(VaultPhysics, ARunRepeatsToTheBit)
{
    auto run = [] {
        PhysicsWorld world = VaultWorld();
        for (int i = 0; i < 12; ++i) {
            // The twelve boxes stand in a 4 x 3 grid, each one 0.6 higher than the one before,
            // with different spins, so they land at different times and pile into one another.
            AddAt(world, glm::vec3(float(i % 4) - 1.5f, 1.0f + 0.6f * float(i), float(i / 4) - 1.0f),
                  glm::vec3(0.0f, -2.0f, 0.0f), glm::vec3(float(i) * 0.5f - 3.0f, 1.0f, 2.0f));
        }
        for (int frame = 0; frame < 120; ++frame) {
            world.Step(1.0f / 60.0f, nullptr);
        }
        return world;
    };
    const PhysicsWorld a = run();
    // A second run from the same inputs must match the first bit for bit.
    const PhysicsWorld b = run();
    for (size_t i = 0; i < a.bodies.size(); ++i) {
        EXPECT_TRUE(SameBits(a.bodies[i], b.bodies[i])) << i;
    }
}

TEST(VaultPhysics, AVaultOfHundredsPushesEveryOverlappingPairApartAndRepeatsToTheBit)
{
    // 160 bodies, more than are ever all paired up: two boxes share each spot, one just above the
    // other, so every pair must be found to come apart.
    auto run = [] {
        PhysicsWorld world = VaultWorld();
        for (int spot = 0; spot < 80; ++spot) {
            // The 80 spots are laid out nine per row, 1.25 apart in x and 0.75 apart in z. The
            // second box at each spot sits 0.08 higher and 0.01 across, deep inside the first.
            const float x = -5.0f + 1.25f * float(spot % 9);
            const float z = -3.4f + 0.75f * float(spot / 9);
            AddAt(world, glm::vec3(x, kHalf.y + 0.02f, z));
            AddAt(world, glm::vec3(x + 0.01f, kHalf.y + 0.1f, z));
        }
        world.Settle(3.0f);
        return world;
    };
    const PhysicsWorld a = run();
    const PhysicsWorld b = run();
    // The reach is 2 × 0.25 = 0.5. Each odd body and the even body before it share a spot, and
    // after settling they must be more than 0.45 apart.
    const float reach = 2.0f * (kHalf.x + kHalf.y + kHalf.z) / 3.0f;
    for (size_t i = 0; i < a.bodies.size(); ++i) {
        EXPECT_TRUE(SameBits(a.bodies[i], b.bodies[i])) << i;
        if (i % 2 == 1) {
            EXPECT_GT(glm::length(a.bodies[i].position - a.bodies[i - 1].position), reach - 0.05f) << i;
        }
    }
}

}  // namespace vaultphysicstest

