// The vault screen: its layout, the odds, the offer cards and their BUY buttons, the picked items,
// the confirmation dialog and the action each button returns.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screen_driver.h"
#include "ui/menu_palette.h"
#include "ui/vault_screen.h"
#include "ui/vault_settings.h"

namespace vaultscreentest {

using uitest::ScreenDriver;

menu::VaultScreenView Demo()
{
    menu::VaultScreenView view;
    view.demo = true;
    view.shopReady = true;
    view.coins = 1000;
    view.rarityCounts[0] = 65;
    view.rarityCounts[1] = 25;
    view.rarityCounts[2] = 9;
    view.rarityCounts[3] = 1;
    view.vaultCount = 3;
    view.offers = {{"random_head", "MYSTERY HAT", 250, "HEAD"},
                   {"random_back", "MYSTERY BACKPIECE", 400, "BACK"},
                   {"random_waist", "MYSTERY BELT", 550, "WAIST"}};
    return view;
}

struct Screen {
    ScreenDriver d;
    vault::VaultSettings settings;
    menu::VaultScreenView view = Demo();
    std::string chosen;

    auto Draw()
    {
        return [this] { return menu::DrawVaultScreen(d.ctx, settings, view, chosen); };
    }
    void Idle() { d.Idle(Draw()); }
    uint32_t ClickText(const char* label, size_t index = 0)
    {
        Idle();
        return d.ClickText(label, Draw(), index);
    }
};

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

    const menu::VaultLayout small = menu::VaultPanelLayout(150.0f, 300.0f);
    EXPECT_FLOAT_EQ(small.panelWidth, 51.0f);
    EXPECT_FLOAT_EQ(small.panelHeight, 252.0f);
    EXPECT_FLOAT_EQ(small.viewportWidth, 64.0f);  // never narrower
}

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

    s.view.rarityCounts[0] = s.view.rarityCounts[1] = s.view.rarityCounts[2] = s.view.rarityCounts[3] = 0;
    s.Idle();
    EXPECT_EQ(s.d.Count("--"), 4u);
}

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
                if (run.text == c.lines[i] && run.y > lastY && (!found || run.y < found->y)) found = run;
            }
            ASSERT_TRUE(found) << c.lines[i];
            EXPECT_LE(found->x + found->Width(), layout.panelX + layout.panelWidth - 168.0f) << c.lines[i];
            EXPECT_TRUE(uitest::ShowsAs(found->colour, std::string(c.lines[i]).rfind("A RANDOM", 0) == 0 ? menu::kGrey : menu::kRed));
            lastY = found->y;
        }
    }
}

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

TEST(VaultScreen, LongLabelsShrinkAndCardsStopAboveMainMenu)
{
    Screen s;
    s.view.offers.clear();
    for (int i = 0; i < 12; ++i) {
        s.view.offers.push_back({"o" + std::to_string(i), i == 0 ? "A VERY LONG OFFER NAME INDEED" : "HAT", 10, "HEAD"});
    }
    s.Idle();
    const auto label = s.d.Find("A VERY LONG OFFER NAME INDEED");
    ASSERT_TRUE(label);
    EXPECT_FLOAT_EQ(label->scale, 1.25f);
    EXPECT_FLOAT_EQ(s.d.Find("HAT")->scale, 2.25f);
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
            s.view.picked = {{"TOP HAT", 3}};
            s.Idle();
            const menu::VaultLayout layout = menu::VaultPanelLayout(float(window.width), float(window.height));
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
                bottom = std::max(bottom, text.y + 8.0f * text.scale);
            }
            EXPECT_EQ(shown, status);
            const auto hat = s.d.Find("TOP HAT");
            ASSERT_TRUE(hat);
            EXPECT_GT(hat->y, bottom);
        }
    }
}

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
    s.view.picked = {{"TOP HAT", 1}};
    EXPECT_EQ(s.ClickText("BUY 400"), menu::kVaultBuy);
    EXPECT_EQ(s.chosen, "random_back");
    EXPECT_EQ(s.ClickText("MAIN MENU"), menu::kVaultMainMenu);
    EXPECT_EQ(s.ClickText("MOVE"), menu::kVaultMove);
    EXPECT_EQ(s.ClickText("DELETE (1)"), menu::kVaultDelete);
    EXPECT_EQ(s.ClickText("DESTROY ALL"), menu::kVaultDestroyAll);

    s.view.confirmation = menu::kConfirmDestroyAll;
    s.Idle();
    EXPECT_TRUE(s.d.AllLabels("MAIN MENU", false));
    EXPECT_TRUE(s.d.AllLabels("MOVE", false));
    EXPECT_EQ(s.ClickText("DESTROY"), menu::kVaultConfirm);
    EXPECT_EQ(s.ClickText("CANCEL"), menu::kVaultCancel);
}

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
        s.view.picked.assign(c.picked, menu::VaultPick{"HAT", 0});
        s.Idle();
        EXPECT_TRUE(s.d.Has(c.title));
        EXPECT_TRUE(s.d.Has(c.warning));
        EXPECT_TRUE(s.d.Has("THIS CANNOT BE UNDONE"));
    }
}

}  // namespace vaultscreentest
