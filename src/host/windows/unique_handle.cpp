/*
 * Hands an owned file handle to the C runtime, giving up ownership only after the runtime accepts
 * it, so failure still closes it.
 */
#include "host/windows/unique_handle.h"

#include <io.h>

#include <cstdint>

#include "host/system_error.h"

namespace quillbox {

UniqueFd DescriptorOf(UniqueHandle file, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(file.Get()), flags);
  if (fd < 0) throw SystemError("make a descriptor of a file handle", EMFILE);
  file.Release();  // the descriptor owns it now
  return UniqueFd(fd);
}

}  // namespace quillbox
