/*
 * Both digests pass the bytes straight to their libraries, and the CRC feeds zlib in pieces so
 * that longer spans still count every byte.
 */
#include "Digest.h"

#include <xxhash.h>
#include <zlib.h>

#include <algorithm>

namespace Platform {

std::uint64_t Digest64(std::span<const std::uint8_t> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

std::uint32_t Crc32(std::span<const std::uint8_t> bytes)
{
    // A null buffer makes crc32 return its starting value.
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t done = 0;
    // zlib counts in 32-bit lengths.
    while (done < bytes.size()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size() - done, 1u << 30);
        crc = crc32(crc, bytes.data() + done, uInt(piece));
        done += piece;
    }
    return std::uint32_t(crc);
}

}  // namespace Platform
