// The allocator's free memory and the system. glibc keeps freed memory for later allocations:
// malloc_trim gives back the free pages of every arena and the top of the main one, but the
// top of a thread's arena shrinks only in a free at that top. Each thread that allocates gets
// an arena of its own, up to eight per processor, and a tab's threads (reader, writer and the
// rest) leave theirs behind when the tab closes. A page that holds one live block stays too.
#pragma once

namespace vexa::base {

// Gives the free pages back to the system.
void return_free_heap();

// Sets how the heap grows; called before any thread starts. The threads other than the first
// share a few arenas: after fifty tabs had closed, 117 arenas held 18 MB of free tops. Big
// blocks are mapped on their own: glibc otherwise raises that size to the biggest block freed,
// so that a flood's buffers grew the heap to hundreds of MB, and the few blocks still live
// among them when its tabs closed (a cached glyph, a timer) kept their pages from the system.
void configure_heap();

}  // namespace vexa::base
