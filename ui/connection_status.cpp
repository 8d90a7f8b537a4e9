#include "ui/connection_status.h"

#include <cstdio>
#include <string>
#include <vector>

#include "client/game_session.h"
#include "net/protocol.h"
#include "ui/menu_palette.h"
#include "ui/text_fit.h"
#include "ui/ui_context.h"

namespace menu {

namespace {

using State = net::Updater::State;

constexpr float kPanelWidth = 460.0f;
// The room of a line of text in the panel, its scale and the pitch of a sentence's lines.
constexpr float kTextRoom = kPanelWidth - 40.0f;
constexpr float kDetailScale = 1.25f;
constexpr float kLinePitch = 16.0f;
constexpr float kUpdaterButtonWidth = 240.0f;
constexpr int32_t kRefusalServerFull = 1;
constexpr int32_t kRefusalVersion = 2;
constexpr int32_t kRefusalAddressLimit = 3;
constexpr double kMegabyte = 1048576.0;

struct UpdaterButton {
    const char* label = nullptr;  // null: no button in this state
    bool enabled = false;
    int32_t action = kConnectionNothing;
};

UpdaterButton UpdaterButtonFor(State state)
{
    switch (state) {
    case State::Checking:
    case State::Verifying: return {"CHECKING...", false, kConnectionNothing};
    case State::Available: return {"INSTALL UPDATE", true, kConnectionUpdaterPrimary};
    case State::Downloading: return {"STOP", true, kConnectionStopDownload};
    case State::Ready: return {"RESTART AND INSTALL", true, kConnectionUpdaterPrimary};
    case State::Failed: return {"TRY AGAIN", true, kConnectionUpdaterPrimary};
    default: return {};
    }
}

}  // namespace

int32_t DrawConnectionStatus(ui::Context& ctx, const char* serverText, float connectSeconds, int32_t refusal,
                             uint32_t serverProtocol, uint32_t serverBuild, bool updateAvailable,
                             const net::Updater::Status& updaterStatus, const char* answeredFrom,
                             uint16_t heldPort, bool valueOffered, float silentSeconds)
{
    // The session's own wait for an answer, so that the screen and its line say the same.
    const float noAnswerSeconds = static_cast<float>(kNoAnswerSeconds);
    const bool waited = refusal == 0 && connectSeconds > noAnswerSeconds;
    // The server hears this client and has not taken it in yet: the client keeps asking.
    const bool noPlaceYet = waited && valueOffered && silentSeconds <= noAnswerSeconds;
    // It did hear the client, so neither its port nor another address is the question.
    const bool fellSilent = waited && valueOffered && !noPlaceYet;
    const bool noResponse = waited && !valueOffered;
    // A game server on the port would have answered by now: what holds it is another program.
    const bool portHeld = noResponse && heldPort != 0;
    const char* title = "CONNECTING";
    uint32_t titleColour = refusal == 0 ? kWhite : kRed;
    if (noPlaceYet) {
        title = "NO PLACE YET";
        titleColour = kAmber;
    } else if (portHeld) {
        title = "PORT IN USE";
        titleColour = kRed;
    } else if (noResponse || fellSilent) {
        title = "NO RESPONSE";
        titleColour = kRed;
    } else if (refusal == kRefusalVersion) {
        title = updateAvailable ? "UPDATE REQUIRED" : "VERSION MISMATCH";
        titleColour = kRed;
    } else if (refusal == kRefusalServerFull) {
        title = "SERVER FULL";
        titleColour = kRed;
    } else if (refusal == kRefusalAddressLimit) {
        title = "TOO MANY PLAYERS";
        titleColour = kRed;
    }

    char detail[160];
    detail[0] = '\0';
    char progress[96];
    char unpublished[96];
    const char* updaterLine = nullptr;
    if (noPlaceYet) {
        std::snprintf(detail, sizeof detail,
                      "the server answers, but has not given this client a place yet; still asking");
    } else if (fellSilent) {
        std::snprintf(detail, sizeof detail,
                      "the server answered before, but no longer does; is it still running? Still asking");
    } else if (portHeld) {
        std::snprintf(detail, sizeof detail, "UDP port %u is in use by another program that does not answer",
                      static_cast<unsigned>(heldPort));
    } else if (noResponse && answeredFrom != nullptr && answeredFrom[0] != '\0') {
        std::snprintf(detail, sizeof detail,
                      "an answer came from %s instead, which may be this server at another of its addresses",
                      answeredFrom);
    } else if (noResponse) {
        std::snprintf(detail, sizeof detail,
                      "is the server running, and the port open? A server with several addresses may be answering "
                      "from another one");
    } else if (refusal == kRefusalVersion && !updateAvailable) {
        std::snprintf(detail, sizeof detail, "the server needs redeploying (it speaks %u, this build %u)",
                      serverProtocol, net::kProtocolVersion);
    } else if (refusal == kRefusalVersion) {
        std::snprintf(detail, sizeof detail, "you have build %u, the server is on %u", net::kBuildNumber, serverBuild);
        updaterLine = updaterStatus.message.empty() ? "the game can fetch it for you" : updaterStatus.message.c_str();
        if (updaterStatus.state == State::UpToDate && updaterStatus.latestBuild < serverBuild) {
            // The servers moved on before the update service published their build: "You have the
            // latest build." would be wrong here.
            std::snprintf(unpublished, sizeof unpublished, "build %u is not published yet; try later",
                          serverBuild);
            updaterLine = unpublished;
        } else if (updaterStatus.state == State::Downloading) {
            std::snprintf(progress, sizeof progress, "downloading %.0f of %.0f MB",
                          static_cast<double>(updaterStatus.bytesDone) / kMegabyte,
                          static_cast<double>(updaterStatus.bytesTotal) / kMegabyte);
            updaterLine = progress;
        }
    } else if (refusal == kRefusalServerFull) {
        std::snprintf(detail, sizeof detail, "no free slots; try again shortly");
    } else if (refusal == kRefusalAddressLimit) {
        std::snprintf(detail, sizeof detail, "too many players from your network address on this server");
    }
    // The detail and the updater's sentence are broken into lines that fit the panel, which grows
    // by the lines beyond the first of each; the buttons move down with it.
    const std::vector<std::string> detailLines = WrapText(detail, kDetailScale, kTextRoom);
    const std::vector<std::string> updaterLines =
        updaterLine != nullptr ? WrapText(updaterLine, kDetailScale, kTextRoom) : std::vector<std::string>();
    const auto beyondFirst = [](const std::vector<std::string>& lines) {
        return kLinePitch * static_cast<float>(lines.size() > 1 ? lines.size() - 1 : 0);
    };
    const float detailExtra = beyondFirst(detailLines);
    const float extra = detailExtra + beyondFirst(updaterLines);

    const float panelHeight = (updateAvailable ? 252.0f : 190.0f) + extra;
    const float px = (static_cast<float>(ctx.batch.width) - kPanelWidth) / 2.0f;
    const float py = (static_cast<float>(ctx.batch.height) - panelHeight) / 2.0f;
    const float cx = px + kPanelWidth / 2.0f;

    ctx.Panel(px, py, kPanelWidth, panelHeight);
    ctx.LabelCentered(cx, py + 30.0f, title, 3.0f, titleColour);
    // The address as typed, smaller when long and cut short when even that does not fit, on the
    // same middle line.
    const FittedLine address = FitLine(serverText != nullptr ? serverText : "", 1.5f, kTextRoom, 1.0f);
    ctx.LabelCentered(cx, py + 74.0f + 4.0f * (1.5f - address.scale), address.text.c_str(), address.scale, kGrey);
    for (size_t i = 0; i < detailLines.size(); ++i) {
        ctx.LabelCentered(cx, py + 98.0f + kLinePitch * static_cast<float>(i), detailLines[i].c_str(), kDetailScale,
                          kGrey);
    }
    for (size_t i = 0; i < updaterLines.size(); ++i) {
        ctx.LabelCentered(cx, py + 118.0f + detailExtra + kLinePitch * static_cast<float>(i), updaterLines[i].c_str(),
                          kDetailScale, kGrey);
    }

    if (updateAvailable) {
        const UpdaterButton button = UpdaterButtonFor(updaterStatus.state);
        // As wide as the update screen's, its label shrinking until it fits as there.
        if (button.label != nullptr &&
            ctx.Button(6, cx - kUpdaterButtonWidth / 2.0f, py + 146.0f + extra, kUpdaterButtonWidth, 40.0f,
                       button.label, button.enabled, button.enabled ? kGreen : kDisabledFill,
                       FitScale(button.label, 2.0f, kUpdaterButtonWidth - 16.0f, 1.0f))) {
            return button.action;
        }
    }

    if (ctx.Button(5, px + 130.0f, py + panelHeight - 56.0f, 200.0f, 40.0f, "MAIN MENU", true, kStandardFill, 2.0f)) {
        return kConnectionMainMenu;
    }
    return kConnectionNothing;
}

}  // namespace menu
