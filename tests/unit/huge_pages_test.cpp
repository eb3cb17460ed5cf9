// The heap on 2 MiB pages: after the call at start-up, a block the size of a
// work bitmap lies in memory advised for huge pages.
#include "platform/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The flags of the mapping that holds the address, from /proc/self/smaps.
std::string MappingFlags(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-') inside = from <= at && at < to;
        else if (inside && line.starts_with("VmFlags:")) return line;
    }
    return "";
}

bool HugePagesOnRequest()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(mode, modes);
    return modes.find("[madvise]") != std::string::npos;
}

TEST(HugePages, ABitmapSizedBlockLiesInMemoryAdvisedForThem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's heap is its own";
#endif
    if (!HugePagesOnRequest()) GTEST_SKIP() << "this system offers no huge pages on request";
    Platform::BackHeapWithHugePages();
    const std::vector<std::uint8_t> work(672 * 512 * 3, 1);
    EXPECT_NE(MappingFlags(work.data() + work.size() / 2).find(" hg"), std::string::npos)
        << MappingFlags(work.data() + work.size() / 2);
}

}  // namespace
