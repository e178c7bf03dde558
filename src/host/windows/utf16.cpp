/*
 * Converts between the program's UTF-8 and the UTF-16 of the wide Windows calls, calling each
 * conversion function twice: once to measure the result, once to fill it.
 */
#include "host/windows/utf16.h"

#include <windows.h>

#include <climits>

#include "host/windows/windows_error.h"

namespace quillbox {

std::optional<std::wstring> ToUtf16(std::string_view text) {
  // Empty input returns at once, since a zero length makes the measuring call fail and would read
  // as invalid text.
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX) return std::nullopt;
  const int size = static_cast<int>(text.size());
  const int needed =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (needed <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), needed);
  return wide;
}

std::wstring ToUtf16OrThrow(std::string_view text) {
  std::optional<std::wstring> wide = ToUtf16(text);
  if (!wide) throw WindowsError("convert to UTF-16", ERROR_NO_UNICODE_TRANSLATION);
  return std::move(*wide);
}

std::string ToUtf8(std::wstring_view text) {
  // ToUtf8 reports failure, and input over INT_MAX units, only as an empty string,
  // indistinguishable from empty input.
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string narrow(static_cast<size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

}  // namespace quillbox
