// The painted title menu without the GL: where the layout lies in a window, which painted button
// the mouse is over, how a press becomes a click, the sparks and the highlight band.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "render/menu_art.h"
#include "render/next_rand01.h"

namespace menu_art_test {

using render::MenuArt;

// Every cell is set, so a button with this mask covers the whole layout.
std::vector<uint8_t> FullMask() {
    return std::vector<uint8_t>(size_t(render::kHitMaskWidth) * render::kHitMaskHeight, 1);
}

// A mask set over the cell rectangle [x0, x1) x [y0, y1).
std::vector<uint8_t> MaskOver(int x0, int y0, int x1, int y1) {
    // Cells are stored row-major, at index y * kHitMaskWidth + x. There is no bounds check, so
    // callers must pass a rectangle inside the mask.
    std::vector<uint8_t> mask(size_t(render::kHitMaskWidth) * render::kHitMaskHeight, 0);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) mask[size_t(y) * render::kHitMaskWidth + size_t(x)] = 1;
    }
    return mask;
}

MenuArt::Button ButtonWith(std::vector<uint8_t> mask, int32_t action) {
    MenuArt::Button button;
    button.hitMask = std::move(mask);
    button.action = action;
    return button;
}

// The cases fit scale = max(width / 1920, height / 1080), so the 1920 x 1080 layout covers the
// window. The overflow on the longer axis is split evenly. For 1280 x 1024, the scale is 1024 /
// 1080 ≈ 0.948, the width is 1820.4, and offsetX = (1280 - 1820.4) / 2 ≈ -270.2. For 3840 x 1080,
// the scale is 2 and offsetY = (1080 - 2160) / 2 = -540.
TEST(MenuArtLayout, TheLayoutCoversTheWindowCentredAndCroppedOnOneAxis) {
    struct Case {
        int32_t width, height;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {1280, 1024, 0.9481481f, -270.2222f, 0.0f},
        {1920, 1080, 1.0f, 0.0f, 0.0f},
        {3840, 1080, 2.0f, 0.0f, -540.0f},
        {800, 600, 0.5555556f, -133.3333f, 0.0f},
    };
    for (const Case& c : cases) {
        const render::MenuLayout layout = render::MenuLayoutFor(c.width, c.height);
        EXPECT_NEAR(layout.scale, c.scale, 1e-5f) << c.width << "x" << c.height;
        EXPECT_NEAR(layout.offsetX, c.offsetX, 1e-3f) << c.width << "x" << c.height;
        EXPECT_NEAR(layout.offsetY, c.offsetY, 1e-3f) << c.width << "x" << c.height;
    }
    const render::MenuLayout square = render::MenuLayoutFor(1280, 1024);
    EXPECT_NEAR(1920.0f * square.scale, 1820.4f, 0.05f);
    EXPECT_NEAR(1080.0f * square.scale, 1024.0f, 1e-3f);
}

TEST(MenuArtHitTest, TheMousePicksTheMaskCellUnderItInLayoutPixels) {
    MenuArt art;
    // One set cell: layout pixels 430..431 across and 400..401 down.
    art.buttons.push_back(ButtonWith(MaskOver(215, 200, 216, 201), 1));
    const render::MenuLayout layout = render::MenuLayoutFor(1280, 1024);
    // These are the layout-to-window mappings, window = offset + layout * scale. HoveredButton has
    // to undo them.
    const auto windowX = [&](float layoutX) { return layout.offsetX + layoutX * layout.scale; };
    const auto windowY = [&](float layoutY) { return layout.offsetY + layoutY * layout.scale; };
    // The result is the button's index in `buttons`, not its action.
    EXPECT_EQ(art.HoveredButton(layout, windowX(430.5f), windowY(400.5f)), 0);
    EXPECT_EQ(art.HoveredButton(layout, windowX(431.5f), windowY(401.5f)), 0);
    // Layout x 432.5 falls in cell 216 and layout y 398.5 in cell 199, both unset, so each returns
    // -1.
    EXPECT_EQ(art.HoveredButton(layout, windowX(432.5f), windowY(400.5f)), -1);
    EXPECT_EQ(art.HoveredButton(layout, windowX(430.5f), windowY(398.5f)), -1);
}

TEST(MenuArtHitTest, AMouseOutsideTheLayoutHoversNothing) {
    MenuArt art;
    art.buttons.push_back(ButtonWith(FullMask(), 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int32_t width, height;
        float x, y;
        int32_t hovered;
    };
    // At scale 1 the window equals the layout. Window x -0.5 truncates to layout pixel 0 and is
    // inside, but -1.5 truncates to -1 and is outside. The bounds are therefore checked on the
    // truncated layout pixel, not on the cell. In the 3840 case, y -539 maps to layout (1 / 2) =
    // 0.5, which is inside, while -543 maps to -1.5, which is outside. NaN, huge values and a 0 x
    // 0 window must all return -1.
    const Case cases[] = {
        {1920, 1080, 0.0f, 0.0f, 0},
        {1920, 1080, 1919.9f, 1079.9f, 0},
        {1920, 1080, -0.5f, 500.0f, 0},  // truncated towards zero: still the first column
        {1920, 1080, -1.5f, 500.0f, -1},
        {1920, 1080, 500.0f, -3.0f, -1},
        {1920, 1080, 1920.0f, 500.0f, -1},
        {1920, 1080, 500.0f, 1080.0f, -1},
        {1920, 1080, -1.0e9f, 500.0f, -1},
        {1920, 1080, nan, 500.0f, -1},
        // The layout reaches 540 pixels above this window; the hit test goes by the layout.
        {3840, 1080, 1920.0f, -539.0f, 0},
        {3840, 1080, 1920.0f, -543.0f, -1},
        {0, 0, 0.0f, 0.0f, -1},  // a minimised window has no layout to hover
    };
    for (const Case& c : cases) {
        EXPECT_EQ(art.HoveredButton(render::MenuLayoutFor(c.width, c.height), c.x, c.y), c.hovered)
            << c.width << "x" << c.height << " at " << c.x << ", " << c.y;
    }
}

TEST(MenuArtHitTest, WherePaintedShapesOverlapTheLaterLoadedButtonWins) {
    MenuArt art;
    art.buttons.push_back(ButtonWith(MaskOver(100, 100, 300, 200), 1));
    art.buttons.push_back(ButtonWith(MaskOver(200, 150, 400, 250), 2));
    art.buttons.push_back(ButtonWith(MaskOver(0, 0, 10, 10), 3));
    const render::MenuLayout layout = render::MenuLayoutFor(1920, 1080);
    // Window = 2 * cell at scale 1, so this point is cell (250, 175), inside both of the first two
    // masks. The later one, index 1, wins.
    EXPECT_EQ(art.HoveredButton(layout, 2 * 250.0f, 2 * 175.0f), 1);  // both
    EXPECT_EQ(art.HoveredButton(layout, 2 * 150.0f, 2 * 120.0f), 0);  // the first only
    EXPECT_EQ(art.HoveredButton(layout, 2 * 350.0f, 2 * 240.0f), 1);  // the second only
    EXPECT_EQ(art.HoveredButton(layout, 2 * 500.0f, 2 * 500.0f), -1);
}

TEST(MenuArtClick, APressBecomesAClickOnlyWhenReleasedOverTheSameButton) {
    // Button 0 (action 1) on the left half of the layout, button 1 (action 2) on the right.
    constexpr float kOnFirst = 400.0f, kOnSecond = 1500.0f, kOnNothing = -50.0f;
    // `down` means the button is held in this frame, `pressed` means it went down during this
    // frame, and `action` is what TakeClick must return.
    struct Frame {
        float x;
        uint8_t down, pressed;
        int32_t action;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    // Button 0 covers layout x 0 to 959 and button 1 covers 960 to 1919, so x 400 is on the first,
    // 1500 on the second, and -50 off the layout. A click needs both the press and the release
    // over the same button. Leaving in between does not cancel it, but a release anywhere ends the
    // press.
    const Case cases[] = {
        {"press, hold and release on one button",
         {{kOnFirst, 1, 1, 0}, {kOnFirst, 1, 0, 0}, {kOnFirst, 0, 0, 1}, {kOnFirst, 0, 0, 0}}},
        {"press on one, release on another", {{kOnFirst, 1, 1, 0}, {kOnSecond, 1, 0, 0}, {kOnSecond, 0, 0, 0}}},
        {"leave and come back before the release",
         {{kOnSecond, 1, 1, 0}, {kOnNothing, 1, 0, 0}, {kOnSecond, 1, 0, 0}, {kOnSecond, 0, 0, 2}}},
        {"press and release within one frame", {{kOnSecond, 0, 1, 2}, {kOnSecond, 0, 0, 0}}},
        {"press beside the buttons, release on one", {{kOnNothing, 1, 1, 0}, {kOnFirst, 1, 0, 0}, {kOnFirst, 0, 0, 0}}},
        {"a release on another button ends the press",
         {{kOnFirst, 1, 1, 0}, {kOnSecond, 0, 0, 0}, {kOnFirst, 0, 0, 0}}},
    };
    const render::MenuLayout layout = render::MenuLayoutFor(1920, 1080);
    for (const Case& c : cases) {
        MenuArt art;
        art.buttons.push_back(ButtonWith(MaskOver(0, 0, 480, 540), 1));
        art.buttons.push_back(ButtonWith(MaskOver(480, 0, 960, 540), 2));
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& frame = c.frames[i];
            ui::Input input;
            input.mouseX = frame.x;
            input.mouseY = 500.0f;
            input.mouseDown = frame.down;
            input.mousePressed = frame.pressed;
            const int32_t hovered = art.HoveredButton(layout, input.mouseX, input.mouseY);
            EXPECT_EQ(art.TakeClick(layout, hovered, input), frame.action) << c.name << ", frame " << i;
        }
        // Whatever the sequence, every case ends with no press pending.
        EXPECT_EQ(art.pressedButton, -1) << c.name;
    }
}

// A press read after the pointer moved acts on the button where it was made, and, let go before
// its frame was read, is a click when it was let go over that button.
TEST(MenuArtClick, APressReadAfterThePointerMovedIsJudgedWhereItWasMadeAndLetGo) {
    constexpr float kOnFirst = 400.0f, kOnSecond = 1500.0f;
    const render::MenuLayout layout = render::MenuLayoutFor(1920, 1080);
    struct Case {
        const char* name;
        float pressX, releaseX, pointerX;
        int32_t action;
        // When this is set, the press record says the button was still held. The release then
        // arrives in the next frame's `release` record.
        bool letGoLater = false;  // held when its frame read it, let go before the next frame's
    };
    const Case cases[] = {
        {"made and let go on the first, read over the second", kOnFirst, kOnFirst, kOnSecond, 1},
        {"made on the first, let go on the second", kOnFirst, kOnSecond, kOnFirst, 0},
        {"made and let go on the second, read over the first", kOnSecond, kOnSecond, kOnFirst, 2},
        {"held on the first, let go on it, the release read over the second", kOnFirst, kOnFirst, kOnSecond, 1, true},
        {"held on the first, let go on the second, the release read over the first", kOnFirst, kOnSecond, kOnFirst, 0,
         true},
    };
    for (const Case& c : cases) {
        MenuArt art;
        art.buttons.push_back(ButtonWith(MaskOver(0, 0, 480, 540), 1));
        art.buttons.push_back(ButtonWith(MaskOver(480, 0, 960, 540), 2));
        ui::Input input;
        input.mouseX = c.pointerX;
        input.mouseY = 500.0f;
        input.mouseDown = 1;
        input.mousePressed = 1;
        // The press record carries where the press was made and, if the button was already let go,
        // where it was let go. TakeClick judges the press by this record rather than by mouseX.
        input.press.placed = 1;
        input.press.x = c.pressX;
        input.press.y = 500.0f;
        input.press.released = c.letGoLater ? 0 : 1;
        input.press.releaseX = c.releaseX;
        input.press.releaseY = 500.0f;
        if (c.letGoLater) {
            // The button is still held, so no click happens yet. Hovered is taken at the press
            // point, where the press was made.
            EXPECT_EQ(art.TakeClick(layout, art.HoveredButton(layout, c.pressX, 500.0f), input), 0) << c.name;
            // The next frame starts from a blank input, so mouseDown is 0. Only the pointer
            // position and the release record are filled in.
            input = ui::Input{};
            input.mouseX = c.pointerX;
            input.mouseY = 500.0f;
            input.release.placed = input.release.released = 1;
            input.release.x = input.release.releaseX = c.releaseX;
            input.release.y = input.release.releaseY = 500.0f;
        }
        const int32_t hovered = art.HoveredButton(layout, input.mouseX, input.mouseY);
        EXPECT_EQ(art.TakeClick(layout, hovered, input), c.action) << c.name;
        EXPECT_EQ(art.pressedButton, -1) << c.name;
    }
}

TEST(MenuArtClick, ADisabledButtonIsNeitherHoveredNorClickedAndUncoversTheOneUnderIt) {
    // PLAY (action 1) over the whole layout, SIGN OUT (action 5) loaded later over its left half.
    MenuArt art;
    art.buttons.push_back(ButtonWith(FullMask(), 1));
    art.buttons.push_back(ButtonWith(MaskOver(0, 0, 480, 540), 5));
    const render::MenuLayout layout = render::MenuLayoutFor(1920, 1080);
    const auto click = [&](float x) {
        ui::Input input;
        input.mouseX = x;
        input.mouseY = 500.0f;
        input.mousePressed = 1;
        return art.TakeClick(layout, art.HoveredButton(layout, input.mouseX, input.mouseY), input);
    };
    EXPECT_EQ(click(400.0f), 5);
    // disabledActions has one bit per action number, so bit 5 disables SIGN OUT. The hover test
    // then skips that button and finds PLAY under it.
    art.disabledActions = 1u << 5;
    EXPECT_EQ(art.HoveredButton(layout, 400.0f, 500.0f), 0);
    EXPECT_EQ(click(400.0f), 1);
    art.disabledActions = 1u << 5 | 1u << 1;
    // With both actions disabled nothing is hovered, and a click returns 0.
    EXPECT_EQ(art.HoveredButton(layout, 400.0f, 500.0f), -1);
    EXPECT_EQ(art.HoveredButton(layout, 1500.0f, 500.0f), -1);
    EXPECT_EQ(click(1500.0f), 0);
}

TEST(MenuArtClick, DrawingBeforeInitDoesNothing) {
    MenuArt art;
    art.buttons.push_back(ButtonWith(FullMask(), 1));
    ui::Input input;
    input.mouseX = 100.0f;
    input.mouseY = 100.0f;
    input.mousePressed = 1;
    // No GL context here: a draw that reached the GL would crash.
    EXPECT_EQ(art.Draw(1920, 1080, input, 0.0f, 0.016f), 0);
    EXPECT_EQ(art.pressedButton, -1);
    EXPECT_TRUE(art.sparks.empty());
}

TEST(MenuArtShine, TheBandCrossesDuringTheFirst1Point4SecondsOfEvery5) {
    struct Case {
        float time;
        float position;
    };
    // The cases fit position = t mod 5 - 0.2 while t mod 5 is below 1.4, and -1 otherwise. For
    // example, 5.5 gives 0.5 - 0.2 = 0.3, and exactly 1.4 already gives -1.
    const Case cases[] = {
        {0.0f, -0.2f}, {0.7f, 0.5f}, {1.39f, 1.19f}, {5.5f, 0.3f}, {1.4f, -1.0f}, {1.41f, -1.0f},
        {3.0f, -1.0f}, {4.99f, -1.0f}, {6.4f, -1.0f}, {9.99f, -1.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(render::CharacterShinePosition(c.time), c.position, 1e-4f) << c.time;
}

MenuArt ArtWithSites(int count) {
    MenuArt art;
    // The sites are 6 pixels apart on row 600.
    for (int i = 0; i < count; ++i) art.sparkSites.push_back({1000 + 6 * i, 600});
    return art;
}

TEST(MenuArtSparks, OneSecondSpawns55SparksUpToTheCapOf400) {
    struct Case {
        size_t alive;
        size_t after;
        float accumulatorLeft;
    };
    // At the cap the loop gives up one more whole spark before it stops.
    const Case cases[] = {{0, 55, 0.0f}, {300, 355, 0.0f}, {380, 400, 34.0f}, {400, 400, 54.0f}};
    for (const Case& c : cases) {
        MenuArt art = ArtWithSites(50);
        MenuArt::Spark lasting;
        // A life of 100 keeps these sparks from expiring during the 1 second step, so the count
        // only grows.
        lasting.life = 100.0f;
        art.sparks.assign(c.alive, lasting);
        // From the later test, the arguments are dt, scale, offsetX and offsetY.
        art.UpdateSparks(1.0f, 1.0f, 0.0f, 0.0f);
        EXPECT_EQ(art.sparks.size(), c.after) << c.alive << " alive";
        EXPECT_FLOAT_EQ(art.spawnAccumulator, c.accumulatorLeft) << c.alive << " alive";
        // Each live spark is drawn as one quad of 6 vertices.
        EXPECT_EQ(art.vertices.size(), 6 * c.after) << c.alive << " alive";
    }
    MenuArt bare;
    bare.UpdateSparks(1.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(bare.sparks.empty()) << "no sites, no sparks";
}

TEST(MenuArtSparks, ASparkTakesItsDrawsInTheOrderSiteVelocityLifeSizeColour) {
    MenuArt art = ArtWithSites(7);
    // An accumulator of 1 with a dt of 0 spawns exactly one spark.
    art.spawnAccumulator = 1.0f;
    uint32_t state = art.randomState;
    float r[6];
    // The test replays the generator six times from the same state. The final check shows that
    // each spark consumes exactly six draws.
    for (float& draw : r) draw = NextRand01(state);
    art.UpdateSparks(0.0f, 1.0f, 0.0f, 0.0f);
    ASSERT_EQ(art.sparks.size(), 1u);
    const MenuArt::Spark& spark = art.sparks[0];
    const MenuArt::SparkSite& site = art.sparkSites[size_t(std::floor(r[0] * 7.0f))];
    EXPECT_EQ(spark.x, float(site.x));
    EXPECT_EQ(spark.y, float(site.y));
    // For draws in [0, 1), vx runs from -9.1 to 16.9 and vy from -18 to -60, so sparks move up the
    // screen. Life runs from 1.1 to 2.8 and size from 2 to 6.5. The blue channel b is 0.35 only
    // when the sixth draw is below 0.25.
    EXPECT_FLOAT_EQ(spark.vx, (r[1] - 0.35f) * 26.0f);
    EXPECT_FLOAT_EQ(spark.vy, -18.0f - r[2] * 42.0f);
    EXPECT_FLOAT_EQ(spark.life, r[3] * 1.7f + 1.1f);
    EXPECT_FLOAT_EQ(spark.size, r[4] * 4.5f + 2.0f);
    EXPECT_EQ(spark.b, r[5] >= 0.25f ? 1.0f : 0.35f);
    EXPECT_EQ(spark.age, 0.0f);
    EXPECT_EQ(art.randomState, state);
}

TEST(MenuArtSparks, ExpiredSparksAreReplacedByTheLastAndTheRestMoveAndSlow) {
    MenuArt art;  // no sites: nothing spawns
    const auto spark = [](float x, float age, float life) {
        MenuArt::Spark s;
        s.x = x;
        s.y = 100.0f;
        s.vx = 10.0f;
        s.vy = -20.0f;
        s.age = age;
        s.life = life;
        s.size = 4.0f;
        return s;
    };
    art.sparks = {spark(1.0f, 0.95f, 1.0f), spark(2.0f, 0.0f, 2.0f), spark(3.0f, 1.95f, 2.0f), spark(4.0f, 0.5f, 2.0f)};
    // After the 0.1 step, the first spark's age is 1.05 against a life of 1, and the third's is
    // 2.05 against a life of 2, so both expire. The last spark moves into the first slot. The
    // third is then last and is simply dropped, leaving sparks 4 and 2.
    art.UpdateSparks(0.1f, 2.0f, 10.0f, 20.0f);
    ASSERT_EQ(art.sparks.size(), 2u);
    EXPECT_FLOAT_EQ(art.sparks[0].x, 4.0f + 1.0f) << "the last spark took the first slot";
    // The move uses the velocity from before this step's damping: 10 * 0.1 = 1 in x and -2 in y.
    // After moving, vx is scaled by 0.94 and vy by 0.96.
    EXPECT_FLOAT_EQ(art.sparks[1].x, 2.0f + 1.0f);
    EXPECT_FLOAT_EQ(art.sparks[1].y, 100.0f - 2.0f);
    EXPECT_FLOAT_EQ(art.sparks[1].vx, 10.0f * 0.94f);
    EXPECT_FLOAT_EQ(art.sparks[1].vy, -20.0f * 0.96f);

    // Squares of side size x scale around the scaled position, fading with the square of the life left.
    ASSERT_EQ(art.vertices.size(), 12u);
    // Spark 1's quad starts at vertex 6, and PushQuad puts its top-left corner first and its
    // bottom-right at the third vertex.
    const render::MenuArtVertex& topLeft = art.vertices[6];
    const render::MenuArtVertex& bottomRight = art.vertices[8];
    // The corner is offset + position * scale - size * scale / 2, so 10 + 6 - 4 = 12, and the side
    // is 4 * 2 = 8. Alpha is (1 - age / life)² = 0.95² = 0.9025.
    EXPECT_FLOAT_EQ(topLeft.x, 10.0f + 3.0f * 2.0f - 4.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 20.0f + 98.0f * 2.0f - 4.0f);
    EXPECT_FLOAT_EQ(bottomRight.x - topLeft.x, 8.0f);
    EXPECT_FLOAT_EQ(bottomRight.y - topLeft.y, 8.0f);
    EXPECT_FLOAT_EQ(topLeft.a, (1.0f - 0.1f / 2.0f) * (1.0f - 0.1f / 2.0f));
}

TEST(MenuArtQuad, SixVerticesCoverTheRectangleWithTheWholeTexture) {
    MenuArt art;
    // The arguments are x, y, width, height and then r, g, b, a. The rectangle runs from (10, 20)
    // to (40, 60). Its two triangles share the diagonal from top-left to bottom-right, with v = 0
    // along the top edge.
    art.PushQuad(10.0f, 20.0f, 30.0f, 40.0f, 0.5f, 0.6f, 0.7f, 0.8f);
    ASSERT_EQ(art.vertices.size(), 6u);
    const float expected[6][4] = {{10, 20, 0, 0}, {40, 20, 1, 0}, {40, 60, 1, 1},
                                  {10, 20, 0, 0}, {40, 60, 1, 1}, {10, 60, 0, 1}};
    for (int i = 0; i < 6; ++i) {
        const render::MenuArtVertex& v = art.vertices[size_t(i)];
        EXPECT_EQ(v.x, expected[i][0]) << i;
        EXPECT_EQ(v.y, expected[i][1]) << i;
        EXPECT_EQ(v.u, expected[i][2]) << i;
        EXPECT_EQ(v.v, expected[i][3]) << i;
        EXPECT_EQ(v.a, 0.8f) << i;
    }
}

// An RGBA picture, transparent except for the given alphas.
struct Picture {
    int32_t width, height;
    std::vector<uint8_t> rgba;
    // All bytes start at 0: transparent black.
    Picture(int32_t w, int32_t h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    void SetAlpha(int32_t x, int32_t y, uint8_t alpha) {
        rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = alpha;
    }
};

// The mask is always 960 x 540, whatever the picture size. Pixel (2, 2) maps to cell (1, 1) at
// 961, and (14, 8) maps to cell (7, 4) at 4 * 960 + 7. Alpha 23 at (4, 2) is below the threshold,
// and odd coordinates such as (3, 3) are never sampled.
TEST(MenuArtLayers, TheHitMaskSamplesEverySecondPixelAtAlpha24AndUp) {
    Picture picture(15, 9);
    picture.SetAlpha(2, 2, 24);
    picture.SetAlpha(4, 2, 23);
    picture.SetAlpha(3, 3, 255);  // between samples
    picture.SetAlpha(14, 8, 255);
    const std::vector<uint8_t> mask = render::BuildHitMask(picture.rgba.data(), picture.width, picture.height);
    ASSERT_EQ(mask.size(), size_t(960 * 540));
    std::vector<size_t> set;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != 0) set.push_back(i);
    }
    EXPECT_EQ(set, (std::vector<size_t>{1 * 960 + 1, 4 * 960 + 7}));
}

// Only pixels whose x and y are both multiples of 6 are checked, and alpha must be at least 128,
// so 127 at (0, 0) is out. The scan goes row by row, so (12, 0) comes before (6, 6). New sites are
// appended and the existing entries are kept.
TEST(MenuArtLayers, SparkSitesAreOpaquePixelsOnTheSixPixelGridRowByRow) {
    Picture picture(19, 13);
    picture.SetAlpha(6, 6, 128);
    picture.SetAlpha(0, 0, 127);
    picture.SetAlpha(12, 0, 200);
    picture.SetAlpha(7, 6, 255);  // off the grid
    picture.SetAlpha(18, 12, 255);
    std::vector<MenuArt::SparkSite> sites{{-1, -1}};
    render::AppendSparkSites(picture.rgba.data(), picture.width, picture.height, sites);
    ASSERT_EQ(sites.size(), 4u);
    EXPECT_EQ(sites[0].x, -1) << "appended after what was there";
    EXPECT_EQ(sites[1].x, 12);
    EXPECT_EQ(sites[1].y, 0);
    EXPECT_EQ(sites[2].x, 6);
    EXPECT_EQ(sites[2].y, 6);
    EXPECT_EQ(sites[3].x, 18);
    EXPECT_EQ(sites[3].y, 12);
}

}  // namespace menu_art_test
