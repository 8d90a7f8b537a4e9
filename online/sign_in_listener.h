#pragma once
// The HTTP listener of the browser sign-in, done with after one callback. The game opens it on the loop-back interface
// before it asks the account service for a sign-in address (the service needs the redirect
// address), sends the browser there, and waits for the browser to come back with the identity
// provider's answer. The account worker runs all of this inside one job; the main thread can only
// raise `cancel`, which the wait notices within one round (about a second).
#include <atomic>
#include <functional>
#include <string>

namespace net {

struct SignInListener {
    int socket = -1;
    int port = 0;
    std::string redirectUri;  // "http://127.0.0.1:<port>/callback"
};

// The game's limits, changeable so that tests need not sit through three minutes.
struct SignInWaitLimits {
    double waitSeconds = 180.0;  // the whole wait for the browser, by `now`
    double roundSeconds = 1.0;   // each wait for a connection; `cancel` is read between rounds
    // How long a connection may stay without sending anything; it is then dropped and the wait
    // goes on.
    int receiveMilliseconds = 5000;
    // How long a request, once begun, may take to finish its line and headers.
    int requestMilliseconds = 2000;
    std::function<double()> now;  // seconds; empty: the monotonic clock
};

// What came back from the browser. `completed` only when the request carried a code, no error and
// exactly the expected state; otherwise `message` is the sentence for the player.
struct BrowserCallback {
    bool completed = false;
    std::string code;
    std::string state;
    std::string message;
};

// Binds a TCP socket to 127.0.0.1 on a port the system picks, listens and fills in the port and
// the redirect address. False when any step fails; nothing stays open.
bool OpenSignInListener(SignInListener& listener);

// Closes the listening socket if it is open; a second call does nothing.
void CloseSignInListener(SignInListener& listener);

// Waits for the browser to come back to the callback address. Until then it takes every connection
// and reads each as its bytes arrive (at most 4 KiB each, none holding up another): browsers open
// connections ahead of need that send nothing, and a request may come in pieces. A connection may
// stay silent for `receiveMilliseconds`; once its request has begun it has `requestMilliseconds` to
// finish the line and headers. A newcomer is read as it is taken, and a request already whole is
// answered at once. Requests still arriving are held up to 16; beyond that the one begun first
// gives way. Connections that have sent nothing are held up to 16 apart from those; beyond that the
// one taken first gives way once it has been held half a second (at once when 256 are held). One
// that gives way is read a last time, and answered if its request has come whole. So the listener
// never stops taking connections, and a browser, which sends its request whole as soon as it has
// connected, is not kept out by requests that stall, trickle or reconnect. Requests for anything
// but "/callback" get "404 Not Found" and the wait goes on; so does a callback without exactly the
// expected state, or one too large to read whole, which gets a "Sign-in failed" page (400). The
// first callback with the expected state ends the wait: it is answered with a page ("Signed in" or
// "Sign-in failed") and every other connection is closed unanswered, so only one callback is ever
// taken. The listener is closed on return in every case. Failure sentences: "Google sign-in
// cancelled." (`cancel` raised), "Google sign-in timed out." (the wait ran out or `running` was
// cleared), "Google sign-in was declined." (an error parameter) and "Google sign-in did not
// complete." (no code).
BrowserCallback AwaitBrowserCallback(SignInListener& listener, const std::string& expectedState,
                                     const std::atomic<bool>& cancel, const std::atomic<bool>& running,
                                     const SignInWaitLimits& limits = {});

}  // namespace net
