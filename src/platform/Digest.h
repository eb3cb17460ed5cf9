// Digests of bytes: a fast 64-bit one to tell two game states apart, and the
// CRC-32 that guards each block of a replay file.
#pragma once

#include <cstdint>
#include <span>

namespace Platform {

// XXH3, 64 bits: the same on every machine.
std::uint64_t Digest64(std::span<const std::uint8_t> bytes);
// The CRC-32 of zlib and PNG.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace Platform
