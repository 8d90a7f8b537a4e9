// Every front-end screen laid out at the window sizes the game allows: the boxes the UI batch drew
// keep their texts apart and inside the framebuffer, long lists reach every entry, and the room
// lobby's tabs and bottom buttons stay put between its pages.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/tuning.h"
#include "lobby_fixtures.h"
#include "online/account_client.h"
#include "screen_driver.h"
#include "support/ui_box_checks.h"
#include "ui/connection_status.h"
#include "ui/loadout_screen.h"
#include "ui/room_browser.h"
#include "ui/room_lobby.h"
#include "ui/sign_in_screen.h"
#include "ui/skins_screen.h"
#include "ui/smallest_window.h"
#include "ui/stardust_store_screen.h"
#include "ui/title_screen.h"
#include "ui/update_screen.h"
#include "updater_failures.h"

namespace frontendlayouttest {

using uitest::ScreenDriver;

// A window size in pixels.
struct Size {
    int32_t width, height;
};

// What players supply, at the longest the game takes: a user name (shown on the title when there
// is no screen name), a screen name, an e-mail address and a kick reason as the server cuts it.
const char* const kLongestUserName = "SOMEBODY_WITH_THE_LONGEST_NAME32";
const char* const kLongestScreenName = "SOMEBODY WITH A LONG ONE";
const char* const kLongestEmail =
    "somebody.with.a.very.long.address.at.a.provider.that.allows.them.all@mail.subdomain.of.the.example.org.co.uk.invalid.xyz";
const char* const kLongestKickReason = "kicked by the host for being away from the keyboard far too long";

// Three window sizes, the last one the smallest the game allows. Every test below runs at all
// three.
const Size kSizes[] = {{1600, 900}, {1440, 810}, {ui::kSmallestWindowWidth, ui::kSmallestWindowHeight}};

// The boxes of one idle frame of `draw` at `size`.
template <class Draw>
render::UiBoxRecord Record(ScreenDriver& d, Size size, Draw draw, const ui::Input& input = ScreenDriver::Away())
{
    // The record pointer aims at this local only for the one frame. It is cleared before
    // returning, so later frames do not write into a record that no longer exists.
    render::UiBoxRecord boxes;
    d.width = size.width;
    d.height = size.height;
    d.ctx.batch.record = &boxes;
    d.Frame(input, draw);
    d.ctx.batch.record = nullptr;
    return boxes;
}

// Texts apart, inside the window, each inside its own button or panel and readable on its fill.
testing::AssertionResult Fits(const render::UiBoxRecord& boxes, Size size)
{
    // The checks run in order and the first failure is returned. The message therefore names which
    // rule broke: window bounds, own box, then contrast.
    const testing::AssertionResult window = testsupport::FitsFramebuffer(boxes, float(size.width), float(size.height));
    if (!window) return window;
    const testing::AssertionResult own = testsupport::TextsFitTheirBoxes(boxes);
    if (!own) return own;
    return testsupport::LabelsReadOnTheirFills(boxes);
}

// Returns the first text box whose text matches exactly, or null. The pointer is valid only while
// `boxes` lives.
const render::UiBox* FindText(const render::UiBoxRecord& boxes, const std::string& text)
{
    for (const render::UiBox& box : boxes) {
        if (box.kind == render::UiBoxKind::Text && box.text == text) return &box;
    }
    return nullptr;
}

// A set, so a text drawn more than once counts once.
std::set<std::string> TextsOf(const render::UiBoxRecord& boxes)
{
    std::set<std::string> texts;
    for (const render::UiBox& box : boxes) {
        if (box.kind == render::UiBoxKind::Text) texts.insert(box.text);
    }
    return texts;
}

// The pointer sits at (x, y) with the given wheel movement. The tests use -1 for one notch that
// scrolls down.
ui::Input WheelAt(float x, float y, float wheel)
{
    ui::Input input = ScreenDriver::At(x, y);
    input.wheel = wheel;
    return input;
}

// For each size, three title frames: no server shows no user name and no kick reason. Either
// address adds the longest user name and kick reason.
TEST(FrontEndLayout, TitleUpdateAndConnectionScreensFit)
{
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ScreenDriver d;
        for (const char* server : {"", "203.0.113.77:27015", "zell-war-europe-west-frankfurt-02.servers.example.com:27015"}) {
            const bool everything = server[0] != '\0';
            EXPECT_TRUE(Fits(Record(d, size,
                                    [&] {
                                        return menu::DrawTitleScreen(d.ctx, server, everything ? kLongestUserName : "",
                                                                     1.0, everything ? kLongestKickReason : nullptr);
                                    }),
                             size))
                << "server " << server;
        }
        // Every state's labels, with a short status line and with the longest sentences the updater
        // fails with, on both screens that show them.
        std::vector<std::string> messages = uitest::LongestUpdaterFailures();
        // A short message goes first, so each state is also checked with an ordinary line before
        // the longest failures.
        messages.insert(messages.begin(), "the update server did not answer in time");
        for (const std::string& message : messages) {
            // Every state value from 0 through 7, cast straight to the updater's state.
            for (int32_t state = 0; state <= 7; ++state) {
                net::Updater::Status status;
                status.state = static_cast<net::Updater::State>(state);
                // A newest build of 85 and 3 of 40 MiB downloaded. Each state thus has a build and
                // progress to show.
                status.latestBuild = 85;
                status.bytesDone = 3u << 20;
                status.bytesTotal = 40u << 20;
                status.message = message;
                // The update screen is drawn both as required and as optional.
                for (const bool required : {true, false}) {
                    EXPECT_TRUE(Fits(Record(d, size, [&] { return menu::DrawUpdateScreen(d.ctx, status, required); }),
                                     size))
                        << "update state " << state << (required ? ", required" : "") << ", " << message;
                }
                // The connection screen refuses with reason 2 for a server at build 85. This puts
                // it on its update path for every updater state.
                EXPECT_TRUE(Fits(Record(d, size,
                                        [&] {
                                            return menu::DrawConnectionStatus(d.ctx, "203.0.113.77:27015", 2.0f, 2, 41,
                                                                              85, true, status, 0);
                                        }),
                                 size))
                    << "connection screen, update state " << state << ", " << message;
            }
        }
    }
}

TEST(FrontEndLayout, EveryViewOfTheSignInScreenFits)
{
    struct View {
        const char* name;
        bool enabled;
        int32_t state;
        bool createMode;
    };
    // One view per account state the screen can show. "create" is signed out with the create form
    // open, and the first view has the account server switched off.
    const View views[] = {
        {"no account server", false, net::AccountClient::SignedOut, false},
        {"signed in", true, net::AccountClient::SignedIn, false},
        {"screen name", true, net::AccountClient::NeedsScreenName, false},
        {"code", true, net::AccountClient::AwaitingCode, false},
        {"create", true, net::AccountClient::SignedOut, true},
        {"sign in", true, net::AccountClient::Requesting, false},
    };
    for (const Size size : kSizes) {
        for (const View& view : views) {
            SCOPED_TRACE(std::string(view.name) + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            ScreenDriver d;
            net::AccountClient client;
            client.enabled = view.enabled;
            client.state = view.state;
            // The longest screen name, e-mail and a two-sentence message are set in every view,
            // whether or not that view shows them.
            client.account.screenName = kLongestScreenName;
            client.account.email = kLongestEmail;
            client.message = "The account server did not answer. Try again in a moment.";
            menu::AccountForm form;
            form.createMode = view.createMode;
            EXPECT_TRUE(Fits(Record(d, size, [&] { return menu::DrawAccountScreen(d.ctx, client, form, false); }),
                             size));
        }
    }
}

TEST(FrontEndLayout, TheStoreFits)
{
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // Both store modes get the same view, so each is filled with a skin offer and three
        // bundles.
        for (const int32_t mode : {menu::kStoreBundles, menu::kStoreSkinOffer}) {
            ScreenDriver d;
            menu::StoreView view;
            view.storeEnabled = true;
            view.mode = mode;
            view.stardust = 1250;
            view.skinTitle = "GOLD TRIM";
            view.suitTitle = "HEAVY";
            view.price = 300;
            for (int i = 0; i < 3; ++i) {
                // Bundles pack_0 to pack_2 cost 99, 199 and 299 for 100, 200 and 300. Only the
                // middle one has a nonzero last field.
                view.bundles.push_back({"pack_" + std::to_string(i), 99 + 100 * i, 100 * (i + 1), i == 1 ? 20 : 0});
            }
            EXPECT_TRUE(Fits(Record(d, size, [&] { return menu::DrawStardustStore(d.ctx, view, 1.0); }), size))
                << "mode " << mode;
        }
    }
}

// The loadout is drawn with the suit's skins and the drag hint beside it, as the game shows them.
TEST(FrontEndLayout, EveryTabOfTheLoadoutFitsBesideTheSkins)
{
    const tune::Tuning tuning{};
    // Four skins, one with an empty id, two with a first field of 1 and one with a price of 250.
    const menu::SuitSkins suit{"HEAVY",
                               {{"", "PLAIN", 1, 0},
                                {"gold_trim", "GOLD TRIM", 1, 0},
                                {"night", "NIGHT OPS", 0, 0},
                                {"ember", "EMBER", 0, 250}}};
    for (const Size size : kSizes) {
        for (int32_t armour = 0; armour < tune::Tuning::kArmorCount; ++armour) {
            // Every tab from 0 up to the accessories tab, for each armour and size.
            for (int32_t tab = 0; tab <= menu::kLoadoutTabAccessories; ++tab) {
                SCOPED_TRACE("tab " + std::to_string(tab) + ", armour " + std::to_string(armour) + " at " +
                             std::to_string(size.width) + "x" + std::to_string(size.height));
                ScreenDriver d;
                // The primary is the last weapon index.
                int32_t chosenArmour = armour, primary = tune::Tuning::kWeaponCount - 1, secondary = 1, power = 0;
                menu::LoadoutScreenState state;
                state.tab = tab;
                std::string selected, purchase;
                // The frame draws the skins, then the drag hint, then the loadout. The recorded
                // boxes therefore hold all three as the game shows them together.
                const render::UiBoxRecord boxes = Record(d, size, [&] {
                    menu::DrawSkinsScreen(d.ctx, suit, selected, 1.0, purchase);
                    menu::DrawLoadoutDragHint(d.ctx);
                    return menu::DrawLoadoutScreen(d.ctx, tuning, chosenArmour, primary, secondary, power, state,
                                                   menu::LockerView{}, 3.0, {}, {}, {});
                });
                EXPECT_TRUE(Fits(boxes, size));
                // The panel's figures and footer keep clear of MAIN MENU; the drag hint stays left of
                // the panel.
                const render::UiBox* mainMenu = FindText(boxes, "MAIN MENU");
                ASSERT_NE(mainMenu, nullptr);
                // The panel's left edge depends on the window width. The hint must end before it
                // and begin right of the skins panel.
                const float panelLeft = menu::LoadoutPanelLeft(float(size.width));
                const render::UiBox* hint = FindText(boxes, "HOLD RIGHT MOUSE AND DRAG TO TURN");
                ASSERT_NE(hint, nullptr);
                EXPECT_LE(hint->x + hint->w, panelLeft);
                EXPECT_GE(hint->x, menu::kSkinsPanelRight);
                // Any text at or right of the panel's left edge, other than MAIN MENU itself, must
                // end at least 8 above MAIN MENU's top.
                for (const render::UiBox& box : boxes) {
                    if (box.kind == render::UiBoxKind::Text && &box != mainMenu && box.x >= panelLeft) {
                        EXPECT_LE(box.y + box.h, mainMenu->y - 8.0f) << box.text;
                    }
                }
            }
        }
    }
}

TEST(FrontEndLayout, TheRoomBrowserShowsEightOfThirtyTwoRoomsAndScrollsToEveryOne)
{
    for (const Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        GameSession session;
        lobbytest::PutInLobby(session, lobbytest::ThirtyTwoRooms());
        session.lobby.notice = "that room is full";
        // The browser's first row is state that outlives the driver, so it is reset before each
        // size.
        menu::RoomBrowserFirstRow() = 0;
        ScreenDriver d;
        const auto draw = [&] { return menu::DrawRoomBrowser(d.ctx, session, true); };
        const float listX = float(size.width) / 2.0f, listY = float(size.height) / 2.0f;

        std::set<std::string> seen;
        // Forty frames: the first without the wheel, then one notch down each. That exceeds the 24
        // notches needed to reach the end, so the last frames also check that scrolling stops
        // there.
        for (int step = 0; step < 40; ++step) {
            const render::UiBoxRecord boxes = Record(d, size, draw, WheelAt(listX, listY, step == 0 ? 0.0f : -1.0f));
            ASSERT_TRUE(Fits(boxes, size)) << "after " << step << " wheel notches";
            int rows = 0;
            for (const std::string& text : TextsOf(boxes)) {
                if (text.rfind("ROOM NUMBER ", 0) == 0) {
                    seen.insert(text);
                    ++rows;
                }
            }
            EXPECT_EQ(rows, 8);
            // Every button's label stays inside its button.
            for (const render::UiBox& label : boxes) {
                // Room buttons are recognised as 110-wide rectangles. Each JOIN or IN GAME label
                // must sit wholly inside one of them.
                if (label.text != "JOIN" && label.text != "IN GAME") continue;
                bool inside = false;
                for (const render::UiBox& button : boxes) {
                    inside = inside || (button.kind == render::UiBoxKind::Rect && button.w == 110.0f &&
                                        label.x >= button.x && label.x + label.w <= button.x + button.w &&
                                        label.y >= button.y && label.y + label.h <= button.y + button.h);
                }
                EXPECT_TRUE(inside) << testsupport::DescribeBox(label);
            }
        }
        EXPECT_EQ(seen.size(), 32u);
        // With 8 rows showing, the last of 32 rooms is reached at first row 32 - 8 = 24.
        EXPECT_EQ(menu::RoomBrowserFirstRow(), 24);

        // The bar's arrow and a click on its track above the thumb go back up.
        d.ClickText("^", draw);
        EXPECT_EQ(menu::RoomBrowserFirstRow(), 23);
        const render::UiBoxRecord withArrow = Record(d, size, draw);
        const render::UiBox* up = FindText(withArrow, "^");
        ASSERT_NE(up, nullptr);
        // 24 below the arrow's top lands on the track above the thumb. That moves up 8 rows, a
        // whole window, from 23 to 15.
        d.Click(up->x + 2.0f, up->y + 24.0f, draw);
        EXPECT_EQ(menu::RoomBrowserFirstRow(), 15);
        // Fewer rooms than the window: the list starts again at the top.
        session.lobby.rooms.resize(5);
        EXPECT_TRUE(Fits(Record(d, size, draw), size));
        EXPECT_EQ(menu::RoomBrowserFirstRow(), 0);
    }
}

// Names as long as the server allows: "PLAYER01XXXXXX".
std::string MemberName(int i)
{
    // 100 + i + 1 with its first digit dropped gives two digits, "01" for i = 0. The name is then
    // padded with X to the longest length allowed.
    std::string name = "PLAYER" + std::to_string(100 + i + 1).substr(1);
    name.resize(net::kMaxPlayerNameLength, 'X');
    return name;
}

std::vector<net::LobbyMember> Members(int count, bool teams)
{
    std::vector<net::LobbyMember> members;
    for (int i = 0; i < count; ++i) {
        // With teams, members alternate between teams 0 and 1. Without teams all get 255.
        members.push_back(lobbytest::Member(uint8_t(i), teams ? uint8_t(i % 2) : uint8_t(255), i >= 4, ""));
        members.back().name = MemberName(i);
    }
    return members;
}

// Where the tabs and the bottom buttons are on a page.
std::vector<float> Controls(const render::UiBoxRecord& boxes)
{
    // The x and y of each control in a fixed order. A missing label adds a failure and leaves a
    // shorter list, so the two pages' lists no longer match.
    std::vector<float> where;
    for (const char* label : {"ROOM", "ADVANCED", "START MATCH", "LEAVE"}) {
        const render::UiBox* box = FindText(boxes, label);
        EXPECT_NE(box, nullptr) << label;
        if (box != nullptr) {
            where.push_back(box->x);
            where.push_back(box->y);
        }
    }
    return where;
}

TEST(FrontEndLayout, TheRoomLobbyFitsThirtyTwoMembersOnBothPagesWithItsControlsInPlace)
{
    for (const Size size : kSizes) {
        for (const bool teams : {true, false}) {
            SCOPED_TRACE(std::string(teams ? "teams" : "free for all") + " at " + std::to_string(size.width) + "x" +
                         std::to_string(size.height));
            net::RoomSettings settings;
            settings.gameMode = teams ? 0 : 1;
            settings.damagePercent = 0;
            settings.lives = 7;
            settings.joiningAllowed = 1;
            GameSession session;
            lobbytest::PutInRoom(session, 0, Members(32, teams), settings);
            session.lobby.hasPassword = true;
            session.lobby.notice = "the host changed the map";
            // The lobby's screen state is shared and outlives each driver, so it is reset for each
            // case.
            menu::RoomLobbyState& state = menu::RoomLobbyScreenState();
            state = menu::RoomLobbyState{};
            ScreenDriver d;
            const auto draw = [&] { menu::DrawRoomLobby(d.ctx, session, {}, {}); };

            const render::UiBoxRecord room = Record(d, size, draw);
            EXPECT_TRUE(Fits(room, size));
            state.page = menu::kLobbyPageAdvanced;
            const render::UiBoxRecord advanced = Record(d, size, draw);
            EXPECT_TRUE(Fits(advanced, size));
            // The tabs and bottom buttons must not move between the room and advanced pages.
            EXPECT_EQ(Controls(room), Controls(advanced));
            // Back on the room page, where the member columns are scrolled.
            state.page = menu::kLobbyPageRoom;

            // Each column scrolls under the wheel until the host has seen everybody, each other
            // member with the X that removes them.
            std::set<std::string> seen;
            // 32 members split 16 to a team, or all in one column without teams. The header's
            // position fixes where the wheel is turned.
            const render::UiBox* header = FindText(room, teams ? "RED  16" : "PLAYERS  32");
            ASSERT_NE(header, nullptr);
            // The two column positions are offsets 40 and 290 from the header's left. Only the
            // first is used without teams.
            const float columns[] = {header->x + 40.0f, header->x + 290.0f};
            for (int column = 0; column < (teams ? 2 : 1); ++column) {
                for (int step = 0; step < 32; ++step) {
                    const render::UiBoxRecord boxes =
                        Record(d, size, draw, WheelAt(columns[column], header->y + 60.0f, step == 0 ? 0.0f : -1.0f));
                    ASSERT_TRUE(Fits(boxes, size));
                    size_t names = 0, removers = 0;
                    for (const render::UiBox& box : boxes) {
                        if (box.kind != render::UiBoxKind::Text) continue;
                        removers += box.text == "X" ? 1 : 0;
                        // Member names are exactly the longest length. MemberName(0)'s row is left
                        // out of the count, as the one name expected without an X.
                        if (box.text.rfind("PLAYER", 0) == 0 && box.text.size() == net::kMaxPlayerNameLength) {
                            seen.insert(box.text);
                            names += box.text == MemberName(0) ? 0 : 1;
                        }
                    }
                    EXPECT_EQ(removers, names);
                }
            }
            // Across every scroll of every column, all 32 names appeared at least once.
            EXPECT_EQ(seen.size(), 32u);
        }
    }
}

}  // namespace frontendlayouttest
