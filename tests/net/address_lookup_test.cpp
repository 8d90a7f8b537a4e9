// Server addresses as players write them: "localhost" and dotted quads read without any lookup,
// names answered by a resolver of the test's own (no lookup leaves the machine), and the ones that
// cannot be reached said in one line.
#include "net/address_lookup.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace addresslookuptest {


// Answers "game.test" with 10.0.0.9 and "zero.test" with 0.0.0.0; every other name is not found.
// Each name asked is written down.
net::NameResolver TestResolver(std::vector<std::string>& asked)
{
    // The lambda keeps a reference to the caller's vector, so that vector must outlive every call
    // made through the returned resolver. Each test declares it next to the lookup that uses it.
    return [&asked](const std::string& host, uint32_t& ip, std::string& failure) {
        // The name is recorded before it is answered, so a test can check both whether a lookup
        // happened and exactly which text it was given.
        asked.push_back(host);
        if (host == "game.test") {
            ip = 0x0A000009u;
            return true;
        }
        if (host == "zero.test") {
            // A zero address counts as found here, so the tests can see LookUpAddress refuse it
            // after a lookup that succeeded.
            ip = 0;
            return true;
        }
        // The problem text quotes this reason after the colon, as in "cannot find the server
        // 'nowhere.test': no such name here".
        failure = "no such name here";
        return false;
    };
}

TEST(ResolveAddress, LocalhostAndDottedQuadsWithTheirPortsNeedNoLookup)
{
    const struct {
        const char* text;
        net::Address address;
    } cases[] = {
        {"localhost", {0x7F000001u, 27015}},
        {"localhost:8451", {0x7F000001u, 8451}},
        {"10.0.0.5", {0x0A000005u, 27015}},
        {"10.0.0.5:65535", {0x0A000005u, 65535}},
    };
    // Each case goes through both entry points: LookUpAddress with the test's resolver, then
    // ResolveAddress, which is given no resolver at all.
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        const net::AddressAnswer answer = net::LookUpAddress(c.text, 27015, TestResolver(asked));
        EXPECT_TRUE(answer.found) << c.text;
        EXPECT_EQ(answer.address, c.address) << c.text;
        EXPECT_TRUE(asked.empty()) << c.text << " was looked up";

        // Starting from {1, 1} shows that success writes both the address and the port.
        net::Address address{1, 1};
        // Capturing stderr shows that a success prints nothing.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(net::ResolveAddress(c.text, 27015, address)) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text;
        EXPECT_EQ(address, c.address) << c.text;
    }
}

TEST(ResolveAddress, NamesGoToTheResolverWithoutTheirPort)
{
    std::vector<std::string> asked;
    // Port 8451 comes from the text and the IP from the resolver, and the answer joins the two.
    const net::AddressAnswer answer = net::LookUpAddress("game.test:8451", 27015, TestResolver(asked));
    EXPECT_TRUE(answer.found);
    EXPECT_EQ(answer.address, (net::Address{0x0A000009u, 8451}));
    EXPECT_EQ(asked, std::vector<std::string>{"game.test"});
}

TEST(ResolveAddress, WhatCannotBeReachedIsOneSentenceAndNoAddress)
{
    // A port error quotes the whole text. A name that cannot be found is quoted without its port,
    // so "nowhere.test:8451" gives 'nowhere.test'.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"localhost:99999", "'localhost:99999': the port must be a number from 1 to 65535"},
        {"10.0.0.5:0", "'10.0.0.5:0': the port must be a number from 1 to 65535"},
        {"localhost:port", "'localhost:port': the port must be a number from 1 to 65535"},
        {"nowhere.test", "cannot find the server 'nowhere.test': no such name here"},
        {"nowhere.test:8451", "cannot find the server 'nowhere.test': no such name here"},
        {"zero.test", "'zero.test' is no server address"},
        {"0.0.0.0", "'0.0.0.0' is no server address"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        const net::AddressAnswer answer = net::LookUpAddress(c.text, 27015, TestResolver(asked));
        EXPECT_FALSE(answer.found) << c.text;
        EXPECT_EQ(answer.problem, c.problem) << c.text;
    }
}

// The lines the program prints, for the answers that need no name service.
TEST(ResolveAddress, WhatCannotBeReachedIsOneLine)
{
    // Only cases decided without a lookup appear here, since ResolveAddress is given no test
    // resolver.
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"localhost:99999", "[net] 'localhost:99999': the port must be a number from 1 to 65535\n"},
        {"10.0.0.5:0", "[net] '10.0.0.5:0': the port must be a number from 1 to 65535\n"},
        {"0.0.0.0", "[net] '0.0.0.0' is no server address\n"},
    };
    for (const auto& c : cases) {
        // The copy shows that a failure leaves the caller's address as it was.
        const net::Address untouched{1, 1};
        net::Address address = untouched;
        std::string problem;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(net::ResolveAddress(c.text, 27015, address, &problem)) << c.text;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.line) << c.text;
        // The printed line is the returned problem wrapped as "[net] " + problem + "\n".
        EXPECT_EQ("[net] " + problem + "\n", c.line) << c.text;
        EXPECT_EQ(address, untouched) << c.text;
    }
}

}  // namespace addresslookuptest
