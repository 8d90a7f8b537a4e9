// The vault screen: its layout, the odds, the offer cards and their BUY buttons, the picked items,
// the confirmation dialog and the action each button returns.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/ui_box_record.h"
#include "screen_driver.h"
#include "support/ui_box_checks.h"
#include "ui/front_end_fit.h"
#include "ui/menu_palette.h"
#include "ui/smallest_window.h"
#include "ui/vault_screen.h"
#include "ui/vault_settings.h"

namespace vaultscreentest {

using uitest::ScreenDriver;

// Builds the view every test starts from: a demo shop that is ready, with 1000 coins and three
// offers priced 250, 400 and 550 (one each for HEAD, BACK and WAIST). The four rarity counts add
// up to 100, so each count is also its percentage (65, 25, 9 and 1), which the odds test relies
// on.
menu::VaultScreenView Demo()
{
    menu::VaultScreenView view;
    view.demo = true;
    view.shopReady = true;
    view.coins = 1000;
    // Index 0 through 3 are the rarity tiers that RarityColour clamps to, as the colour test
    // shows.
    view.rarityCounts[0] = 65;
    view.rarityCounts[1] = 25;
    view.rarityCounts[2] = 9;
    view.rarityCounts[3] = 1;
    // Three items is far below full, so buying is limited only by coins in the default view.
    view.vaultCount = 3;
    view.offers = {{"random_head", "MYSTERY HAT", 250, "HEAD"},
                   {"random_back", "MYSTERY BACKPIECE", 400, "BACK"},
                   {"random_waist", "MYSTERY BELT", 550, "WAIST"}};
    return view;
}

// Holds one driver, settings and view for each test, so a test changes `view` between frames and
// sees the result in the next drawn frame. `chosen` is where DrawVaultScreen writes the offer id a
// BUY click picks.
struct Screen {
    ScreenDriver d;
    vault::VaultSettings settings;
    menu::VaultScreenView view = Demo();
    std::string chosen;

    // The lambda captures `this`, so a Screen must stay where it is while a frame drawn from it
    // runs. Each call draws with whatever `view` holds at that moment.
    auto Draw()
    {
        return [this] { return menu::DrawVaultScreen(d.ctx, settings, view, chosen); };
    }
    void Idle() { d.Idle(Draw()); }
    // Draws an idle frame before clicking, so the label is looked up in the layout the current
    // view produces. `index` picks among several texts with the same label.
    uint32_t ClickText(const char* label, size_t index = 0)
    {
        Idle();
        return d.ClickText(label, Draw(), index);
    }
};

// For 1600 x 900 the panel is 460 wide, with 24 px of margin on the right. The scene viewport
// starts 24 px from the left, and 72 px of margins (24 on each side and 24 between the two areas)
// leave it 1600 - 460 - 72 = 1068 wide.
TEST(VaultScreen, LayoutSplitsTheWindowIntoSceneAndPanel)
{
    const menu::VaultLayout wide = menu::VaultPanelLayout(1600.0f, 900.0f);
    EXPECT_FLOAT_EQ(wide.panelWidth, 460.0f);
    EXPECT_FLOAT_EQ(wide.panelHeight, 820.0f);
    EXPECT_FLOAT_EQ(wide.panelX, 1600.0f - 460.0f - 24.0f);
    EXPECT_FLOAT_EQ(wide.panelY, 40.0f);
    EXPECT_FLOAT_EQ(wide.viewportX, 24.0f);
    EXPECT_FLOAT_EQ(wide.viewportY, 40.0f);
    EXPECT_FLOAT_EQ(wide.viewportWidth, 1600.0f - 460.0f - 72.0f);
    EXPECT_FLOAT_EQ(wide.viewportHeight, 820.0f);

    // At 150 x 300 the formula would give the scene 150 - 51 - 72 = 27 px, so its width is held at
    // the 64 px minimum instead.
    const menu::VaultLayout small = menu::VaultPanelLayout(150.0f, 300.0f);
    EXPECT_FLOAT_EQ(small.panelWidth, 51.0f);
    EXPECT_FLOAT_EQ(small.panelHeight, 252.0f);
    EXPECT_FLOAT_EQ(small.viewportWidth, 64.0f);  // never narrower
}

// The expected words read, from the high byte to the low byte, as alpha ff, then blue, green and
// red, so (1.0, 0.5, 0.0) packs to ff 00 7f ff. Index -3 clamps to tier 0, and index 9 clamps to
// tier 3, which is pure blue, so it gives 0xffff0000.
TEST(VaultScreen, RarityColoursAreOpaqueAndClamped)
{
    vault::VaultSettings settings;
    settings.rarityColours[0] = glm::vec3(1.0f, 0.5f, 0.0f);
    settings.rarityColours[3] = glm::vec3(0.0f, 0.0f, 1.0f);
    EXPECT_EQ(menu::RarityColour(settings, 0), 0xff007fffu);
    EXPECT_EQ(menu::RarityColour(settings, -3), 0xff007fffu);
    EXPECT_EQ(menu::RarityColour(settings, 9), 0xffff0000u);
}

TEST(VaultScreen, OddsShowPercentagesOrDashes)
{
    Screen s;
    s.Idle();
    for (const char* odds : {"65%", "25%", "9%", "1%"}) EXPECT_TRUE(s.d.Has(odds)) << odds;
    EXPECT_TRUE(s.d.Has("LEGENDARY"));

    // With every count at zero there is no percentage to show, so each of the four tiers shows
    // "--" instead.
    s.view.rarityCounts[0] = s.view.rarityCounts[1] = s.view.rarityCounts[2] = s.view.rarityCounts[3] = 0;
    s.Idle();
    EXPECT_EQ(s.d.Count("--"), 4u);
}

// Each row gives the first card's button text and whether it is enabled, whether the last (550)
// card is enabled, and which red note appears under the unaffordable cards and how many times.
// With 300 coins only the 250 offer can be bought, which leaves two notes. A vault count of 100
// disables all three cards. While busy, every BUY label turns to "..." and DESTROY ALL is disabled
// as well.
TEST(VaultScreen, BuyButtonsFollowCoinsRoomAndBusy)
{
    const struct {
        const char* name;
        int32_t coins;
        int32_t vaultCount;
        bool busy;
        const char* firstButton;
        bool firstEnabled;
        bool lastEnabled;
        const char* note;  // under every card that cannot be bought; null: none
        size_t notes;
    } cases[] = {
        {"rich", 1000, 3, false, "BUY 250", true, true, nullptr, 0},
        {"short", 300, 3, false, "BUY 250", true, false, "NOT ENOUGH COINS", 2},
        {"full vault", 1000, 100, false, "BUY 250", false, false, "YOUR VAULT IS FULL", 3},
        {"busy", 1000, 3, true, "...", false, false, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        s.view.coins = c.coins;
        s.view.vaultCount = c.vaultCount;
        s.view.busy = c.busy;
        s.Idle();
        const auto first = s.d.Find(c.firstButton);
        ASSERT_TRUE(first);
        // An enabled BUY button draws dark text on its fill, and a disabled one draws its text in
        // the disabled colour.
        EXPECT_EQ(first->colour, c.firstEnabled ? ui::kLabelDarkText : ui::kDisabledText);  // dark on green
        if (c.busy) {
            EXPECT_EQ(s.d.Count("..."), 3u);
            EXPECT_TRUE(s.d.AllLabels("DESTROY ALL", false));
        } else {
            EXPECT_TRUE(s.d.AllLabels("BUY 550", c.lastEnabled));
        }
        if (c.note != nullptr) {
            EXPECT_EQ(s.d.Count(c.note), c.notes);
            EXPECT_TRUE(uitest::ShowsAs(s.d.Find(c.note)->colour, menu::kRed));
        }
    }
}

// Under a card the player can buy stands what it sells; under one he cannot, why not.
TEST(VaultScreen, EveryCardThePlayerCanBuySaysWhatItSells)
{
    // `lines` lists the text expected under each card in card order. Affordable or signed-out
    // cards describe what they sell in grey, and cards the player cannot pay for say why in red.
    const struct {
        const char* name;
        int32_t coins;
        bool signedIn, demo;
        std::vector<const char*> lines;  // HEAD, BACK, WAIST
    } cases[] = {
        {"demo, rich", 1000, false, true,
         {"A RANDOM HEAD ACCESSORY", "A RANDOM BACK ACCESSORY", "A RANDOM WAIST ACCESSORY"}},
        {"signed in, short", 300, true, false, {"A RANDOM HEAD ACCESSORY", "NOT ENOUGH COINS", "NOT ENOUGH COINS"}},
        {"signed out", 0, false, false,
         {"A RANDOM HEAD ACCESSORY", "A RANDOM BACK ACCESSORY", "A RANDOM WAIST ACCESSORY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen s;
        // The smallest window, where the panel is narrowest: each line ends left of its BUY button.
        s.d.width = 1280;
        s.d.height = 720;
        // At 1280 x 720 the panel is at its narrowest, so this is where the descriptions are most
        // likely to run into the BUY buttons.
        const menu::VaultLayout layout = menu::VaultPanelLayout(1280.0f, 720.0f);
        s.view.coins = c.coins;
        s.view.signedIn = c.signedIn;
        s.view.demo = c.demo;
        s.Idle();
        float lastY = -1.0f;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // The lines in card order, down the panel.
            std::optional<uitest::TextRun> found;
            for (const uitest::TextRun& run : s.d.Texts()) {
                // Takes the highest matching run that is still below the previous match. This lets
                // repeated texts such as two "NOT ENOUGH COINS" be matched to their cards in
                // order, from the top of the panel down.
                if (run.text == c.lines[i] && run.y > lastY && (!found || run.y < found->y)) found = run;
            }
            ASSERT_TRUE(found) << c.lines[i];
            // Keeps 168 px at the panel's right edge free for the card's BUY button.
            EXPECT_LE(found->x + found->Width(), layout.panelX + layout.panelWidth - 168.0f) << c.lines[i];
            // A line starting with "A RANDOM" is a description and must be grey. Any other line is
            // a reason the card cannot be bought and must be red.
            EXPECT_TRUE(uitest::ShowsAs(found->colour, std::string(c.lines[i]).rfind("A RANDOM", 0) == 0 ? menu::kGrey : menu::kRed));
            lastY = found->y;
        }
    }
}

// Without a shop the cards are still listed, but their BUY buttons are disabled. The message
// changes from asking the player to sign in to a grey "opening" line once signedIn is set.
TEST(VaultScreen, SignedOutShowsTheShopClosedAndTheOffersDescribed)
{
    Screen s;
    s.view.demo = false;
    s.view.shopReady = false;
    s.Idle();
    EXPECT_TRUE(s.d.Has("SIGN IN TO USE THE SHOP"));
    EXPECT_TRUE(s.d.Has("A RANDOM HEAD ACCESSORY"));
    EXPECT_TRUE(s.d.AllLabels("BUY 250", false));

    s.view.signedIn = true;
    s.Idle();
    EXPECT_TRUE(s.d.Has("OPENING THE SHOP..."));
    EXPECT_EQ(s.d.Find("OPENING THE SHOP...")->colour, menu::kGrey);
    EXPECT_TRUE(s.d.Has("spend what you have earned"));
}

// The long label is drawn at scale 1.25, while "HAT" keeps the larger 2.25. With 12 offers only
// some cards are drawn: at least one and fewer than ten. Every BUY label must sit more than 20 px
// above MAIN MENU.
TEST(VaultScreen, LongLabelsShrinkAndCardsStopAboveMainMenu)
{
    Screen s;
    s.view.offers = {{"o0", "A VERY LONG OFFER NAME INDEED", 10, "HEAD"}, {"o1", "HAT", 10, "HEAD"}};
    s.Idle();
    const auto label = s.d.Find("A VERY LONG OFFER NAME INDEED");
    ASSERT_TRUE(label);
    EXPECT_FLOAT_EQ(label->scale, 1.25f);
    EXPECT_FLOAT_EQ(s.d.Find("HAT")->scale, 2.25f);

    // More offers than the panel holds.
    s.view.offers.clear();
    for (int i = 0; i < 12; ++i) s.view.offers.push_back({"o" + std::to_string(i), "HAT", 10, "HEAD"});
    s.Idle();
    const auto mainMenu = s.d.Find("MAIN MENU");
    ASSERT_TRUE(mainMenu);
    size_t cards = 0;
    for (const auto& text : s.d.Texts()) {
        if (text.text != "BUY 10") continue;
        ++cards;
        EXPECT_LT(text.y, mainMenu->y - 20.0f);
    }
    EXPECT_GT(cards, 0u);
    EXPECT_LT(cards, 10u);
}

// A rarity of -1 means no tier, and then the error flag alone chooses between white and red. In
// the third case the 0u is never read, because rarity 2 sends the check to RarityColour.
TEST(VaultScreen, StatusLineTakesItsColour)
{
    const struct {
        int32_t rarity;
        bool error;
        uint32_t colour;
    } cases[] = {{-1, false, menu::kWhite}, {-1, true, menu::kRed}, {2, false, 0u}};
    for (const auto& c : cases) {
        Screen s;
        s.view.status = {"YOU GOT A HAT", c.rarity, c.error};
        s.Idle();
        const auto status = s.d.Find("YOU GOT A HAT");
        ASSERT_TRUE(status);
        EXPECT_TRUE(uitest::ShowsAs(status->colour, c.rarity >= 0 ? menu::RarityColour(s.settings, c.rarity) : c.colour));
    }
}

// A status line of any length stays inside the panel's column, in every window: smaller where that
// is enough, else broken into lines at its spaces, every word kept in order, and what follows it
// starts below its last line.
TEST(VaultScreen, AStatusLineOfAnyLengthFitsTheColumn)
{
    const char* const statuses[] = {
        "YOU GOT A HAT",
        "MOVED 12 ITEMS TO YOUR INVENTORY - FULL, 3 LEFT",
        "The account server did not answer in time. Check your connection and try again in a moment.",
    };
    // The windows run from 1920 x 1080 down to 1024 x 768, so the column narrows and the longest
    // status must wrap.
    const struct {
        int32_t width, height;
    } windows[] = {{1920, 1080}, {1600, 900}, {1280, 720}, {1024, 768}};
    for (const auto& window : windows) {
        for (const char* status : statuses) {
            SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << " " << status);
            Screen s;
            s.d.width = window.width;
            s.d.height = window.height;
            s.view.status = {status, -1, false};
            // A picked item is added so the test can check that the text after the status starts
            // below the status's last line.
            s.view.picked = {{"TOP HAT", 3}};
            s.Idle();
            const menu::VaultLayout layout = menu::VaultPanelLayout(float(window.width), float(window.height));
            // The status column runs 24 px inside the panel on each side.
            const float left = layout.panelX + 24.0f, right = layout.panelX + layout.panelWidth - 24.0f;
            std::string shown;
            float bottom = 0.0f;
            for (const uitest::TextRun& text : s.d.Texts()) {
                // The status line's pieces: white, at the column's left edge, below the coins.
                if (text.colour != menu::kWhite || std::abs(text.x - left) > 0.6f || text.y < layout.panelY + 132.0f)
                    continue;
                EXPECT_LE(text.x + text.Width(), right + 0.6f) << text.text;
                EXPECT_GE(text.scale, 1.25f) << text.text;
                shown += (shown.empty() ? "" : " ") + text.text;
                // A text's height is taken as 8 units times its scale, so a run at scale 1.25 ends
                // 10 px below its y.
                bottom = std::max(bottom, text.y + 8.0f * text.scale);
            }
            // Joining the pieces with single spaces must give back the exact status. This works
            // because these test statuses contain only single spaces.
            EXPECT_EQ(shown, status);
            const auto hat = s.d.Find("TOP HAT");
            ASSERT_TRUE(hat);
            EXPECT_GT(hat->y, bottom);
        }
    }
}

// The boxes the screen drew in one idle frame of the window `width` x `height`.
render::UiBoxRecord RecordFrame(Screen& s, int32_t width, int32_t height)
{
    // `boxes` is recorded only during this one idle frame. The pointer is cleared again before
    // returning, so no later frame writes into a record that has left scope.
    render::UiBoxRecord boxes;
    s.d.width = width;
    s.d.height = height;
    s.d.ctx.batch.record = &boxes;
    s.Idle();
    s.d.ctx.batch.record = nullptr;
    return boxes;
}

// A button as the widgets draw one: an outline with its own label centred in it right after.
std::vector<const render::UiBox*> Buttons(const render::UiBoxRecord& boxes)
{
    // Takes each outline that is followed immediately by a text whose centre is within 1 px of the
    // outline's centre in both axes. Outlines that are not followed by their own label are not
    // counted as buttons.
    std::vector<const render::UiBox*> buttons;
    for (size_t i = 0; i + 1 < boxes.size(); ++i) {
        const render::UiBox& box = boxes[i];
        const render::UiBox& label = boxes[i + 1];
        if (box.kind != render::UiBoxKind::Outline || label.kind != render::UiBoxKind::Text) continue;
        if (std::abs(label.x + label.w / 2.0f - (box.x + box.w / 2.0f)) <= 1.0f &&
            std::abs(label.y + label.h / 2.0f - (box.y + box.h / 2.0f)) <= 1.0f)
            buttons.push_back(&box);
    }
    return buttons;
}

bool Overlap(const render::UiBox& a, const render::UiBox& b)
{
    // Uses strict comparisons, so boxes that only share an edge do not count as overlapping.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every text of the panel inside it, every text off every button but its own label, no two texts
// over each other, nothing outside the window, every label readable on its fill.
testing::AssertionResult PanelHoldsItsTexts(const render::UiBoxRecord& boxes, int32_t width, int32_t height)
{
    // The checks run in order: the whole frame inside the window, each text inside its own box,
    // then each label readable on its fill. The first one that fails is returned, and only after
    // all three pass are panel containment and button overlap checked.
    const menu::VaultLayout layout = menu::VaultPanelLayout(float(width), float(height));
    testing::AssertionResult window = testsupport::FitsFramebuffer(boxes, float(width), float(height));
    if (!window) return window;
    testing::AssertionResult own = testsupport::TextsFitTheirBoxes(boxes);
    if (!own) return own;
    testing::AssertionResult readable = testsupport::LabelsReadOnTheirFills(boxes);
    if (!readable) return readable;
    const std::vector<const render::UiBox*> buttons = Buttons(boxes);
    // MAIN MENU and DESTROY ALL are always drawn, so fewer than two buttons means the button
    // detection itself failed to match.
    if (buttons.size() < 2) return testing::AssertionFailure() << "no MAIN MENU and DESTROY ALL buttons seen";
    for (const render::UiBox& text : boxes) {
        if (text.kind != render::UiBoxKind::Text) continue;
        // A text belongs to the panel when its centre lies more than 2 px right of the scene
        // viewport's right edge. Panel texts must then stay half a pixel inside the panel on every
        // side.
        const bool inPanel = text.x + text.w / 2.0f > layout.viewportX + layout.viewportWidth + 2.0f;
        if (inPanel && (text.x < layout.panelX + 0.5f || text.y < layout.panelY + 0.5f ||
                        text.x + text.w > layout.panelX + layout.panelWidth - 0.5f ||
                        text.y + text.h > layout.panelY + layout.panelHeight - 0.5f))
            return testing::AssertionFailure() << testsupport::DescribeBox(text) << " leaves the panel";
        for (const render::UiBox* button : buttons) {
            // A text counts as a button's label when it lies within the button's width and its
            // vertical centre is within 1 px of the button's. Any other text that touches a button
            // is a failure.
            const bool label = text.x >= button->x && text.x + text.w <= button->x + button->w &&
                               std::abs(text.y + text.h / 2.0f - (button->y + button->h / 2.0f)) <= 1.0f;
            if (!label && Overlap(text, *button))
                return testing::AssertionFailure() << testsupport::DescribeBox(text) << " lies over the button "
                                                   << testsupport::DescribeBox(*button);
        }
    }
    return testing::AssertionSuccess();
}

// The status line as shown: the red texts at the column's left edge, joined by spaces.
std::string ShownStatus(const render::UiBoxRecord& boxes, const menu::VaultLayout& layout)
{
    // The big test gives every status the error flag, so its pieces are red. White texts are
    // dropped first, then any text that does not show as red, then any text not starting at the
    // column's left edge within 0.6 px.
    std::string shown;
    for (const render::UiBox& text : boxes) {
        if (text.kind != render::UiBoxKind::Text || text.colour == menu::kWhite) continue;
        if (!uitest::ShowsAs(text.colour, menu::kRed)) continue;
        if (std::abs(text.x - (layout.panelX + 24.0f)) > 0.6f) continue;
        shown += (shown.empty() ? "" : " ") + text.text;
    }
    return shown;
}

// Used to compare a cut status with its source no matter where the lines were broken.
std::string WithoutSpaces(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Words as wrapped lines give them back: one space apart.
std::string OneSpaceApart(const std::string& text)
{
    // Drops leading spaces and collapses each run of spaces to one. For example, "A  -  B" becomes
    // "A - B", which is the same as splitting into words and joining them again.
    std::string spaced;
    for (const char c : text) {
        if (c != ' ' || (!spaced.empty() && spaced.back() != ' ')) spaced += c;
    }
    return spaced;
}

bool Shows(const render::UiBoxRecord& boxes, const std::string& text)
{
    // Matches only a text box whose whole text equals `text`, not one that merely contains it.
    return std::any_of(boxes.begin(), boxes.end(), [&](const render::UiBox& box) {
        return box.kind == render::UiBoxKind::Text && box.text == text;
    });
}

// Every window the game allows (the smallest and larger, odd sizes among them, and the sizes a
// window made smaller anyway is laid out at), every kind of shop, status lines from none to longer
// than any the game says, and from no picked item to a whole vault's: every text of the screen
// inside its panel and off its buttons. Up to the longest status line the game itself writes, the
// whole line shows, every offer has its card, and the picked items show their count (or the one
// item's name) and the inventory line.
TEST(VaultScreen, EveryTextStaysInsideThePanelAndOffItsButtonsAtEverySize)
{
    // Ten heights from 730 to 883 in steps of 17 are added at width 1280. Windows below the
    // smallest size are replaced by the size FitFrontEnd lays them out at. This makes 27 windows,
    // each drawn for 5 shops, 7 statuses and 4 picked sets.
    std::vector<std::pair<int32_t, int32_t>> windows = {
        {ui::kSmallestWindowWidth, ui::kSmallestWindowHeight},
        {1366, 768}, {1600, 900}, {1920, 1080}, {1281, 721}, {1300, 745}, {1440, 810}, {1536, 864},
        {1280, 800}, {1280, 1024}, {1680, 1050}, {2560, 1080}, {2560, 1440}, {3840, 2160}};
    for (int32_t height = 730; height < 900; height += 17) windows.push_back({1280, height});
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{800, 600}, std::pair{1920, 600}}) {
        const ui::FrontEndFit fit = ui::FitFrontEnd(width, height);
        windows.push_back({fit.width, fit.height});
    }

    const std::vector<menu::VaultOffer> demoOffers = Demo().offers;
    // The account service's shop.
    const std::vector<menu::VaultOffer> serviceOffers = {{"top_hat", "Top Hat", 150, "HEAD"},
                                                         {"halo", "Halo", 400, "HEAD"},
                                                         {"jetpack", "Jetpack", 600, "BACK"},
                                                         {"banner", "Banner", 250, "BACK"},
                                                         {"utility_belt", "Utility Belt", 200, "WAIST"}};
    // Ten offers are more than the panel can show, so this shop skips the check that every card is
    // drawn.
    std::vector<menu::VaultOffer> mostOffers;
    for (int i = 0; i < 10; ++i) mostOffers.push_back({"o" + std::to_string(i), "MYSTERY HAT", 250, "HEAD"});
    const struct {
        const char* name;
        bool signedIn, shopReady, demo;
        const std::vector<menu::VaultOffer>* offers;
        bool everyCard;  // every offer has its card at every size
    } shops[] = {
        {"demo", false, true, true, &demoOffers, true},
        {"signed in", true, true, false, &serviceOffers, true},
        {"signed out", false, false, false, &demoOffers, true},
        {"opening", true, false, false, &serviceOffers, true},
        {"the most offers", true, true, false, &mostOffers, false},
    };

    const std::string longestSaid =
        "The account server did not answer in time. Check your connection and try again in a moment.";
    const struct {
        std::string text;
        bool whole;  // the game writes lines this long itself; longer ones may be cut
    } statuses[] = {
        {"", true},
        {"YOU GOT UTILITY BELT  -  LEGENDARY", true},
        {"MOVED UTILITY BELT TO YOUR INVENTORY - FULL, 99 LEFT", true},
        {"Your vault is full. Claim or destroy something first.", true},
        {longestSaid, true},
        {longestSaid + " " + longestSaid + " " + longestSaid, false},
        {std::string(150, 'W'), false},
    };

    const char* const names[] = {"TOP HAT", "HALO", "JETPACK", "BANNER", "UTILITY BELT"};
    std::vector<menu::VaultPick> wholeVault;
    for (int i = 0; i < 100; ++i) wholeVault.push_back({names[i % 5], i % 4});
    // The sets run from none, to one item (whose name is shown), to five items, to a hundred items
    // cycling five names over rarities 0 to 3.
    const std::vector<menu::VaultPick> pickedSets[] = {
        {},
        {{"UTILITY BELT", 2}},
        {{"TOP HAT", 3}, {"HALO", 0}, {"JETPACK", 1}, {"BANNER", 2}, {"UTILITY BELT", 0}},
        wholeVault,
    };

    for (const auto& [width, height] : windows) {
        const menu::VaultLayout layout = menu::VaultPanelLayout(float(width), float(height));
        for (const auto& shop : shops) {
            for (const auto& status : statuses) {
                for (const std::vector<menu::VaultPick>& picked : pickedSets) {
                    SCOPED_TRACE(testing::Message() << width << "x" << height << ", " << shop.name << ", status of "
                                                    << status.text.size() << ", " << picked.size() << " picked");
                    Screen s;
                    s.view.signedIn = shop.signedIn;
                    s.view.shopReady = shop.shopReady;
                    s.view.demo = shop.demo;
                    s.view.offers = *shop.offers;
                    // With 100000 coins every offer is affordable, and with 100 of 200 items in
                    // the vault it is not full. Any card that is missing therefore points to
                    // layout, not to a disabled button.
                    s.view.coins = 100000;
                    // The error flag makes the status red, which is what ShownStatus picks out.
                    s.view.status = {status.text, -1, true};
                    s.view.picked = picked;
                    s.view.vaultCount = 100;
                    s.view.vaultCapacity = 200;
                    s.view.inventoryCount = 4;
                    s.view.inventoryCapacity = 40;
                    const render::UiBoxRecord boxes = RecordFrame(s, width, height);
                    // ASSERT stops this case at the first frame that breaks containment, so its
                    // own trace is the one reported.
                    ASSERT_TRUE(PanelHoldsItsTexts(boxes, width, height));

                    if (shop.everyCard) {
                        for (const menu::VaultOffer& offer : *shop.offers) {
                            EXPECT_TRUE(Shows(boxes, "BUY " + std::to_string(offer.price))) << offer.label;
                        }
                    }
                    const std::string shown = ShownStatus(boxes, layout);
                    if (status.whole) {
                        // A line that fits even the narrowest column (38 letters at the smallest
                        // scale) keeps its spaces; wrapped lines give the words back one space apart.
                        EXPECT_EQ(shown, status.text.size() <= 38 ? status.text : OneSpaceApart(status.text));
                    } else {
                        // Its beginning, whole or cut short with "..".
                        std::string said = WithoutSpaces(shown);
                        // A trailing ".." marks a cut and is removed. What is left must match the
                        // start of the status with spaces removed, or the whole status when there
                        // was no cut.
                        const bool cut = said.size() >= 2 && said.compare(said.size() - 2, 2, "..") == 0;
                        if (cut) said.resize(said.size() - 2);
                        EXPECT_FALSE(said.empty());
                        EXPECT_EQ(said, WithoutSpaces(status.text).substr(0, cut ? said.size() : std::string::npos));
                    }
                    if (picked.size() == 1) {
                        EXPECT_TRUE(Shows(boxes, picked[0].name));
                    } else if (picked.size() > 1) {
                        EXPECT_TRUE(Shows(boxes, std::to_string(picked.size()) + " ITEMS PICKED"));
                    }
                    // The inventory line, with its two spaces, appears exactly when at least one
                    // item is picked.
                    EXPECT_EQ(Shows(boxes, "INVENTORY  4 / 40"), !picked.empty());
                }
            }
        }
    }
}

// A sentence from the account server may break its own lines: the panel reads it as one and breaks
// it where its column needs.
TEST(VaultScreen, AStatusLineWithItsOwnLineBreaksStaysOneParagraph)
{
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        Screen s;
        // The newline and the tab are read as spaces, so the shown status comes back as one
        // sentence with single spaces.
        s.view.status = {"Your vault is full.\nClaim or destroy\tsomething first.", -1, true};
        s.view.picked = {{"TOP HAT", 3}, {"HALO", 0}};
        const render::UiBoxRecord boxes = RecordFrame(s, width, height);
        EXPECT_TRUE(PanelHoldsItsTexts(boxes, width, height));
        EXPECT_EQ(ShownStatus(boxes, menu::VaultPanelLayout(float(width), float(height))),
                  "Your vault is full. Claim or destroy something first.");
    }
}

// A single pick is shown by name in its rarity's colour, along with the word "OMEGA" and a delete
// button counting one. With five picks only the first three names are listed (so "C" appears but
// "D" does not), and the other two become "AND 2 MORE". With 100 items in the inventory, the
// inventory-full line appears.
TEST(VaultScreen, PickedItemsAndTheInventoryLine)
{
    Screen s;
    s.view.picked = {{"TOP HAT", 3}};
    s.view.inventoryCount = 4;
    s.Idle();
    EXPECT_TRUE(uitest::ShowsAs(s.d.Find("TOP HAT")->colour, menu::RarityColour(s.settings, 3)));
    EXPECT_TRUE(s.d.Has("OMEGA"));
    EXPECT_TRUE(s.d.Has("INVENTORY  4 / 100"));
    EXPECT_TRUE(s.d.Has("DELETE (1)"));

    s.view.picked = {{"A", 0}, {"B", 1}, {"C", 0}, {"D", 2}, {"E", 0}};
    s.view.inventoryCount = 100;
    s.Idle();
    EXPECT_TRUE(s.d.Has("5 ITEMS PICKED"));
    EXPECT_TRUE(s.d.Has("C"));
    EXPECT_FALSE(s.d.Has("D"));
    EXPECT_TRUE(s.d.Has("AND 2 MORE"));
    EXPECT_TRUE(s.d.Has("YOUR INVENTORY IS FULL"));
}

TEST(VaultScreen, ButtonsReturnTheirActions)
{
    Screen s;
    // One picked item is needed so that MOVE and DELETE (1) are drawn.
    s.view.picked = {{"TOP HAT", 1}};
    // Clicking the second offer's BUY returns the buy action and also writes that offer's id into
    // `chosen`.
    EXPECT_EQ(s.ClickText("BUY 400"), menu::kVaultBuy);
    EXPECT_EQ(s.chosen, "random_back");
    EXPECT_EQ(s.ClickText("MAIN MENU"), menu::kVaultMainMenu);
    EXPECT_EQ(s.ClickText("MOVE"), menu::kVaultMove);
    EXPECT_EQ(s.ClickText("DELETE (1)"), menu::kVaultDelete);
    EXPECT_EQ(s.ClickText("DESTROY ALL"), menu::kVaultDestroyAll);

    // While a confirmation is open, the screen's own buttons are disabled and only the dialog's
    // DESTROY and CANCEL answer clicks.
    s.view.confirmation = menu::kConfirmDestroyAll;
    s.Idle();
    EXPECT_TRUE(s.d.AllLabels("MAIN MENU", false));
    EXPECT_TRUE(s.d.AllLabels("MOVE", false));
    EXPECT_EQ(s.ClickText("DESTROY"), menu::kVaultConfirm);
    EXPECT_EQ(s.ClickText("CANCEL"), menu::kVaultCancel);
}

// The delete dialog counts picked items and the destroy dialog counts the vault. Both switch
// between singular and plural at one: "1 ITEM" with "IT", and two or more with "ITEMS" and "THEY".
TEST(VaultScreen, DialogWordsFollowTheCount)
{
    const struct {
        int32_t confirmation;
        int32_t vaultCount;
        size_t picked;
        const char* title;
        const char* warning;
    } cases[] = {
        {menu::kConfirmDeletePicked, 5, 1, "DELETE 1 ITEM?", "IT WILL BE GONE FOR GOOD"},
        {menu::kConfirmDeletePicked, 5, 2, "DELETE 2 ITEMS?", "THEY WILL BE GONE FOR GOOD"},
        {menu::kConfirmDestroyAll, 1, 0, "DESTROY EVERYTHING?", "ALL 1 ITEM IN YOUR VAULT WILL BE GONE FOR GOOD"},
        {menu::kConfirmDestroyAll, 7, 0, "DESTROY EVERYTHING?", "ALL 7 ITEMS IN YOUR VAULT WILL BE GONE FOR GOOD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Screen s;
        s.view.confirmation = c.confirmation;
        s.view.vaultCount = c.vaultCount;
        // Fills `picked` with `c.picked` copies of the same entry. Only the count matters to the
        // dialog's words.
        s.view.picked.assign(c.picked, menu::VaultPick{"HAT", 0});
        s.Idle();
        EXPECT_TRUE(s.d.Has(c.title));
        EXPECT_TRUE(s.d.Has(c.warning));
        EXPECT_TRUE(s.d.Has("THIS CANNOT BE UNDONE"));
    }
}

}  // namespace vaultscreentest
