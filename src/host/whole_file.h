#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

// The file's bytes; nullopt when it does not exist. Throws std::system_error on other failures.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The first size bytes of the file (fewer when it is shorter). Throws std::system_error when it
// cannot be read.
std::string ReadFilePrefix(const std::string& path, std::size_t size);

// Replaces the file's contents all at once: writes a temporary file beside it, flushes it to
// disk and renames it over the old one, so a full disk or a crash leaves either the old file or
// the new one, never a part. A new file gets mode 0666 less the umask; an existing one keeps its
// mode. Throws std::system_error; the temporary file is then gone.
void ReplaceWholeFile(const std::string& path, std::string_view contents);

}  // namespace quillbox
