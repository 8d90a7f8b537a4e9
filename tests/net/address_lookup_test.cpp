// Server addresses as players write them: names looked up (through the hosts file here, so no
// name server is needed), and the ones that cannot be reached said in one line.
#include "net/address_lookup.h"

#include <algorithm>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace addresslookuptest {

using testing::HasSubstr;
using testing::StartsWith;

TEST(ResolveAddress, NamesAndDottedQuadsWithTheirPorts)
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
    for (const auto& c : cases) {
        net::Address address{1, 1};
        testing::internal::CaptureStderr();
        EXPECT_TRUE(net::ResolveAddress(c.text, 27015, address)) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text;
        EXPECT_EQ(address, c.address) << c.text;
    }
}

TEST(ResolveAddress, WhatCannotBeReachedIsOneLineAndNoAddress)
{
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"localhost:99999", "[net] 'localhost:99999': the port must be a number from 1 to 65535\n"},
        {"10.0.0.5:0", "[net] '10.0.0.5:0': the port must be a number from 1 to 65535\n"},
        {"localhost:port", "[net] 'localhost:port': the port must be a number from 1 to 65535\n"},
        // A reserved name that never resolves.
        {"nonexistent.invalid", "[net] cannot find the server 'nonexistent.invalid': "},
        {"nonexistent.invalid:8451", "[net] cannot find the server 'nonexistent.invalid': "},
        {"0.0.0.0", "[net] '0.0.0.0' is no server address\n"},
    };
    for (const auto& c : cases) {
        const net::Address untouched{1, 1};
        net::Address address = untouched;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(net::ResolveAddress(c.text, 27015, address)) << c.text;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_THAT(err, StartsWith(c.line)) << c.text;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(address, untouched) << c.text;
    }
}

}  // namespace addresslookuptest
