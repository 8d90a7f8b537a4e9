#include "client/update_actions.h"

#include <cstdio>

#include "client/title_notice.h"
#include "net/protocol.h"
#include "ui/update_screen.h"

namespace {

// Past the update screen: the sign-in screen when there is an account service, else the title.
void LeaveUpdateScreen(ClientApp& app)
{
    app.join.screen = app.account.enabled ? Screen::SignIn : Screen::Title;
}

}  // namespace

void StartUpdateCheck(ClientApp& app)
{
    if (app.accountHost.empty()) {
        return;
    }
    app.updater.CheckForUpdate(app.accountHost, app.accountPort, app.accountKey);
}

void CheckForNewerServerBuild(ClientApp& app, double now)
{
    using State = net::Updater::State;
    const uint32_t server = app.session.serverBuild;
    // Without an update service there is nobody to ask.
    if (app.accountHost.empty() || server <= net::kBuildNumber || now < app.nextServerUpdateAsk) return;
    const net::Updater::Status status = app.updater.GetStatus();
    // A check or download under way is left to finish; what the last check found may cover it.
    if (status.state == State::Checking || status.state == State::Downloading || status.state == State::Verifying) {
        return;
    }
    if (status.latestBuild >= server) return;
    app.nextServerUpdateAsk = now + kServerUpdateAskSeconds;
    std::printf("[update] the server is on build %u, newer than the update service last named (%u): asking again\n",
                server, status.latestBuild);
    StartUpdateCheck(app);
}

void RunUpdaterPrimary(ClientApp& app, net::Updater::State state)
{
    using State = net::Updater::State;
    switch (state) {
    case State::Available:
        app.updater.Download();
        break;
    case State::Ready:
        if (app.updater.Install()) {
            app.window.RequestClose();
        }
        break;
    case State::Failed:
        StartUpdateCheck(app);
        break;
    default:
        break;
    }
}

net::Updater::Status ShownUpdaterStatus(const ClientApp& app)
{
    net::Updater::Status status = app.updater.GetStatus();
    const uint32_t server = app.session.serverBuild;
    if (app.accountHost.empty() && server > net::kBuildNumber) {
        char sentence[96];
        std::snprintf(sentence, sizeof sentence, "this copy has no update service; get build %u where you got the game",
                      server);
        status.message = sentence;
    }
    return status;
}

void RunUpdateScreen(ClientApp& app)
{
    using State = net::Updater::State;
    const net::Updater::Status status = app.updater.GetStatus();
    if (status.state >= State::Available && status.state <= State::Ready) {
        app.loop.updateRequired = true;
    }
    if (status.state == State::UpToDate) {
        LeaveUpdateScreen(app);
        return;
    }
    const int32_t action = menu::DrawUpdateScreen(app.ui, status, app.loop.updateRequired);
    // What the start had to say (a build put back, an install mended) is said on the first screen,
    // as on the title, which an update that is still needed never leads to.
    DrawTitleNotice(app.ui, TitleNotice(app.session));
    switch (action) {
    case menu::kUpdatePrimary:
        RunUpdaterPrimary(app, status.state);
        break;
    case menu::kUpdateStop:
        app.updater.Cancel();
        break;
    case menu::kUpdatePlayAnyway:
        LeaveUpdateScreen(app);
        break;
    case menu::kUpdateQuit:
        app.updater.Cancel();
        app.window.RequestClose();
        break;
    default:
        break;
    }
}
