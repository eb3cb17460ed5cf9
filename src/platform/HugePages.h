// The heap on 2 MiB pages. Each frame of play touches a few thousand scattered
// pieces of its bitmaps, and after the sleep between frames every 4 KiB page
// of them costs a walk of the page tables, which a virtual machine makes
// several times as long; a 2 MiB page holds a whole bitmap.
#pragma once

namespace Platform {

// Asks the system to back the heap that the game's bitmaps and sprites come
// from with 2 MiB pages, where transparent huge pages are offered on request
// (the "madvise" mode, Debian's default; "always" needs nothing, "never"
// refuses). Call first thing in main, before the big allocations: it makes
// big blocks come from the heap and grows the heap once by room for all of
// them. Only memory touched later is backed, so it costs no memory up front.
// Does nothing where the heap is not the C library's (a sanitized build).
void BackHeapWithHugePages();

}  // namespace Platform
