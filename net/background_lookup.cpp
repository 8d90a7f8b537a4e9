/*
 * Runs LookUpAddress on a detached thread and hands the answer back through a Shared record that
 * the lookup and the thread both own, guarded by the record's mutex. Start answers at once,
 * without a thread, when no lookup is needed or none may be started: it simply marks the record
 * done. Cancel and Take drop the owner's reference, so a late answer lands only in a record nobody
 * reads. A process-wide count of abandoned threads limits how many may pile up.
 */
#include "net/background_lookup.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

namespace net {

namespace {

// Given-up lookups still blocked in a resolver. Each ends when its resolver gives up; beyond this
// many a new lookup is refused rather than leave thread after thread waiting on a dead name server.
constexpr int kMostAbandoned = 8;
// Cancel raises this count and the thread lowers it, both under the same record's mutex. Each
// abandoned thread is therefore counted once and released once.
std::atomic<int> g_abandonedWaiting{0};

}  // namespace

struct BackgroundLookup::Shared {
    std::mutex mutex;
    bool done = false;
    bool abandoned = false;
    AddressAnswer answer;
};

BackgroundLookup::~BackgroundLookup()
{
    Cancel();
}

void BackgroundLookup::Start(const std::string& text, uint16_t defaultPort, const NameResolver& resolver)
{
    // Cancelling first marks any earlier record abandoned before shared_ is replaced. Without
    // this, that earlier thread would never be counted.
    Cancel();
    text_ = text;
    shared_ = std::make_shared<Shared>();
    AddressAnswer immediate;
    if (AnswerWithoutLookup(text, defaultPort, immediate)) {
        shared_->answer = immediate;
        shared_->done = true;
        return;
    }
    if (g_abandonedWaiting.load() >= kMostAbandoned) {
        shared_->answer.problem = "cannot look the server '" + text +
                                  "' up: earlier lookups still wait for the name server; try again shortly";
        shared_->done = true;
        return;
    }
    std::shared_ptr<Shared> shared = shared_;
    try {
        std::thread([shared, text, defaultPort, resolver] {
            const AddressAnswer answer = LookUpAddress(text, defaultPort, resolver);
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->answer = answer;
            shared->done = true;
            if (shared->abandoned) g_abandonedWaiting.fetch_sub(1);
        }).detach();
    } catch (const std::system_error&) {
        shared_->answer.problem = "cannot look the server '" + text + "' up: no thread could be started";
        shared_->done = true;
    }
}

void BackgroundLookup::Cancel()
{
    if (shared_ == nullptr) return;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->done) {
            shared_->abandoned = true;
            g_abandonedWaiting.fetch_add(1);
        }
    }
    shared_.reset();
    text_.clear();
}

bool BackgroundLookup::Take(AddressAnswer& answer)
{
    if (shared_ == nullptr) return false;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->done) return false;
        answer = shared_->answer;
    }
    shared_.reset();
    text_.clear();
    return true;
}

int BackgroundLookup::AbandonedStillWaiting()
{
    return g_abandonedWaiting.load();
}

}  // namespace net
