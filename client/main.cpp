#include <cstdio>
#include <memory>
#include <string>

#include "client/bots_harness.h"
#include "client/client_startup.h"
#include "client/config.h"
#include "client/debug_console.h"
#include "client/frame_loop.h"
#include "client/install_wait.h"
#include "client/options.h"
#include "client/startup_overrides.h"
#include "client/stranded_build_restart.h"
#include "client/test_hooks.h"
#include "game/asset_paths.h"
#include "game/tuning.h"
#include "net/server.h"
#include "platform/stop_signal.h"

int main(int argc, char** argv)
{
    NoteProgramStartForTest();
    const Options options = ParseCommandLine(argc, argv);
    if (!options.unknownOption.empty()) {
        std::fputs(UnknownOptionLine(options.unknownOption).c_str(), stderr);
        return 2;
    }
    // Also leaves standard output and standard error unbuffered, which the headless modes need:
    // their lines must arrive live through a pipe.
    OpenDebugConsole(options.console || options.server || options.bots > 0);
    // Before the data folders are chosen: they are the restored folder's.
    RestartFromPutBackBuild(argv);
    PrintPaths();
    if (!ReportMissingAssets()) {
        return 1;
    }
    const Config config = LoadConfig("config.txt");
    ApplyStartupOverrides(CollectStartupOverrides(options, config), tune::g_tuning);

    if (options.server) {
        return net::RunDedicatedServer(SimulationTuning(tune::g_tuning), options.seconds);
    }
    if (options.bots > 0) {
        return RunBots(SimulationTuning(tune::g_tuning), options);
    }
    // SIGINT and SIGTERM close the window: the player leaves the server and the client shuts down
    // as it does after a normal close.
    InstallStopSignalHandlers();
    // The build is being replaced: nothing of it is loaded, and the installer starts the game.
    const std::string installing = InstallationBeingInstalled(ExeDir());
    if (!installing.empty()) {
        return RunInstallWaitScreen(options, installing, argv);
    }
    // Large (a record per player slot), so it lives on the heap.
    const auto app = std::make_unique<ClientApp>();
    if (!StartWindowedClient(*app, options, config)) {
        return 1;
    }
    RunFrameLoop(*app, options);
    ShutDownWindowedClient(*app);
    // A --capture that could not be written is a failed run, though the window closed as asked.
    return app->loop.captureFailed ? 1 : 0;
}
