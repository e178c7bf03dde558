#include "host/allocator_policy.h"

#include <malloc.h>

namespace quillbox {

void ReturnLargeBlocksWhenFreed() {
  // A fixed threshold also stops glibc from raising it (and the trim threshold with it) after
  // each large free: blocks of 1 MiB and more are mapped and unmapped on their own, and heaps
  // shrink once 128 KiB at their top is free.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace quillbox
