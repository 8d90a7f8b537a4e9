// A server's name looked up on a thread of its own: the caller never waits on the name server, a
// lookup given up ignores its late answer, and one still blocked when its owner goes is harmless.
#include "net/background_lookup.h"

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "support/net/gated_resolver.h"

namespace backgroundlookuptest {

// The resolver has returned; the lookup's thread stores its answer a moment later. Waits for the
// answer itself, for a minute at most.
bool TakeOnceAnswered(net::BackgroundLookup& lookup, net::AddressAnswer& answer)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!lookup.Take(answer)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(BackgroundLookup, AnAddressThatNeedsNoLookupIsAnsweredAtOnce)
{
    testsupport::GatedResolver gate;  // never opened: any lookup through it would never answer
    net::BackgroundLookup lookup;
    for (const char* text : {"10.0.0.5:8451", "localhost", "localhost:99999"}) {
        lookup.Start(text, 27015, gate.Resolver());
        net::AddressAnswer answer;
        ASSERT_TRUE(lookup.Take(answer)) << text;
        EXPECT_FALSE(lookup.Pending()) << text;
    }
}

TEST(BackgroundLookup, ANameIsAwaitedWithoutBlockingAndTakenOnce)
{
    testsupport::GatedResolver gate;
    net::BackgroundLookup lookup;
    lookup.Start("game.test:8451", 27015, gate.Resolver());
    gate.WaitForWaiting(1);
    net::AddressAnswer answer;
    EXPECT_TRUE(lookup.Pending());
    EXPECT_EQ(lookup.Text(), "game.test:8451");
    EXPECT_FALSE(lookup.Take(answer)) << "the name server has not answered";
    gate.OpenAndWaitForAnswers(1);
    ASSERT_TRUE(TakeOnceAnswered(lookup, answer));
    EXPECT_TRUE(answer.found);
    EXPECT_EQ(answer.address, (net::Address{0x0A000009u, 8451}));
    EXPECT_FALSE(lookup.Pending());
    EXPECT_FALSE(lookup.Take(answer)) << "taken once";
}

TEST(BackgroundLookup, ALookupGivenUpIgnoresItsLateAnswer)
{
    testsupport::GatedResolver first;
    testsupport::GatedResolver second;
    net::BackgroundLookup lookup;
    lookup.Start("game.test", 27015, first.Resolver());
    first.WaitForWaiting(1);
    const int abandonedBefore = net::BackgroundLookup::AbandonedStillWaiting();
    lookup.Cancel();
    EXPECT_FALSE(lookup.Pending());
    EXPECT_EQ(net::BackgroundLookup::AbandonedStillWaiting(), abandonedBefore + 1);

    // A new lookup does not take the old one's answer, however late it comes.
    lookup.Start("other.test", 27015, second.Resolver());
    second.WaitForWaiting(1);
    first.OpenAndWaitForAnswers(1);
    net::AddressAnswer answer;
    EXPECT_FALSE(lookup.Take(answer));
    second.OpenAndWaitForAnswers(1);
    ASSERT_TRUE(TakeOnceAnswered(lookup, answer));
    EXPECT_FALSE(answer.found);
    EXPECT_EQ(answer.problem, "cannot find the server 'other.test': not found");
}

TEST(BackgroundLookup, AnOwnerMayGoWhileItsLookupIsBlocked)
{
    testsupport::GatedResolver gate;
    {
        net::BackgroundLookup lookup;
        lookup.Start("game.test", 27015, gate.Resolver());
        gate.WaitForWaiting(1);
    }  // gone while the name server is silent
    // The thread finishes on the record it shares with nobody now.
    gate.OpenAndWaitForAnswers(1);
}

}  // namespace backgroundlookuptest
