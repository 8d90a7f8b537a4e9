#include "client/test_hooks.h"

// The game players run: nothing of the tests' hooks.

void InstallTestHooks(ClientApp&) {}

bool AimCommandForTest(ClientApp&, InputCommand&, const tune::Tuning&)
{
    return false;
}

void ReportOwnUpgradesForTest(ClientApp&) {}

void CaptureFramesForTest(ClientApp&, double) {}
