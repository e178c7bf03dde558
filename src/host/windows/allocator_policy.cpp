#include "host/allocator_policy.h"

namespace quillbox {

void ReturnLargeBlocksWhenFreed() {
  // The Windows heap gives large blocks (above its 512 KiB virtual-allocation threshold) back
  // to the system when they are freed: nothing to set.
}

}  // namespace quillbox
