// Applying finished jobs on the main thread: one Result per frame, oldest first.
#include "online/account_client.h"

#include <string>

#include "online/account_jobs.h"

namespace net {

void AccountClient::Pump() {
    ApplyResults();
    RetrySessionRestore();
    PumpLocker();
}

void AccountClient::RetrySessionRestore() {
    if (!sessionUnreached || state != SignedOut || Now() < nextRestoreAttempt) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!jobs.empty() || busy) return;
    }
    // The notice stays while the try runs; its Result says what comes next. A file gone meanwhile
    // ends the wait.
    const std::string token = LoadSession();
    if (token.empty()) {
        sessionUnreached = false;
        return;
    }
    Submit([this, token] { return RestoreSessionJob(*this, token, true); });
}

void AccountClient::ApplyResults() {
    Result result;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (results.empty()) return;
        result = std::move(results.front());
        results.pop_front();
    }
    if (result.lockerJob != NoLockerJob) {
        ApplyLockerResult(result);
        return;
    }
    if (result.background) {
        if (result.ok && !result.account.id.empty()) account = result.account;
        if (!result.gameTicket.empty()) {
            std::lock_guard<std::mutex> lock(mutex);
            gameTicket = result.gameTicket;
        }
        return;
    }

    state = result.state;
    signingOut = false;
    lastOk = result.ok;
    message = result.message;
    error = result.error;
    sessionUnreached = result.sessionUnreached;
    sessionBusy = result.sessionBusy;
    sessionEnded = result.sessionEnded;
    accountReadSinceRefresh = true;
    if (sessionUnreached) nextRestoreAttempt = Now() + kSessionRetrySeconds;
    if (result.ok || !result.account.id.empty()) account = result.account;
    if (result.awaitsCode) {
        pendingEmail = result.codeEmail;
        pendingUsername = result.codeUsername;
        pendingPassword = result.codePassword;
    }
    sessionNotSaved = false;
    if (result.sessionChanged) {
        // Told now, or the player would find themselves signed out at the next start without a word.
        std::string why;
        if (!result.sessionToken.empty() && !SaveSession(result.sessionToken, &why)) {
            message = SessionNotSavedMessage(why);
            sessionNotSaved = true;
        } else if (result.sessionToken.empty()) {
            DeleteSession();
        }
    }

    // A different owner (or none) invalidates the locker copy and everything recorded against it.
    std::string owner = state == SignedIn ? account.id : std::string();
    if (owner == lockerOwner) return;
    lockerOwner = owner;
    locker = Locker();
    lockerRevision += 1;
    loadoutDirty[0] = loadoutDirty[1] = false;
    pendingActiveSlot = -1;
    pendingOffer.clear();
    claimIds.clear();
    destroyIds.clear();
    shopEvents.clear();
    checkoutEvents.clear();
    destroyAll = false;
    shopJobPending = false;
    storeJobPending = false;
    pendingStoreJob = nullptr;
    needsLockerFetch = !owner.empty();
    needsAccountRefresh = false;
    nextLockerAttempt = 0.0;
}

}  // namespace net
