// The sign-in and account endpoints. Their replies are read with the key scanner, so a reply
// that is not quite JSON still yields whatever members it holds.
#include <cstdio>
#include <string>

#include "online/account_jobs.h"
#include "online/json_body_writer.h"
#include "online/reply_key_scanner.h"
#include "online/sign_in_reply.h"

namespace net {
namespace {

using Result = AccountClient::Result;

// The requests of signing in, registering and recovering an account carry no token.
HttpResponse PostWithoutToken(AccountClient& client, const std::string& path, const std::string& body)
{
    // Passes an empty token and the client's stopping flag, so a stop raised elsewhere can end the
    // request.
    return HttpsPost(client.Endpoint(), path, body, std::string(), &client.stopping);
}

HttpResponse PostLogin(AccountClient& client, const std::string& username, const std::string& password)
{
    return PostWithoutToken(client, "/api/auth/login",
                            JsonObject({JsonStringMember("username", username), JsonStringMember("password", password)}));
}

}  // namespace

Result LoginJob(AccountClient& client, const std::string& username, const std::string& password)
{
    Result result;
    const HttpResponse reply = PostLogin(client, username, password);
    if (IsSignedInReply(reply)) {
        AdoptSignInReply(client, result, reply.body);
        // An account without a screen name must claim one before it counts as signed in.
        result.state = result.account.screenName.empty() ? AccountClient::NeedsScreenName : AccountClient::SignedIn;
        result.message = "Signed in.";
        return result;
    }
    // A reply that is not a signed-in one is read for an error code. Only "email_unverified" moves
    // the job to AwaitingCode, and ApplyResults then copies the code fields into the pending
    // email, username and password.
    result.error = ScanReplyString(reply.body, "error");
    result.state = result.error == "email_unverified" ? AccountClient::AwaitingCode : AccountClient::SignedOut;
    result.message = ReplyErrorText(reply, "Could not sign in.");
    if (result.state == AccountClient::AwaitingCode) {
        // This account's code is the one awaited now: resend and verify go to it, not to an account
        // registered earlier. Its address is the service's word, or the login when it is one.
        result.awaitsCode = true;
        result.codeEmail = ScanReplyString(reply.body, "email");
        // A login without '@' and no email in the reply leaves codeEmail empty.
        if (result.codeEmail.empty() && username.find('@') != std::string::npos) result.codeEmail = username;
        result.codeUsername = username;
        result.codePassword = password;
    }
    return result;
}

Result RegisterJob(AccountClient& client, const std::string& email, const std::string& username,
                   const std::string& screenName, const std::string& password)
{
    Result result;
    const HttpResponse reply =
        PostWithoutToken(client, "/api/auth/register",
                         JsonObject({JsonStringMember("username", username), JsonStringMember("screenName", screenName),
                                     JsonStringMember("email", email), JsonStringMember("password", password)}));
    // Only 202 means a code is on its way; any other success status is not this service speaking.
    if (reply.error.empty() && reply.status == 202) {
        // The account is created but not signed in: the state waits for the emailed code, and no
        // account or token is carried.
        result.ok = true;
        result.state = AccountClient::AwaitingCode;
        result.message = "Check your email for a code.";
        return result;
    }
    // Any failure, including a success status other than 202, returns to SignedOut with the
    // service's error code.
    result.state = AccountClient::SignedOut;
    result.error = ScanReplyString(reply.body, "error");
    result.message = ReplyErrorText(reply, "Could not create the account.");
    return result;
}

Result VerifyCodeJob(AccountClient& client, const std::string& code, const std::string& username,
                     const std::string& password)
{
    Result result;
    const HttpResponse reply =
        PostWithoutToken(client, "/api/auth/verify-code", JsonObject({JsonStringMember("code", code)}));
    // A refused code keeps the player on the code screen rather than signing them out.
    if (!IsSuccessReply(reply)) {
        result.state = AccountClient::AwaitingCode;
        result.error = ScanReplyString(reply.body, "error");
        result.message = ReplyErrorText(reply, "That code was not accepted.");
        return result;
    }
    // When both a username and a password are at hand, the player is signed in right away. Without
    // them, or when that login fails, the confirmation alone is reported as success and the player
    // signs in by hand.
    if (!username.empty() && !password.empty()) {
        const HttpResponse login = PostLogin(client, username, password);
        if (IsSignedInReply(login)) {
            AdoptSignInReply(client, result, login.body);
            result.state = AccountClient::SignedIn;
            result.message = "Signed in.";
            return result;
        }
    }
    result.ok = true;
    result.state = AccountClient::SignedOut;
    result.message = "Email confirmed. Sign in to play.";
    return result;
}

Result ResendVerificationJob(AccountClient& client, const std::string& email)
{
    Result result;
    const HttpResponse reply =
        PostWithoutToken(client, "/api/auth/resend-verification", JsonObject({JsonStringMember("email", email)}));
    // AwaitingCode is kept whether or not the send worked, so the player stays on the code screen
    // either way; only 202 counts as sent.
    result.state = AccountClient::AwaitingCode;
    if (reply.error.empty() && reply.status == 202) {
        result.ok = true;
        result.message = "Sent. Check your email again.";
    } else {
        result.message = ReplyErrorText(reply, "Could not send another code.");
    }
    return result;
}

Result ForgotPasswordJob(AccountClient& client, const std::string& email)
{
    Result result;
    const HttpResponse reply =
        PostWithoutToken(client, "/api/auth/password/forgot", JsonObject({JsonStringMember("email", email)}));
    result.state = AccountClient::SignedOut;
    // Only 202 counts as sent, and the success text is the same whether or not the address has an
    // account.
    if (reply.error.empty() && reply.status == 202) {
        result.ok = true;
        result.message = "If that address has an account, a reset link is on its way.";
    } else {
        result.message = ReplyErrorText(reply, "Could not send a reset link.");
    }
    return result;
}

Result ClaimScreenNameJob(AccountClient& client, const std::string& screenName)
{
    Result result;
    // Unlike the sign-in posts, this request carries the session token, since the name is claimed
    // for the account already signed in.
    const HttpResponse reply =
        HttpsPost(client.Endpoint(), "/api/auth/screen-name", JsonObject({JsonStringMember("screenName", screenName)}),
                  client.SessionToken(), &client.stopping);
    if (IsSuccessReply(reply)) {
        result.ok = true;
        result.state = AccountClient::SignedIn;
        result.account = ScanAccountInfo(reply.body);
        result.message = "Welcome, " + result.account.screenName + ".";
        return result;
    }
    // A refused name keeps NeedsScreenName, so another name can be tried.
    result.state = AccountClient::NeedsScreenName;
    result.error = ScanReplyString(reply.body, "error");
    result.message = ReplyErrorText(reply, "Could not set that name.");
    return result;
}

Result RefreshAccountJob(AccountClient& client)
{
    Result result;
    // ApplyResults takes only the account from a background result, and only when it is ok with a
    // non-empty id; state and message are left alone. A failed refresh therefore changes nothing.
    result.background = true;
    const HttpResponse reply = HttpsGet(client.Endpoint(), "/api/auth/me", client.SessionToken(), &client.stopping);
    if (IsSuccessReply(reply)) {
        result.ok = true;
        result.account = ScanAccountInfo(reply.body);
    }
    return result;
}

Result RestoreSessionJob(AccountClient& client, const std::string& token, bool later)
{
    Result result;
    // The token is set before the request so that jobs after this one use it, and it is cleared
    // again below on any failure.
    client.SetSessionToken(token);
    const HttpResponse reply = HttpsGet(client.Endpoint(), "/api/auth/me", token, &client.stopping);
    if (IsSuccessReply(reply)) {
        result.ok = true;
        result.account = ScanAccountInfo(reply.body);
        result.state = result.account.screenName.empty() ? AccountClient::NeedsScreenName : AccountClient::SignedIn;
        return result;
    }
    client.SetSessionToken(std::string());
    result.state = AccountClient::SignedOut;
    // Only a clean 401 counts as the token being over. sessionChanged with no sessionToken makes
    // ApplyResults delete the saved file.
    if (reply.error.empty() && reply.status == 401) {
        // The service no longer knows the token: the saved session is over.
        if (later) {
            std::printf("[account] the saved sign-in has ended during this run; it is forgotten and the title says so\n");
        } else {
            std::printf("[account] the saved sign-in has ended; it is forgotten\n");
        }
        result.sessionChanged = true;
        // The ended flag is raised only for a retry during the run, which RetrySessionRestore
        // submits with `later` true.
        result.sessionEnded = later;
        return result;
    }
    // Away, busy or failing: none of that says the token is bad, so the file stays and the game
    // plays signed out until the service answers for it.
    const std::string why = !reply.error.empty() ? reply.error : "the service answered " + std::to_string(reply.status);
    std::printf("[account] could not check the saved sign-in (%s); kept, asking again in %.0f s\n", why.c_str(),
                kSessionRetrySeconds);
    // ApplyResults then schedules RetrySessionRestore kSessionRetrySeconds later, and that call
    // resubmits this job with the token read from the saved file.
    result.sessionUnreached = true;
    // Raised only for a 429 or 503 answer; a transport error or any other status leaves it false.
    result.sessionBusy = reply.error.empty() && (reply.status == 429 || reply.status == 503);
    return result;
}

Result RequestGameTicketJob(AccountClient& client)
{
    Result result;
    // A failed request leaves the ticket empty, and ApplyResults then keeps the ticket it already
    // held. A non-empty ticket is stored under the client's mutex.
    result.background = true;
    const HttpResponse reply =
        HttpsPost(client.Endpoint(), "/api/auth/game-ticket", "{}", client.SessionToken(), &client.stopping);
    if (IsSuccessReply(reply)) {
        result.ok = true;
        result.gameTicket = ScanReplyString(reply.body, "ticket");
    }
    return result;
}

Result GrantResourcesJob(AccountClient& client, int32_t ironCoins)
{
    Result result;
    // ironCoins is sent as a JSON number. The reply's account replaces the held one only when the
    // grant succeeded with a non-empty id.
    result.background = true;
    const HttpResponse reply =
        HttpsPost(client.Endpoint(), "/api/auth/resources/grant", JsonObject({JsonNumberMember("ironCoins", ironCoins)}),
                  client.SessionToken(), &client.stopping);
    if (IsSuccessReply(reply)) {
        result.ok = true;
        result.account = ScanAccountInfo(reply.body);
    }
    return result;
}

Result SignOutJob(AccountClient& client)
{
    Result result;
    // The session ends here whatever the service answers; it is told when it can be reached.
    const std::string token = client.SessionToken();
    // Cleared before the logout post, so the token is gone even when the post fails or is stopped.
    client.SetSessionToken(std::string());
    HttpsPost(client.Endpoint(), "/api/auth/logout", "{}", token, &client.stopping);
    result.ok = true;
    result.state = AccountClient::SignedOut;
    // With sessionChanged and no sessionToken, ApplyResults deletes the saved session file.
    result.sessionChanged = true;
    result.message = "Signed out.";
    return result;
}

}  // namespace net
