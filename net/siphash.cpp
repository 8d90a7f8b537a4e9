/*
 * Computes a keyed 64-bit hash: the 16-byte key seeds four state words, each whole 8-byte
 * little-endian word of the data is absorbed with two rounds, a last word packs the leftover bytes
 * under the length's low byte, and four rounds after flipping v2's low byte mix the state into the
 * result.
 */
#include "net/siphash.h"

namespace net {
namespace {

uint64_t ReadLittle64(const uint8_t* bytes)
{
    uint64_t value = 0;
    // Reads from the highest byte down so bytes[0] lands lowest: bytes 01 02 then zeros give
    // 0x0201.
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

uint64_t Rotate(uint64_t value, int bits)
{
    // Callers pass only 13 to 32; a shift of 0 or 64 would be undefined.
    return value << bits | value >> (64 - bits);
}

struct SipState {
    uint64_t v0, v1, v2, v3;
    void Round()
    {
        v0 += v1;
        v1 = Rotate(v1, 13);
        v1 ^= v0;
        v0 = Rotate(v0, 32);
        v2 += v3;
        v3 = Rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = Rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = Rotate(v1, 17);
        v1 ^= v2;
        v2 = Rotate(v2, 32);
    }
    void Absorb(uint64_t word)
    {
        v3 ^= word;
        Round();
        Round();
        v0 ^= word;
    }
};

}  // namespace

uint64_t SipHash24(const std::array<uint8_t, 16>& key, const uint8_t* data, size_t length)
{
    const uint64_t k0 = ReadLittle64(key.data());
    const uint64_t k1 = ReadLittle64(key.data() + 8);
    SipState state{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
                   k1 ^ 0x7465646279746573ull};
    // A length of 13 gives 8: one word absorbed here, five bytes left for the last word.
    const size_t whole = length - length % 8;
    for (size_t at = 0; at < whole; at += 8) {
        state.Absorb(ReadLittle64(data + at));
    }
    // The last word: the tail's bytes, and the length's low byte on top.
    uint64_t last = static_cast<uint64_t>(length & 0xFF) << 56;
    for (size_t i = 0; i < length % 8; ++i) {
        last |= static_cast<uint64_t>(data[whole + i]) << (8 * i);
    }
    state.Absorb(last);
    state.v2 ^= 0xFF;
    for (int i = 0; i < 4; ++i) {
        state.Round();
    }
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace net
