#pragma once

#include <string>

#include "win32/win32_handles.h"

namespace quillbox::win32 {

// A decoded picture as a 32-bit premultiplied BGRA DIB section, ready for StretchBlt.
struct Picture {
  UniqueBitmap bitmap;
  int width = 0;
  int height = 0;
};

// Decodes an image file (PNG for Quillbox) with WIC; throws std::system_error when it cannot be
// read as a picture. COM must be initialised on the calling thread.
Picture DecodePictureFile(const std::wstring& path);
// The same for an RCDATA resource of the running executable.
Picture DecodePictureResource(int resourceId);

}  // namespace quillbox::win32
