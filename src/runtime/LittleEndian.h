// Numbers as the replay files and saved states keep them: n bytes (at most
// 8), least significant first. Callers check the room first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline void StoreLittle(std::uint8_t* out, std::uint64_t value, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(value >> (8 * i));
}

inline std::uint64_t LoadLittle(const std::uint8_t* in, std::size_t n)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value |= std::uint64_t(in[i]) << (8 * i);
    return value;
}

inline void AppendLittle(std::vector<std::uint8_t>& out, std::uint64_t value, std::size_t n)
{
    out.resize(out.size() + n);
    StoreLittle(out.data() + out.size() - n, value, n);
}
