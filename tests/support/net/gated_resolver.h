#pragma once
// A name resolver that stands for a name server that does not answer until the test says so: each
// lookup waits at the gate until it is opened (or for ever), then answers "game.test" with
// 10.0.0.9, "here.test" with 127.0.0.1 and every other name with "not found". Shared by the lookup and the test, so that a
// lookup still waiting after the test has ended touches nothing the test freed.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "net/address_lookup.h"

namespace testsupport {

class GatedResolver {
public:
    GatedResolver() : gate_(std::make_shared<Gate>()) {}

    net::NameResolver Resolver() const
    {
        std::shared_ptr<Gate> gate = gate_;
        return [gate](const std::string& host, uint32_t& ip, std::string& failure) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            ++gate->waiting;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->open; });
            --gate->waiting;
            ++gate->answered;
            gate->changed.notify_all();
            if (host == "game.test") {
                ip = 0x0A000009u;
                return true;
            }
            if (host == "here.test") {
                ip = 0x7F000001u;
                return true;
            }
            failure = "not found";
            return false;
        };
    }

    // Waits until `count` lookups wait at the gate.
    void WaitForWaiting(int count) const
    {
        std::unique_lock<std::mutex> lock(gate_->mutex);
        gate_->changed.wait(lock, [&] { return gate_->waiting >= count; });
    }
    // Opens the gate and waits until `count` lookups have answered.
    void OpenAndWaitForAnswers(int count) const
    {
        std::unique_lock<std::mutex> lock(gate_->mutex);
        gate_->open = true;
        gate_->changed.notify_all();
        gate_->changed.wait(lock, [&] { return gate_->answered >= count; });
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int waiting = 0;
        int answered = 0;
    };
    std::shared_ptr<Gate> gate_;
};

}  // namespace testsupport
