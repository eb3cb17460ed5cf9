#include "HugePages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::uintptr_t HugePage = 2u << 20;
// More than the game's heap ever holds (its peak resident memory in play is
// about 24 MB, libraries included), and glibc's largest threshold for
// serving a block from a mapping of its own.
constexpr int HeapRoom = 32 << 20;

std::uintptr_t HeapEnd() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

std::uintptr_t HugePageUp(std::uintptr_t at) { return (at + HugePage - 1) & ~(HugePage - 1); }

// Holds the heap below the first whole huge page, for as long as the program
// runs: it is never touched, so it takes no memory.
void* volatile belowFirstHugePage = nullptr;

}  // namespace

namespace Platform {

void BackHeapWithHugePages()
{
    // Big blocks from the heap, the heap grown by the room at once and never
    // given back, so that one piece of advice covers every block to come.
    if (mallopt(M_MMAP_THRESHOLD, HeapRoom) != 1 || mallopt(M_TOP_PAD, HeapRoom) != 1 ||
        mallopt(M_TRIM_THRESHOLD, 2 * HeapRoom) != 1)
        return;
    // A block this big comes from the start of the heap's free top, which it
    // grows, and goes back there when freed.
    void* volatile growth = std::malloc(HeapRoom / 2);
    const auto top = reinterpret_cast<std::uintptr_t>(growth);
    std::free(growth);
    const std::uintptr_t from = HugePageUp(top), to = HeapEnd() & ~(HugePage - 1);
    if (top == 0 || from >= to) return;
    // The next blocks start at the first whole huge page.
    if (from - top > HugePage / 64) belowFirstHugePage = std::malloc(from - top - 2 * sizeof(std::size_t));
    // Advice the system does not take leaves the heap as it was: no error.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace Platform
