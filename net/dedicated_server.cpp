#include <algorithm>
#include <csignal>
#include <cstdio>
#include <chrono>
#include <memory>
#include <thread>

#include <unistd.h>

#include "net/server.h"
#include "platform/clock.h"
#include "platform/output_relay.h"
#include "platform/stop_signal.h"

namespace net {

int RunDedicatedServer(const tune::Tuning& tuning, double seconds)
{
    InstallStopSignalHandlers();
    auto server = std::make_unique<Server>();
    if (!server->Open(tune::Tuning::CopyForServer(tuning))) {
        return 1;
    }
    // A stop signal while the maps load ends the start-up between two maps: the server never
    // listens, and stops as it would from its loop.
    const bool listening = server->FinishStart();
    // The tick thread prints; a slow reader of the output must never hold it up.
    StartOutputRelay(STDOUT_FILENO);
    if (listening && seconds > 0.0) {
        // The time-limited run keeps its own schedule on the process clock and ignores the
        // running flag; only the limit or a stop signal ends it.
        const double step = 1.0 / static_cast<double>(std::max(server->tuning.loop.tickRate, 1));
        double time = SecondsSinceStart();
        const double end = time + seconds;
        double next = time;
        while (time < end && !StopSignalReceived()) {
            if (time >= next) {
                server->Update(time);
                next += step;
                time = SecondsSinceStart();
                if (time > next + 0.25) {
                    next = time;
                }
            } else {
                server->WaitForTraffic(std::min(next, end) - time);
            }
            time = SecondsSinceStart();
        }
    } else if (listening) {
        server->Run();
    }
    if (StopSignalReceived()) {
        // Said before anything else of the stop, so that a log that ends without it was cut short.
        const int signal = StopSignalNumber();
        std::printf("[server] stopping on %s\n", signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal");
    }
    server->Stop();
    StopOutputRelay();
    return 0;
}

}  // namespace net
