#pragma once
// The front end's side of the self-updater: the check against the account service's host, the
// start-up update screen, and what that screen and the connection status ask of the updater.
#include "client/client_app.h"

// Starts an update check against the account service; nothing when no host is configured.
void StartUpdateCheck(ClientApp& app);

// The updater's primary action for its state: download an available build, install a ready one
// (and close the window when the installer started), or check again after a failure.
void RunUpdaterPrimary(ClientApp& app, net::Updater::State state);

// The updater's status as the connection screen shows it. Without an update service nothing can
// fetch a newer build, so the sentence under a newer server's build says where to get it instead.
net::Updater::Status ShownUpdaterStatus(const ClientApp& app);

// One frame of the update screen (screen 0), with the notice the start had for the title under it,
// leaving it once the updater says there is nothing newer.
void RunUpdateScreen(ClientApp& app);

// While joined: a server on a newer build than this one and than the update service last named has
// the service asked again, so that the update it now offers can be installed. Asked at most once
// every `kServerUpdateAskSeconds` (by `now`), as the service may lag behind the servers; never
// without an update service.
void CheckForNewerServerBuild(ClientApp& app, double now);
inline constexpr double kServerUpdateAskSeconds = 60.0;
