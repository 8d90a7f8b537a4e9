#pragma once
// SipHash-2-4: a keyed hash made for short inputs, cheap enough to answer every value request a
// flood can carry. 64-bit result, 128-bit key.
#include <array>
#include <cstddef>
#include <cstdint>

namespace net {

uint64_t SipHash24(const std::array<uint8_t, 16>& key, const uint8_t* data, size_t length);

}  // namespace net
