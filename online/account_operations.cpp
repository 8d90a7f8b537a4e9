// The player's account operations: each builds one job and queues it; the worker runs it and the
// Result moves the account state when Pump applies it.
#include "online/account_client.h"
#include "online/account_jobs.h"

namespace net {

void AccountClient::Login(const std::string& username, const std::string& password) {
    // What a registration kept stays as it is: only a login refused for an unconfirmed e-mail puts
    // its own account in its place, whole, when its Result is applied.
    Submit([this, username, password] { return LoginJob(*this, username, password); });
}

void AccountClient::Register(const std::string& email, const std::string& username, const std::string& screenName,
                             const std::string& password) {
    pendingEmail = email;
    pendingUsername = username;
    pendingPassword = password;
    Submit([this, email, username, screenName, password] {
        return RegisterJob(*this, email, username, screenName, password);
    });
}

void AccountClient::VerifyCode(const std::string& code) {
    std::string username = pendingUsername;
    std::string password = pendingPassword;
    Submit([this, code, username, password] { return VerifyCodeJob(*this, code, username, password); });
}

void AccountClient::ResendVerification() {
    std::string email = pendingEmail;
    if (enabled && email.empty()) {
        // Signed in by name, and the service did not say where the code goes: asking with the
        // address is the one way to reach the right account.
        lastOk = false;
        message = "Sign in with your e-mail address to have the code sent again.";
        return;
    }
    Submit([this, email] { return ResendVerificationJob(*this, email); });
}

void AccountClient::ForgotPassword(const std::string& email) {
    Submit([this, email] { return ForgotPasswordJob(*this, email); });
}

void AccountClient::ClaimScreenName(const std::string& screenName) {
    Submit([this, screenName] { return ClaimScreenNameJob(*this, screenName); });
}

void AccountClient::BeginGoogleLogin() {
    // Cleared here rather than when the job starts, so that a cancel pressed while the job
    // still waits in the queue is not forgotten.
    if (!enabled) return;
    cancel = false;
    Submit([this] { return GoogleSignInJob(*this); });
}

void AccountClient::CancelGoogleLogin() { cancel = true; }

void AccountClient::SignOut() {
    if (!enabled) return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!jobs.empty()) return;  // Submit would drop it
    }
    // Forgotten on this machine before the service hears of it: a game closed or killed while the
    // service is slow to answer (or cannot be reached) must start signed out.
    DeleteSession();
    Submit([this] { return SignOutJob(*this); });
    signingOut = true;
}

void AccountClient::RestoreSession() {
    std::string token = LoadSession();
    if (token.empty()) return;
    Submit([this, token] { return RestoreSessionJob(*this, token); });
}

void AccountClient::RefreshAccount() {
    // The start arrives on the title just after the restore or sign-in that read the account (or
    // found the service away): asking again would ask twice.
    if (accountReadSinceRefresh) {
        accountReadSinceRefresh = false;
        return;
    }
    // Coming back to the title is a good moment to ask again for a saved sign-in still unchecked.
    if (sessionUnreached) nextRestoreAttempt = Now();
    if (state != SignedIn) return;
    SubmitBackground([this] { return RefreshAccountJob(*this); });
}

bool AccountClient::RequestGameTicket() {
    return SubmitBackground([this] { return RequestGameTicketJob(*this); });
}

bool AccountClient::GrantResources(int32_t amount) {
    if (amount <= 0) return false;
    return SubmitBackground([this, amount] { return GrantResourcesJob(*this, amount); });
}

}  // namespace net
