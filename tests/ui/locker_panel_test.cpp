// The locker panel: groups by slot class, tiles and what a click on one wears, takes off or
// swaps, worn outlines and badges, scrolling, captions and the footer's lines, and the worn
// positions' queue rule itself.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/tuning.h"
#include "screen_driver.h"
#include "ui/loadout_screen.h"
#include "ui/locker_panel.h"
#include "ui/menu_palette.h"

namespace lockerpaneltest {

using uitest::ScreenDriver;
using uitest::SolidRect;
using Positions = std::array<std::string, kLoadoutPositions>;

// The background of a tile whose item is worn; kTileFill below is that of a tile that is not.
constexpr uint32_t kWornFill = 0xff3a4a2e;
constexpr uint32_t kTileFill = 0xff40322c;
// The panel at (100, 100), 536 x 400: tiles 50 pixels, 54 apart; the list from y = 122 to 500.
constexpr float kX = 100.0f;
constexpr float kY = 100.0f;
constexpr float kW = 536.0f;
constexpr float kTile = 50.0f;
constexpr float kPitch = 54.0f;
// Tile tops of the first row of each group while every group has one row.
constexpr float kHeadRow = 152.0f;
// A group whose tiles fit one row takes 96 pixels, one 54-pixel pitch plus 42 for its heading, so
// the groups run head, back, waist, then other, one under the next.
constexpr float kBackRow = kHeadRow + 96.0f;
constexpr float kOtherRow = kHeadRow + 3.0f * 96.0f;

// Five entries whose position in the vector is their catalogue index: 0 to 2 are head, 3 back, 4
// waist; locker items in these tests name an entry by that index, as {"h1", 0} for the top hat.
AccessoryCatalogue Catalogue()
{
    AccessoryCatalogue catalogue;
    const struct {
        const char* id;
        const char* name;
        AccessorySlot slot;
    } entries[] = {{"top_hat", "TOP HAT", kSlotHead}, {"crown", "CROWN", kSlotHead}, {"halo", "HALO", kSlotHead},
                   {"cape", "CAPE", kSlotBack},       {"belt", "BELT", kSlotWaist}};
    for (const auto& e : entries) {
        AccessoryDef def;
        def.id = e.id;
        def.displayName = e.name;
        def.slot = e.slot;
        catalogue.push_back(def);
    }
    return catalogue;
}

// Each test starts from a signed-in, loaded locker of capacity 100 with no items, and an empty
// loadout state.
class LockerPanel : public ::testing::Test {
protected:
    ScreenDriver d;
    AccessoryCatalogue catalogue = Catalogue();
    menu::LockerView locker;
    menu::LoadoutScreenState state;
    // The panel's height; a test lowers it so the list must scroll.
    float height = 400.0f;

    void SetUp() override
    {
        locker.catalogue = &catalogue;
        locker.capacity = 100;
        locker.signedIn = 1;
        locker.loaded = 1;
    }

    // The lambda captures the fixture, so each frame reads locker, state and height as they are
    // then, and changes a test makes between frames are drawn.
    auto Draw()
    {
        return [this] { menu::DrawLockerPanel(d.ctx, kX, kY, kW, height, locker, state); };
    }

    void Idle() { d.Idle(Draw()); }
    void Hover(float x, float y) { d.Frame(ScreenDriver::At(x, y), Draw()); }
    // Tile j of a group whose first row starts at `row`.
    static float TileX(int j) { return kX + float(j % 10) * kPitch; }
    static float TileY(float row, int j) { return row + float(j / 10) * kPitch; }
    // Adding 25, half a tile, puts the pointer on the tile's centre.
    void ClickTile(float row, int j) { d.Click(TileX(j) + 25.0f, TileY(row, j) + 25.0f, Draw()); }
    void HoverTile(float row, int j) { Hover(TileX(j) + 25.0f, TileY(row, j) + 25.0f); }

    // Exact float comparison works because every expected position is a sum of whole pixels.
    bool HasRect(float x, float y, float w, float h, uint32_t colour) const
    {
        for (const SolidRect& r : d.Rects()) {
            if (r.x == x && r.y == y && r.w == w && r.h == h && r.colour == colour) return true;
        }
        return false;
    }
    // The 2-pixel green outline of the tile at (x, y): its top and left edges.
    bool Outlined(float x, float y) const
    {
        // The left edge starts 2 pixels down and is kTile - 4 tall, so it does not overlap the top
        // and bottom bars; only these two edges are checked.
        return HasRect(x, y, kTile, 2.0f, menu::kGreen) && HasRect(x, y + 2.0f, 2.0f, kTile - 4.0f, menu::kGreen);
    }
    // The badge number drawn on the tile at (x, y), or "" when it has none.
    std::string Badge(float x, float y) const
    {
        for (const uitest::TextRun& run : d.Texts()) {
            // The badge sits near the tile's top-right corner, 12 in from its right edge and 4
            // down.
            if (run.x == x + kTile - 12.0f && run.y == y + 4.0f) return run.text;
        }
        return "";
    }
};

// Head items share positions 0 and 1, back uses 2 and waist 3; wearing into a full pair drops
// position 0, moves position 1 up and puts the new name last.
TEST(ToggleWornItem, WearsTakesOffAndSwapsOldestFirst)
{
    const struct {
        Positions before;
        AccessorySlot slot;
        const char* name;
        Positions after;
    } cases[] = {
        {{"", "", "", ""}, kSlotHead, "a", {"a", "", "", ""}},
        {{"a", "", "", ""}, kSlotHead, "b", {"a", "b", "", ""}},
        {{"", "b", "", ""}, kSlotHead, "c", {"c", "b", "", ""}},     // the first free position
        {{"a", "b", "", ""}, kSlotHead, "a", {"b", "", "", ""}},     // the later one moves up
        {{"a", "b", "", ""}, kSlotHead, "b", {"a", "", "", ""}},
        {{"a", "b", "", ""}, kSlotHead, "c", {"b", "c", "", ""}},    // the oldest is dropped
        {{"a", "", "x", ""}, kSlotBack, "y", {"a", "", "y", ""}},
        {{"a", "", "x", ""}, kSlotBack, "x", {"a", "", "", ""}},
        {{"", "", "", ""}, kSlotWaist, "w", {"", "", "", "w"}},
        {{"a", "", "", ""}, kSlotHead, "", {"a", "", "", ""}},       // the empty name is nothing
        {{"a", "", "", ""}, kSlotNone, "z", {"a", "", "", ""}},      // no positions
    };
    for (const auto& c : cases) {
        Positions positions = c.before;
        menu::ToggleWornItem(positions, c.slot, c.name, "");
        EXPECT_EQ(positions, c.after) << int(c.slot) << " " << c.name;
    }
}

// Head offers two positions, back and waist one each; no Other group is drawn while no item falls
// outside the catalogue, and nothing needs scrolling.
TEST_F(LockerPanel, AnEmptyLockerShowsThreeEmptyGroupsAndSaysSo)
{
    Idle();
    EXPECT_EQ(d.Count("NOTHING YET"), 3u);
    EXPECT_TRUE(d.Has("HEAD  (0)"));
    EXPECT_TRUE(d.Has("BACK  (0)"));
    EXPECT_TRUE(d.Has("WAIST  (0)"));
    EXPECT_FALSE(d.Has("OTHER  (0)"));
    EXPECT_TRUE(d.Has("WEARING 0 OF 2"));
    EXPECT_EQ(d.Count("WEARING 0 OF 1"), 2u);
    EXPECT_TRUE(d.Has("0 / 100 SLOTS"));
    EXPECT_TRUE(d.Has("NOTHING HERE YET"));
    EXPECT_FALSE(d.Has("WHEEL TO SCROLL"));
    // The slot count sits right-aligned on the panel's edge.
    EXPECT_EQ(d.Find("0 / 100 SLOTS")->x + d.Find("0 / 100 SLOTS")->Width(), kX + kW);
}

// The footer line depends on sign-in, loading and whether any item is held, but always lands at y
// = 510, just below the panel's 400-pixel height.
TEST_F(LockerPanel, TheFooterSaysWhyNothingIsShown)
{
    const struct {
        uint8_t signedIn, loaded;
        bool items;
        const char* line;
    } cases[] = {
        {0, 0, false, "SIGN IN TO KEEP AN INVENTORY"},
        {1, 0, false, "FETCHING YOUR INVENTORY..."},
        {1, 1, false, "NOTHING HERE YET"},
        {1, 1, true, "NOTHING WORN"},
    };
    for (const auto& c : cases) {
        locker.signedIn = c.signedIn;
        locker.loaded = c.loaded;
        locker.items.clear();
        // An item is held but none is worn, so the footer says nothing is worn rather than that
        // the locker is empty.
        if (c.items) locker.items.push_back({"a", 0});
        Idle();
        ASSERT_TRUE(d.Find(c.line)) << c.line;
        EXPECT_EQ(d.Find(c.line)->y, kY + 378.0f + 32.0f);
    }
    EXPECT_TRUE(d.Has("CLICK AN ITEM TO WEAR IT"));
}

TEST_F(LockerPanel, WornTilesAreGreenAndOutlinedAndHeadTilesCarryTheirOrder)
{
    // h1 and h2 are head items, c1 the cape (back) and b1 the belt (waist); the belt is held but
    // not worn.
    locker.items = {{"h1", 0}, {"h2", 1}, {"c1", 3}, {"b1", 4}};
    // Positions 0 and 1 hold the head items, 2 the back item; position 3, the waist, stays empty.
    state.worn = {"h2", "h1", "c1", ""};
    Idle();
    EXPECT_TRUE(HasRect(TileX(0), kHeadRow, kTile, kTile, kWornFill));
    EXPECT_TRUE(Outlined(TileX(0), kHeadRow));
    EXPECT_TRUE(Outlined(TileX(0), kBackRow));
    EXPECT_FALSE(Outlined(TileX(0), kBackRow + 96.0f));
    EXPECT_TRUE(HasRect(TileX(0), kBackRow + 96.0f, kTile, kTile, kTileFill));
    // h2 is worn in the first head position, so it is the older one.
    EXPECT_EQ(Badge(TileX(0), kHeadRow), "2");
    // The badge is the worn position plus one: h1 in position 1 shows "2".
    EXPECT_EQ(Badge(TileX(1), kHeadRow), "1");
    EXPECT_EQ(Badge(TileX(0), kBackRow), "");  // one position: no order to show
    EXPECT_TRUE(d.Has("WEARING 2 OF 2"));
    EXPECT_EQ(d.Find("WEARING 2 OF 2")->colour, menu::kGreen);
    EXPECT_EQ(d.Find("WEARING 0 OF 1")->colour, menu::kGrey);
    // Nothing under the mouse: the footer lists what is worn, two to a row.
    EXPECT_TRUE(d.Has("WORN IN THIS LOADOUT"));
    ASSERT_TRUE(d.Find("HEAD  CROWN"));
    ASSERT_TRUE(d.Find("BACK  CAPE"));
    // The footer lists worn items in position order, two columns split at the panel's middle, x =
    // 368: CROWN, then TOP HAT to its right, then CAPE on the next row 20 pixels lower.
    EXPECT_EQ(d.Find("HEAD  TOP HAT")->x, kX + kW / 2.0f);
    EXPECT_EQ(d.Find("BACK  CAPE")->y, d.Find("HEAD  CROWN")->y + 20.0f);
}

TEST_F(LockerPanel, ClickingWearsTakesOffAndSwapsTheOlderOne)
{
    locker.items = {{"h1", 0}, {"h2", 1}, {"h3", 2}, {"c1", 3}};
    Idle();
    // Trace: h1, then h2 fill both head positions; h3 drops the oldest, h1, leaving h2 and h3.
    ClickTile(kHeadRow, 0);
    ClickTile(kHeadRow, 1);
    EXPECT_EQ(state.worn, (Positions{"h1", "h2", "", ""}));
    ClickTile(kHeadRow, 2);
    EXPECT_EQ(state.worn, (Positions{"h2", "h3", "", ""}));
    Idle();
    EXPECT_EQ(Badge(TileX(1), kHeadRow), "1");
    EXPECT_EQ(Badge(TileX(2), kHeadRow), "2");
    // Taking h2 off moves h3 up into position 0; the cape then goes to the back position 2.
    ClickTile(kHeadRow, 1);
    EXPECT_EQ(state.worn, (Positions{"h3", "", "", ""}));
    ClickTile(kBackRow, 0);
    EXPECT_EQ(state.worn, (Positions{"h3", "", "c1", ""}));
}

// A press that follows some typing is read a frame later: it wears the tile it was made on, though
// the pointer has left the tile by then.
TEST_F(LockerPanel, APressReadAFrameLaterWearsTheTileItWasMadeOn)
{
    locker.items = {{"h1", 0}, {"h2", 1}, {"h3", 2}, {"c1", 3}};
    Idle();
    // The press comes in the same input as typed text ending in ui::kPressEdit; the next frame's
    // pointer is far off at (10, 10), yet the worn item is h2, the tile pressed on.
    ui::Input typed = ScreenDriver::At(TileX(1) + 25.0f, TileY(kHeadRow, 1) + 25.0f);
    typed.text = std::string("x") + ui::kPressEdit;
    typed.mouseDown = 1;
    d.Frame(typed, Draw());
    d.Frame(ScreenDriver::At(10.0f, 10.0f), Draw());
    EXPECT_EQ(state.worn, (Positions{"h2", "", "", ""}));
}

TEST_F(LockerPanel, ClickingASecondCopyOfSomethingWornTakesTheWornOneOff)
{
    // Both copies point at catalogue entry 0, so the click on "second" clears the position "first"
    // holds instead of wearing a second top hat.
    locker.items = {{"first", 0}, {"second", 0}};
    state.worn = {"first", "", "", ""};
    Idle();
    ClickTile(kHeadRow, 1);
    EXPECT_EQ(state.worn, (Positions{"", "", "", ""}));
}

TEST_F(LockerPanel, ItemsNotInTheCatalogueAreOtherUnknownAndCannotBeWorn)
{
    // Indexes -1 and 99 both fall outside the five-entry catalogue, so both go to the Other group.
    locker.items = {{"lost", -1}, {"future", 99}};
    Idle();
    EXPECT_TRUE(d.Has("OTHER  (2)"));
    EXPECT_EQ(d.Count("UNKNOWN"), 2u);
    EXPECT_FALSE(d.Has("WEARING 0 OF 0"));
    // The pointer stays on the unknown tile after the click, which is why its caption is still
    // shown, with no wear and no preview (-1).
    ClickTile(kOtherRow, 1);
    EXPECT_EQ(state.worn, (Positions{"", "", "", ""}));
    EXPECT_EQ(state.previewAccessory, -1);
    EXPECT_TRUE(d.Has("UNKNOWN ITEM"));
    EXPECT_TRUE(d.Has("AN ACCESSORY  -  NOT IN THIS VERSION OF THE GAME"));
}

TEST_F(LockerPanel, TheCaptionNamesTheItemUnderTheMouseAndWhatAClickWouldDo)
{
    locker.items = {{"h1", 0}, {"h2", 1}, {"h3", 2}, {"c1", 3}, {"c2", 3}};
    const struct {
        Positions worn;
        float row;
        int tile;
        const char* name;
        const char* line;
        // The catalogue index of the hovered tile, which the panel sets as the preview.
        int32_t preview;
    } cases[] = {
        {{"", "", "", ""}, kHeadRow, 0, "TOP HAT", "HEAD ACCESSORY  -  CLICK TO WEAR IT", 0},
        {{"h1", "", "", ""}, kHeadRow, 0, "TOP HAT", "HEAD ACCESSORY  -  CLICK TO TAKE IT OFF", 0},
        {{"h1", "h2", "", ""}, kHeadRow, 2, "HALO", "HEAD ACCESSORY  -  CLICK TO SWAP IT FOR THE OLDER ONE", 2},
        {{"", "", "c1", ""}, kBackRow, 1, "CAPE", "BACK ACCESSORY  -  CLICK TO SWAP IT IN", 3},
    };
    // Last case: the cape c1 holds the single back position, so hovering the second cape (tile 1,
    // also index 3) offers to swap it in.
    for (const auto& c : cases) {
        state.worn = c.worn;
        HoverTile(c.row, c.tile);
        EXPECT_TRUE(d.Has(c.name)) << c.line;
        EXPECT_TRUE(d.Has(c.line)) << c.line;
        EXPECT_EQ(state.previewAccessory, c.preview) << c.line;
        EXPECT_FALSE(d.Has("WORN IN THIS LOADOUT"));
        EXPECT_EQ(state.worn, c.worn);  // hovering changes nothing
    }
}

TEST_F(LockerPanel, TheWheelScrollsByOneTileRowAndStopsAtTheEnd)
{
    // Items take indexes 0, 1, 2 in turn, so all 25 are head items: three rows of 10, 10 and 5,
    // leaving back and waist empty at 96 pixels each.
    for (int i = 0; i < 25; ++i) locker.items.push_back({"h" + std::to_string(i), i % 3});
    // The list is 200 - 22 = 178 tall, from y = 122 to 300.
    height = 200.0f;  // a list of 178 pixels over content of 3 x 54 + 42 + 2 x 96 = 396
    Idle();
    EXPECT_TRUE(d.Has("WHEEL TO SCROLL"));
    // Only whole tiles show: two of the three rows.
    EXPECT_TRUE(HasRect(TileX(0), kHeadRow + kPitch, kTile, kTile, kTileFill));
    // The third row would span 260 to 310, past the list's bottom at 300, so it is left out.
    EXPECT_FALSE(HasRect(TileX(0), kHeadRow + 2.0f * kPitch, kTile, kTile, kTileFill));
    // The scroll track runs beside the panel, at x = 636 + 6, the list's full height.
    EXPECT_TRUE(HasRect(kX + kW + 6.0f, kY + 22.0f, 3.0f, 178.0f, 0xff382c28));

    ui::Input wheel = ScreenDriver::At(300.0f, 200.0f);
    // A wheel of -1 scrolls down one row: the first row would sit at 98, above the list's top, and
    // the third row moves up to 206.
    wheel.wheel = -1.0f;
    d.Frame(wheel, Draw());
    EXPECT_FLOAT_EQ(state.scroll, kPitch);
    EXPECT_FALSE(HasRect(TileX(0), kHeadRow - kPitch, kTile, kTile, kTileFill));
    EXPECT_TRUE(HasRect(TileX(0), kHeadRow + kPitch, kTile, kTile, kTileFill));

    // Ten rows would be 540 pixels; the scroll stops at 396 - 178 = 218.
    wheel.wheel = -10.0f;
    d.Frame(wheel, Draw());
    EXPECT_FLOAT_EQ(state.scroll, 396.0f - 178.0f);
    // The thumb sits at the bottom of the track.
    const float thumb = 178.0f * 178.0f / 396.0f;
    // The thumb is 178 x 178 / 396, about 80 pixels, its bottom on the track's bottom at y = 300.
    EXPECT_TRUE(HasRect(kX + kW + 6.0f, kY + 22.0f + 178.0f - thumb, 3.0f, thumb, menu::kGrey));

    // The wheel outside the list leaves it where it is.
    wheel = ScreenDriver::At(10.0f, 10.0f);
    wheel.wheel = 5.0f;
    d.Frame(wheel, Draw());
    EXPECT_FLOAT_EQ(state.scroll, 396.0f - 178.0f);
}

TEST_F(LockerPanel, ATileWithAnIconShowsItInPlaceOfTheName)
{
    // One icon slot per catalogue entry; only entry 1, the crown, gets one, drawn as a single quad
    // of six vertices while the top hat keeps its wrapped name.
    std::vector<SheetIcon> icons(5);
    icons[1] = SheetIcon{9, 4, 4, 512, 512, 1, 0};
    locker.icons = &icons;
    locker.items = {{"h1", 0}, {"h2", 1}};
    Idle();
    EXPECT_EQ(d.spriteVertices, 6u);
    EXPECT_TRUE(d.Has("TOP"));
    EXPECT_FALSE(d.Has("CROWN"));
}

TEST(BuildLockerView, NamesItemsByIdAndFindsTheirCatalogueEntries)
{
    const AccessoryCatalogue catalogue = Catalogue();
    // The view names each item by its first field, and finds the catalogue index by the second:
    // "cape" is entry 3, "monocle" matches none and gets -1.
    const std::vector<net::LockerItem> items = {{"17", "cape", "rare"}, {"18", "monocle", "common"}};
    const menu::LockerView view = menu::BuildLockerView(items, 40, true, false, catalogue, nullptr);
    ASSERT_EQ(view.items.size(), 2u);
    EXPECT_EQ(view.items[0].name, "17");
    EXPECT_EQ(view.items[0].index, 3);
    EXPECT_EQ(view.items[1].index, -1);
    EXPECT_EQ(view.capacity, 40);
    EXPECT_EQ(view.signedIn, 1);
    EXPECT_EQ(view.loaded, 0);
    EXPECT_EQ(view.catalogue, &catalogue);
}

TEST(DrawWrappedName, OneWordALineCentredAndShrunkUntilTheWidestFits)
{
    const struct {
        const char* name;
        size_t lines;
        float scale;
    } cases[] = {{"BIG TOP HAT", 3, 1.0f}, {"CAPE", 1, 1.0f}, {"HANDLEBARS", 1, 0.5f},
                 {"ANTIDISESTABLISHMENT", 1, 0.5f}};
    for (const auto& c : cases) {
        ScreenDriver d;
        d.Idle([&] { menu::DrawWrappedName(d.ctx, c.name, 10.0f, 20.0f, 50.0f, 50.0f, menu::kGrey); });
        const std::vector<uitest::TextRun> runs = d.Texts();
        ASSERT_EQ(runs.size(), c.lines) << c.name;
        const float lineHeight = 10.0f * c.scale + 2.0f;
        // Worked case: "BIG TOP HAT" at scale 1 gives three lines of 12 pixels, so the first
        // line's top is 20 + (50 - 36) / 2 = 27; each run's centre is at 10 + 50 / 2 = 35.
        const float firstY = 20.0f + (50.0f - float(c.lines) * lineHeight) / 2.0f;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_FLOAT_EQ(runs[i].scale, c.scale) << c.name;
            EXPECT_NEAR(runs[i].y, firstY + float(i) * lineHeight, 0.5f) << c.name;
            EXPECT_NEAR(runs[i].x + runs[i].Width() / 2.0f, 35.0f, 0.5f) << c.name;
        }
    }
}

// On the accessories tab the loadout screen draws the locker panel in place of the weapon details,
// so no weapon wording appears.
TEST(LoadoutAccessoriesTab, ShowsTheLockerWithItsWornOutlines)
{
    ScreenDriver d;
    const AccessoryCatalogue catalogue = Catalogue();
    menu::LockerView locker;
    locker.catalogue = &catalogue;
    locker.signedIn = 1;
    locker.loaded = 1;
    locker.items = {{"h1", 0}, {"h2", 1}};
    menu::LoadoutScreenState state;
    state.tab = menu::kLoadoutTabAccessories;
    state.worn = {"h2", "", "", ""};
    static const tune::Tuning tuning{};
    int32_t armour = 0, primary = 1, secondary = 8, power = 0;
    d.Idle([&] {
        return menu::DrawLoadoutScreen(d.ctx, tuning, armour, primary, secondary, power, state, locker, 3.0, {}, {},
                                       {});
    });
    EXPECT_TRUE(d.Has("HEAD  (2)"));
    EXPECT_TRUE(d.Has("WORN IN THIS LOADOUT"));
    size_t greenEdges = 0;
    // A 2-pixel green rect, counted whether it is a horizontal or a vertical edge.
    for (const SolidRect& r : d.Rects()) greenEdges += r.colour == menu::kGreen && (r.w == 2.0f || r.h == 2.0f) ? 1 : 0;
    EXPECT_GE(greenEdges, 4u);  // the worn tile's outline, besides the chosen slot's
    EXPECT_FALSE(d.Has("MAGAZINE"));
}

}  // namespace lockerpaneltest
