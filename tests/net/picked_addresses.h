#pragma once
// Addresses anyone can pick so that they share one place of a table: those a public
// multiplicative hash (the address times 2^32 over the golden ratio, its top ten bits) puts in
// one place of a table of 1024. A /16 holds dozens of them.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace picked {

// Up to `count` addresses of the /16 that begins at `network` sharing one place, from the place
// the most of them share.
inline std::vector<uint32_t> AddressesSharingAPublicHome(uint32_t network, size_t count)
{
    std::vector<std::vector<uint32_t>> homes(1024);
    for (uint32_t low = 0; low < 65536; ++low) {
        const uint32_t ip = network + low;
        homes[(ip * 0x9E3779B1u >> 22) % 1024].push_back(ip);
    }
    std::vector<uint32_t> fullest = *std::max_element(
        homes.begin(), homes.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); });
    fullest.resize(std::min(count, fullest.size()));
    return fullest;
}

}  // namespace picked
