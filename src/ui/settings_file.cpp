/*
 * Joins the program directory, which must end in "/", with config.ini to form the settings path.
 * For example, "/opt/quillbox/" gives "/opt/quillbox/config.ini".
 */
#include "ui/settings_file.h"

namespace quillbox {

std::string SettingsFilePath(const std::string& programDir) {
  return programDir + "config.ini";
}

// Not written yet.
FolderSettings Ini_Read(const std::string& path) {
  (void)path;
  return {};
}

void Ini_Write(const std::string& path, const FolderSettings& settings) {
  (void)path;
  (void)settings;
}

}  // namespace quillbox
