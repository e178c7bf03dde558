/*
 * Reads and writes the send and receive folders of the settings file. Bytes go through
 * DecodeSettingsFile into an IniDocument and come back through EncodeSettingsFile, so the file
 * keeps its encoding and every other line.
 */
#include "settings/settings_file.h"

#include "host/whole_file.h"
#include "settings/settings_encoding.h"
#include "settings/settings_ini.h"

namespace quillbox {
namespace {

constexpr std::string_view kSection = "FOLDER";
constexpr std::string_view kSendKey = "SEND";
constexpr std::string_view kReceiveKey = "REC";

SettingsText LoadText(const std::string& path) {
  const std::optional<std::string> bytes = ReadWholeFile(path);
  // A file that ReadWholeFile does not return is treated as empty UTF-8 text, so Ini_Write then
  // creates it without a mark.
  return bytes ? DecodeSettingsFile(*bytes) : SettingsText{};
}

void Save(const std::string& path, const IniDocument& document, SettingsEncoding encoding) {
  ReplaceWholeFile(path, EncodeSettingsFile(document.Text(), encoding));
}

}  // namespace

std::string SettingsFilePath(const std::string& programDir) {
  return programDir + "config.ini";
}

FolderSettings Ini_Read(const std::string& path) {
  const IniDocument document = IniDocument::Parse(LoadText(path).utf8);
  return {document.Value(kSection, kSendKey), document.Value(kSection, kReceiveKey)};
}

void Ini_Write(const std::string& path, const FolderSettings& settings) {
  const SettingsText loaded = LoadText(path);
  IniDocument document = IniDocument::Parse(loaded.utf8);
  document.SetValue(kSection, kSendKey, settings.sendFolder);
  // Writing back with loaded.encoding keeps a file that came as UTF-16 in UTF-16.
  Save(path, document, loaded.encoding);
  document.SetValue(kSection, kReceiveKey, settings.receiveFolder);
  Save(path, document, loaded.encoding);
}

}  // namespace quillbox
