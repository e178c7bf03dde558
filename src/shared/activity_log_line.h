#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quillbox {

// Action words, each with its leading space and trailing colon and space.
inline constexpr std::string_view kActionDownload = " DownLoad: ";
inline constexpr std::string_view kActionZipFailed = " ZIP生成失敗: ";
inline constexpr std::string_view kActionUpload = " UPLoad: ";
inline constexpr std::string_view kActionUploadFailed = " UPLoad失敗: ";

// "yyyy/mm/dd hh:nn" in local time.
std::string FormatLogTime(std::chrono::system_clock::time_point when);

// timestamp, two spaces, client address, action word, name. Control characters in the name
// (which comes from the client) become "_", so one request makes exactly one line.
std::string MakeActivityLogLine(std::chrono::system_clock::time_point when,
                                std::string_view clientIP, std::string_view actionWord,
                                std::string_view name);

}  // namespace quillbox
