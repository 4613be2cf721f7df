// Gives the allocator's free memory back to the system. Output chunks are allocated on reader
// threads and freed on the UI thread, so a closed tab's memory sits in many threads' arenas,
// which glibc trims only at their tops.
#pragma once

namespace vexa::base {

void return_free_heap();

}  // namespace vexa::base
