/*
 * Shows the shell's folder picker through COM and returns the chosen folder as a UTF-8 path.
 * Cancelling gives an empty string, and any other failure throws with the step that failed.
 */
#include "win32/folder_chooser.h"

#include <shobjidl.h>

#include "host/windows/utf16.h"
#include "win32/win32_error.h"
#include "win32/win32_handles.h"

namespace quillbox::win32 {

std::string ChooseFolderDialog(HWND owner, const std::string& title) {
  ComPtr<IFileOpenDialog> dialog;
  ThrowIfFailed(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IFileOpenDialog, dialog.OutVoid()),
                "open the folder chooser");
  FILEOPENDIALOGOPTIONS options = 0;
  // The current options are read first, so the dialog's default flags stay and only the two folder
  // flags are added.
  ThrowIfFailed(dialog->GetOptions(&options), "set up the folder chooser");
  ThrowIfFailed(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM),
                "set up the folder chooser");
  ThrowIfFailed(dialog->SetTitle(ToUtf16OrThrow(title).c_str()), "set up the folder chooser");

  const HRESULT shown = dialog->Show(owner);
  // Cancelling is the one failure that does not throw, so an empty result means nothing was
  // chosen.
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return {};
  ThrowIfFailed(shown, "show the folder chooser");
  ComPtr<IShellItem> chosen;
  ThrowIfFailed(dialog->GetResult(chosen.Out()), "read the chosen folder");
  CoTaskMemory<wchar_t> path;
  // FOS_FORCEFILESYSTEM allows only file-system folders, so SIGDN_FILESYSPATH always has a path to
  // give; path owns the string the shell allocates.
  ThrowIfFailed(chosen->GetDisplayName(SIGDN_FILESYSPATH, path.Out()), "read the chosen folder");
  return ToUtf8(path.Get());
}

}  // namespace quillbox::win32
