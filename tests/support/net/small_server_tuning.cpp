/*
 * Takes the global tuning's server copy and shrinks it to any free port, four clients, no
 * statistics and no workers.
 */
#include "support/net/small_server_tuning.h"

namespace testnet {

tune::Tuning SmallServerTuning()
{
    tune::Tuning tuning = tune::Tuning::CopyForServer(tune::g_tuning);
    tuning.network.port = 0;
    tuning.network.maxClients = 4;
    tuning.network.serverStatistics = 0;
    tuning.loop.workerThreads = -1;
    return tuning;
}

}  // namespace testnet
