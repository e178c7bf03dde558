/*
 * Builds one activity log line. FormatLogTime renders the time as local "yyyy/mm/dd hh:nn".
 * MakeActivityLogLine then appends two spaces, the client address, the action word and the name,
 * with the name's control characters replaced.
 */
#include "shared/activity_log_line.h"

#include <ctime>

#include "shared/control_characters.h"

namespace quillbox {

std::string FormatLogTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  // strftime returns 0 when the text does not fit, which gives an empty string; sixteen characters
  // fit easily in 32.
  const size_t length = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &local);
  return std::string(text, length);
}

std::string MakeActivityLogLine(std::chrono::system_clock::time_point when,
                                std::string_view clientIP, std::string_view actionWord,
                                std::string_view name) {
  std::string line = FormatLogTime(when);
  line += "  ";
  line += clientIP;
  line += actionWord;
  AppendWithControlsReplaced(line, name);
  return line;
}

}  // namespace quillbox
