#pragma once
// A server's address looked up on a thread of its own, so that the window keeps drawing while a
// name server is slow or never answers.
//
// getaddrinfo cannot be interrupted, so a lookup that is given up (Cancel, or the owner destroyed)
// is not waited for: its thread is detached and runs on until the resolver returns. It touches
// nothing but what it owns together with the lookup (a shared record, its own copies of the text
// and the resolver), so it may outlive the lookup and the program's objects, and the process may
// exit while it is blocked; its late answer lands in the shared record, which nobody reads any
// more, and is dropped with it.
#include <cstdint>
#include <memory>
#include <string>

#include "net/address_lookup.h"

namespace net {

class BackgroundLookup {
public:
    BackgroundLookup() = default;
    BackgroundLookup(const BackgroundLookup&) = delete;
    BackgroundLookup& operator=(const BackgroundLookup&) = delete;
    ~BackgroundLookup();

    // Starts looking `text` up, giving up any lookup still running. An address that needs no
    // lookup (a dotted quad, "localhost", a bad port) is answered at once, without a thread.
    void Start(const std::string& text, uint16_t defaultPort, const NameResolver& resolver);
    // Gives the running lookup up: whatever it answers later is ignored. Nothing when none runs.
    void Cancel();
    // A lookup was started and its answer not yet taken, nor was it cancelled.
    bool Pending() const { return shared_ != nullptr; }
    // The text being looked up (empty when none is pending).
    const std::string& Text() const { return text_; }
    // The answer once it has come: true, once, with `answer` filled; false while it is awaited or
    // when no lookup is pending.
    bool Take(AddressAnswer& answer);

    // Lookups given up whose threads still wait on a resolver, in this process.
    static int AbandonedStillWaiting();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::string text_;
};

}  // namespace net
