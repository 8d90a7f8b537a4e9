#pragma once
// The settings of a small server for tests and benchmarks: any free port, four slots, no
// statistics line and no worker threads (the tick runs its jobs itself).
#include "game/tuning.h"

namespace testnet {

tune::Tuning SmallServerTuning();

}  // namespace testnet
