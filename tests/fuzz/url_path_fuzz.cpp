// Decoding and confinement: whatever the request holds, an accepted path stays inside the
// folder and carries no "." or ".." step and no empty step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/posix_path_rules.h"
#include "server/url_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Decoding may only keep or shrink the length, since each escape is three bytes that decode to
  // one.
  const std::string decoded = quillbox::DecodeUrlElement(input);
  if (decoded.size() > input.size()) std::abort();

  static const std::string kFolder = "/srv/share";
  const auto confined = quillbox::ConfinePosixPath(quillbox::MakeBaseDir(kFolder) + decoded, kFolder);
  // A refused path ends the run; only accepted paths must meet the rules below.
  if (!confined) return 0;
  if (*confined != kFolder && !confined->starts_with(kFolder + "/")) std::abort();
  if (confined->find('\0') != std::string::npos) std::abort();
  // For "/srv/share/a/b" the rest is "/a/b", so steps start after its leading "/" and the loop
  // checks "a" then "b". A trailing "/" leaves an empty last step and aborts.
  const std::string_view rest = std::string_view(*confined).substr(kFolder.size());
  for (size_t start = 1; start <= rest.size();) {
    size_t end = rest.find('/', start);
    if (end == std::string_view::npos) end = rest.size();
    const std::string_view part = rest.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") std::abort();
    start = end + 1;
  }
  // An accepted path must already be normal: normalizing it again changes nothing.
  if (quillbox::NormalizePosixPath(*confined) != *confined) std::abort();
  return 0;
}
