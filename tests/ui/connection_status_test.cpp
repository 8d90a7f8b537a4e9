// The connection status: what the player reads for each way a connection can stand or end, and
// the updater's button when the server runs a newer build.
#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "screen_driver.h"
#include "support/ui_box_checks.h"
#include "ui/connection_status.h"
#include "ui/menu_palette.h"
#include "updater_failures.h"

namespace connectionstatustest {

using State = net::Updater::State;
using uitest::ScreenDriver;

struct Connection {
    float seconds = 0.0f;
    int32_t refusal = 0;
    uint32_t protocol = 0;
    uint32_t build = 0;
    bool updateAvailable = false;
    net::Updater::Status updater{};
    const char* answeredFrom = nullptr;  // another address answered in the server's place
    uint16_t heldPort = 0;
    bool valueOffered = false;  // the server's address answered with its value, and gave no place
    float silent = 0.0f;        // how long it has said nothing since
};

auto DrawStatus(ScreenDriver& d, const Connection& c)
{
    return [&d, &c] {
        return menu::DrawConnectionStatus(d.ctx, "10.0.0.7:27015", c.seconds, c.refusal, c.protocol, c.build,
                                          c.updateAvailable, c.updater, c.answeredFrom, c.heldPort,
                                          c.valueOffered, c.silent);
    };
}

net::Updater::Status Updater(State state, const char* message = "", uint64_t done = 0, uint64_t total = 0)
{
    net::Updater::Status status;
    status.state = state;
    status.message = message;
    status.bytesDone = done;
    status.bytesTotal = total;
    return status;
}

// What the update service last said when it named `latest` (0: nothing published).
net::Updater::Status ServiceNamed(uint32_t latest, const char* message)
{
    net::Updater::Status status = Updater(State::UpToDate, message);
    status.latestBuild = latest;
    return status;
}

// The grey lines under the address, joined: a sentence too wide for the panel is broken into lines.
std::string SaidUnderTheAddress(const ScreenDriver& d)
{
    std::string said;
    for (const uitest::TextRun& run : d.Texts()) {
        if (run.colour == menu::kGrey && run.text != "10.0.0.7:27015") said += (said.empty() ? "" : " ") + run.text;
    }
    return said;
}

TEST(ConnectionStatus, TitleAndDetailByTimeAndRefusal)
{
    const struct {
        Connection connection;
        const char* title;
        uint32_t colour;
        const char* detail;  // null: none
        const char* updaterLine;
        float panelHeight;
    } cases[] = {
        {{0.5f}, "CONNECTING", menu::kWhite, nullptr, nullptr, 190.0f},
        {{5.0f}, "CONNECTING", menu::kWhite, nullptr, nullptr, 190.0f},
        {{5.01f}, "NO RESPONSE", menu::kRed,
         "is the server running, and the port open? A server with several addresses may be answering from another "
         "one", nullptr, 222.0f},
        {{4.0f, 0, 0, 0, false, {}, "10.0.0.6:27015"}, "CONNECTING", menu::kWhite, nullptr, nullptr, 190.0f},
        {{5.01f, 0, 0, 0, false, {}, "10.0.0.6:27015"}, "NO RESPONSE", menu::kRed,
         "an answer came from 10.0.0.6:27015 instead, which may be this server at another of its addresses", nullptr,
         222.0f},
        // Hosting joined a port another program held: a game server would have answered by now.
        {{5.0f, 0, 0, 0, false, {}, nullptr, 27015}, "CONNECTING", menu::kWhite, nullptr, nullptr, 190.0f},
        {{5.01f, 0, 0, 0, false, {}, nullptr, 27015}, "PORT IN USE", menu::kRed,
         "UDP port 27015 is in use by another program that does not answer", nullptr, 206.0f},
        // The server hears the client and has not taken it in: it is neither silent nor another
        // program, whatever answered from elsewhere before, and a refusal still says why.
        {{5.0f, 0, 0, 0, false, {}, nullptr, 0, true}, "CONNECTING", menu::kWhite, nullptr, nullptr, 190.0f},
        {{5.01f, 0, 0, 0, false, {}, nullptr, 0, true}, "NO PLACE YET", menu::kAmber,
         "the server answers, but has not given this client a place yet; still asking", nullptr, 206.0f},
        {{60.0f, 0, 0, 0, false, {}, "10.0.0.6:27015", 27015, true}, "NO PLACE YET", menu::kAmber,
         "the server answers, but has not given this client a place yet; still asking", nullptr, 206.0f},
        // Until it falls silent: the server answered, so neither the port nor another address is
        // the question.
        {{60.0f, 0, 0, 0, false, {}, nullptr, 0, true, 5.0f}, "NO PLACE YET", menu::kAmber,
         "the server answers, but has not given this client a place yet; still asking", nullptr, 206.0f},
        {{60.0f, 0, 0, 0, false, {}, nullptr, 0, true, 5.01f}, "NO RESPONSE", menu::kRed,
         "the server answered before, but no longer does; is it still running? Still asking", nullptr, 206.0f},
        {{5.01f, 0, 0, 0, false, {}, "10.0.0.6:27015", 27015, true, 5.01f}, "NO RESPONSE", menu::kRed,
         "the server answered before, but no longer does; is it still running? Still asking", nullptr, 206.0f},
        {{9.0f, 1, 0, 0, false, {}, nullptr, 0, true, 9.0f}, "SERVER FULL", menu::kRed,
         "no free slots; try again shortly", nullptr, 190.0f},
        {{9.0f, 1, 0, 0, false, {}, nullptr, 0, true}, "SERVER FULL", menu::kRed, "no free slots; try again shortly",
         nullptr, 190.0f},
        {{9.0f, 1}, "SERVER FULL", menu::kRed, "no free slots; try again shortly", nullptr, 190.0f},
        {{9.0f, 2, 40, 80}, "VERSION MISMATCH", menu::kRed,
         "the server needs redeploying (it speaks 40, this build 44)", nullptr, 206.0f},
        {{0.1f, 2, 42, 90, true, Updater(State::Available)}, "UPDATE REQUIRED", menu::kRed,
         "you have build 86, the server is on 90", "the game can fetch it for you", 252.0f},
        {{0.1f, 2, 42, 90, true, Updater(State::Failed, "The update server did not answer.")}, "UPDATE REQUIRED",
         menu::kRed, "you have build 86, the server is on 90", "The update server did not answer.", 252.0f},
        {{0.1f, 2, 42, 90, true, Updater(State::Downloading, "Downloading...", 3 * 1048576, 10 * 1048576)},
         "UPDATE REQUIRED", menu::kRed, "you have build 86, the server is on 90", "downloading 3 of 10 MB", 252.0f},
        // The servers moved on before the update service published their build.
        {{0.1f, 2, 42, 90, true, ServiceNamed(85, "You have the latest build.")}, "UPDATE REQUIRED", menu::kRed,
         "you have build 86, the server is on 90", "build 90 is not published yet; try later", 252.0f},
        {{0.1f, 2, 42, 90, true, ServiceNamed(0, "No build has been published yet.")}, "UPDATE REQUIRED",
         menu::kRed, "you have build 86, the server is on 90", "build 90 is not published yet; try later",
         252.0f},
        {{9.0f, 3}, "TOO MANY PLAYERS", menu::kRed, "too many players from your network address on this server",
         nullptr, 206.0f},
        {{0.1f, 4}, "CONNECTING", menu::kRed, nullptr, nullptr, 190.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ScreenDriver d;
        d.Idle(DrawStatus(d, c.connection));
        const auto title = d.Find(c.title);
        ASSERT_TRUE(title);
        EXPECT_TRUE(uitest::ShowsAs(title->colour, c.colour)) << std::hex << title->colour;
        EXPECT_TRUE(d.Has("10.0.0.7:27015"));
        if (c.detail != nullptr) {
            EXPECT_THAT(SaidUnderTheAddress(d), testing::StartsWith(c.detail));
        } else if (c.updaterLine == nullptr) {
            EXPECT_EQ(SaidUnderTheAddress(d), "");
        }
        if (c.updaterLine != nullptr) {
            EXPECT_THAT(SaidUnderTheAddress(d), testing::EndsWith(c.updaterLine));
        }
        EXPECT_EQ(d.Panel().h, c.panelHeight);
        // Without a newer build there is nothing to do but go back.
        if (!c.connection.updateAvailable) {
            EXPECT_EQ(d.Count("MAIN MENU"), 1u);
            for (const char* label : {"CHECKING...", "INSTALL UPDATE", "STOP", "RESTART AND INSTALL", "TRY AGAIN"}) {
                EXPECT_FALSE(d.Has(label)) << label;
            }
        }
    }
}

TEST(ConnectionStatus, UpdaterButtonByStateAndWhatEachButtonReturns)
{
    const struct {
        State state;
        const char* label;  // null: no updater button
        bool enabled;
        int32_t action;
    } cases[] = {
        {State::Idle, nullptr, false, 0},
        {State::Checking, "CHECKING...", false, menu::kConnectionNothing},
        {State::UpToDate, nullptr, false, 0},
        {State::Available, "INSTALL UPDATE", true, menu::kConnectionUpdaterPrimary},
        {State::Downloading, "STOP", true, menu::kConnectionStopDownload},
        {State::Verifying, "CHECKING...", false, menu::kConnectionNothing},
        {State::Ready, "RESTART AND INSTALL", true, menu::kConnectionUpdaterPrimary},
        {State::Failed, "TRY AGAIN", true, menu::kConnectionUpdaterPrimary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        ScreenDriver d;
        const Connection connection{0.1f, 2, 42, 90, true, Updater(c.state)};
        const auto draw = DrawStatus(d, connection);
        EXPECT_EQ(d.Idle(draw), menu::kConnectionNothing);
        if (c.label != nullptr) {
            EXPECT_TRUE(d.AllLabels(c.label, c.enabled));
            EXPECT_EQ(d.ClickText(c.label, draw), c.action);
        } else {
            // Only MAIN MENU is a 200-wide button.
            size_t buttons = 0;
            for (const uitest::SolidRect& rect : d.Rects()) {
                buttons += rect.w == 200.0f && rect.h == 40.0f ? 1 : 0;
            }
            EXPECT_EQ(buttons, 1u);
        }
        d.Idle(draw);
        EXPECT_EQ(d.ClickText("MAIN MENU", draw), menu::kConnectionMainMenu);
    }
}

// However long the updater's failure or the server's address, every line stays inside the panel
// at the smallest window, whole and in order, and the buttons keep clear of it.
TEST(ConnectionStatus, TheLongestFailureAndAddressStayInsideThePanelAt1280x720)
{
    const std::string address = "zell-war-europe-west-frankfurt-02.servers.example.com:27015";
    for (const std::string& failure : uitest::LongestUpdaterFailures()) {
        SCOPED_TRACE(failure);
        ScreenDriver d;
        d.width = 1280;
        d.height = 720;
        render::UiBoxRecord boxes;
        d.ctx.batch.record = &boxes;
        const net::Updater::Status updater = Updater(State::Failed, failure.c_str());
        d.Idle([&] {
            return menu::DrawConnectionStatus(d.ctx, address.c_str(), 0.1f, 2, 42, 90, true, updater, 0);
        });
        d.ctx.batch.record = nullptr;
        const uitest::SolidRect panel = d.Panel();
        // A word too long for a line is broken where it must be: the letters are compared.
        std::string joined;
        for (const render::UiBox& box : boxes) {
            if (box.kind != render::UiBoxKind::Text) continue;
            EXPECT_GE(box.x, panel.x + 4.0f) << testsupport::DescribeBox(box);
            EXPECT_LE(box.x + box.w, panel.x + panel.w - 4.0f) << testsupport::DescribeBox(box);
            EXPECT_GE(box.y, panel.y) << testsupport::DescribeBox(box);
            EXPECT_LE(box.y + box.h, panel.y + panel.h) << testsupport::DescribeBox(box);
            if (box.colour == menu::kGrey && box.y > panel.y + 110.0f) joined += box.text;
        }
        std::string letters = failure;
        letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_EQ(joined, letters);
        EXPECT_TRUE(testsupport::FitsFramebuffer(boxes, 1280.0f, 720.0f));
        EXPECT_TRUE(testsupport::TextsFitTheirBoxes(boxes));
        EXPECT_TRUE(d.AllLabels("TRY AGAIN", true));
        EXPECT_TRUE(d.AllLabels("MAIN MENU", true));
        // The address is there, smaller or cut short, but from its beginning.
        bool addressShown = false;
        for (const uitest::TextRun& run : d.Texts()) {
            addressShown = addressShown || (run.text.size() > 12 && address.rfind(run.text.substr(0, 12), 0) == 0);
        }
        EXPECT_TRUE(addressShown);
    }
}

}  // namespace connectionstatustest
