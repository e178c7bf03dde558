#pragma once

#include "server/server_context.h"

namespace quillbox {

// "/downloadzip/" + name: the whole send folder as a zip archive made by 7z.
void WholeFolderZipRoute(const RequestScope& request);
// "/downloadzipfolder/" + relative path + ".zip": one folder as a zip archive made by 7z.
void FolderZipRoute(const RequestScope& request);

}  // namespace quillbox
