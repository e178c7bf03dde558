/*
 * Hands out one solid brush per colour, created on the first request and kept in the map. Repeated
 * colour requests from controls reuse the same handle.
 */
#include "win32/colours.h"

#include "win32/win32_error.h"

namespace quillbox::win32 {

HBRUSH BrushCache::Get(desktop::Rgb colour) {
  const COLORREF key = ToColorRef(colour);
  auto found = brushes_.find(key);
  if (found == brushes_.end()) {
    HBRUSH brush = CreateSolidBrush(key);
    // A failed creation throws Win32Error instead of handing back a null brush.
    if (brush == nullptr) throw Win32Error("create a brush");
    // UniqueBrush owns the handle, so the brush lives as long as the cache.
    found = brushes_.emplace(key, UniqueBrush(brush)).first;
  }
  return found->second.Get();
}

}  // namespace quillbox::win32
