#pragma once

#include <windows.h>

#include <string>

namespace quillbox::win32 {

// The system's folder picker (IFileOpenDialog with FOS_PICKFOLDERS), titled, owned by owner so
// it opens above it, with no initial folder. Returns the chosen folder's path (UTF-8), empty
// when cancelled. COM must be initialised apartment-threaded on the calling thread.
std::string ChooseFolderDialog(HWND owner, const std::string& title);

}  // namespace quillbox::win32
