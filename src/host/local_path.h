#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

// The local file system's path rules, for the platform the program runs on: "/" on POSIX;
// on Windows "\" (with "/" read as one too), drive letters and the hostile names Windows has.

// The delimiter the program writes between path parts.
char PathDelimiter();
// Whether c separates path parts ("/" on POSIX; "\" or "/" on Windows).
bool IsPathDelimiter(char c);
// Whether path names a place independent of the working folder ("/…"; "C:\…" or "\\…").
bool IsAbsolutePath(std::string_view path);

// A relative path from a URL ("/" between parts) in the local form: unchanged on POSIX, every
// "/" turned into "\" on Windows.
std::string ToLocalRelativePath(std::string_view urlPath);

// The normalized form of path when it is the folder itself or lies inside it, else nothing.
// On Windows also nothing for a path Windows would read as something else than a file of the
// folder (device names, data streams, trailing dots or spaces, drive and UNC forms).
std::optional<std::string> ConfineLocalPath(std::string_view path, std::string_view folder);

// The text after the last delimiter of path (after the last "\", "/" or ":" on Windows).
std::string_view LastPathComponent(std::string_view path);

// Whether a file name is longer than the file system takes (NAME_MAX bytes on POSIX, 255
// UTF-16 units on Windows).
bool IsFileNameTooLong(std::string_view name);

// The program file name for a base name: "7z" on POSIX, "7z.exe" on Windows.
std::string ExecutableFileName(std::string_view baseName);

}  // namespace quillbox
