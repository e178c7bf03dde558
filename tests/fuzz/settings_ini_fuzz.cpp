// The settings file: any text parses; after setting both folders, the rewritten text reads back
// the values set (as reading trims and unquotes them), and a second round changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "settings/settings_ini.h"

namespace {

bool ReadsBackAsIs(std::string_view value) {
  if (value.empty()) return true;
  const char first = value.front();
  const char last = value.back();
  if (first == ' ' || first == '\t' || last == ' ' || last == '\t') return false;
  return !(value.size() >= 2 && first == last && (first == '"' || first == '\''));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line of the input is the value to store, the rest the file as found.
  const size_t split = input.find('\n');
  const std::string_view value = input.substr(0, split);
  const std::string_view file = split == std::string_view::npos ? "" : input.substr(split + 1);

  quillbox::IniDocument document = quillbox::IniDocument::Parse(file);
  try {
    document.SetValue("FOLDER", "SEND", value);
    document.SetValue("folder", "rec", "/home/user/受信");
  } catch (const std::system_error&) {
    if (value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos) std::abort();
    return 0;
  }
  const std::string written = document.Text();
  const quillbox::IniDocument reread = quillbox::IniDocument::Parse(written);
  if (ReadsBackAsIs(value) && reread.Value("Folder", "Send") != value) std::abort();
  if (reread.Value("FOLDER", "REC") != "/home/user/受信") std::abort();
  // A value with outer blanks is trimmed by the next read (the format's rule); from then on the
  // text is stable.
  if (ReadsBackAsIs(value) && reread.Text() != written) std::abort();
  if (quillbox::IniDocument::Parse(reread.Text()).Text() != reread.Text()) std::abort();
  return 0;
}
