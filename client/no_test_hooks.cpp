/*
 * Empty bodies for the test hooks, linked into the game players run: each note, capture and
 * install does nothing, AimCommandForTest never changes the command, CaptureCountsFrameForTest
 * counts every frame and AutoHostLivesForTest gives 0.
 */
#include "client/test_hooks.h"

// The game players run: nothing of the tests' hooks.

void NoteProgramStartForTest() {}

void InstallTestHooks(ClientApp&) {}

void HoldFrameForTest(ClientApp&) {}

bool AimCommandForTest(ClientApp&, InputCommand&, const tune::Tuning&)
{
    return false;
}

void ReportOwnUpgradesForTest(ClientApp&) {}

void CaptureFramesForTest(ClientApp&, double) {}

void NoteHitsForTest(ClientApp&, const std::vector<net::HitEventMessage>&) {}

void NoteNameTagForTest(ClientApp&, const glm::vec3&, const std::string&, float) {}

void NoteVaultItemLandedForTest(double) {}

bool CaptureCountsFrameForTest(const ClientApp&)
{
    return true;
}

int AutoHostLivesForTest()
{
    return 0;
}
