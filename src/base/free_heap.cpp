#include "base/free_heap.h"

#include <malloc.h>

namespace vexa::base {

void return_free_heap() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

}  // namespace vexa::base
