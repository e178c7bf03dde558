#pragma once

namespace quillbox {

// Makes the allocator give large blocks back to the system as soon as they are freed. By
// default glibc learns from every large free to keep such blocks in its heaps, where a freed
// page of a big share (tens of MiB) stayed resident for good; a program that sits open all day
// should return to its idle size once the page has gone out.
void ReturnLargeBlocksWhenFreed();

}  // namespace quillbox
