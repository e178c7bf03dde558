#pragma once

#include <string>

#include "shared/folder_settings.h"

namespace quillbox {

// programDir + "config.ini".
std::string SettingsFilePath(const std::string& programDir);

// SEND and REC of section FOLDER; empty texts for a missing file, section or key.
FolderSettings Ini_Read(const std::string& path);

// Sets SEND, writes the file, sets REC, writes the file; keeps every other section, key and
// comment in place. Throws std::system_error when the file cannot be written.
void Ini_Write(const std::string& path, const FolderSettings& settings);

}  // namespace quillbox
