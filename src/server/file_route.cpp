#include "server/file_route.h"

#include <optional>

#include "host/file_to_send.h"
#include "host/local_path.h"
#include "page/page_text.h"
#include "server/url_path.h"
#include "shared/activity_log_line.h"
#include "shared/control_characters.h"

namespace quillbox {

void SetNotFoundReply(http::HttpExchange& exchange, std::string_view fullPath) {
  std::string body = "File not found: ";
  AppendTextEscaped(body, fullPath);
  exchange.SetTextBody(std::move(body));
}

std::string ContentDispositionValue(std::string_view downloadName) {
  std::string value = "attachment; filename=\"";
  for (const char c : downloadName) {
    if (c == '"' || c == '\\') {
      value += '\\';
      value += c;
    } else {
      value += IsControlCharacter(c) ? '_' : c;
    }
  }
  value += '"';
  return value;
}

void FileRoute(const RequestScope& request) {
  constexpr std::string_view kPrefix = "/download/";
  const std::string fileName = ToLocalRelativePath(
      DecodeUrlElement(std::string_view(request.exchange.Url()).substr(kPrefix.size())));
  const std::string fullPath = MakeBaseDir(request.folders.sendFolder) + fileName;

  // Only the normalized path is ever handed to the file system: the raw text could climb out
  // through a link ("link/../x") although it reads as inside.
  const auto confined = ConfineLocalPath(fullPath, request.folders.sendFolder);
  // A path ending in a delimiter, "/." or "/.." names a folder; normalizing would drop that
  // ending and find a file ("a.txt/" is not a.txt).
  const std::string_view name = LastPathComponent(fileName);
  const bool namesFolder = name.empty() || name == "." || name == "..";
  std::optional<FileToSend> file;
  if (confined && !namesFolder) file = OpenFileForSending(*confined);
  if (!file) {
    SetNotFoundReply(request.exchange, fullPath);
    return;
  }

  request.exchange.SetContentType("application/octet-stream");
  request.exchange.AddHeader("Content-Disposition", ContentDispositionValue(name));
  request.exchange.SetFileBody(std::move(file->file), file->size);
  request.exchange.OnFinished([logger = request.Logger(), fileName](bool sentInFull) {
    if (sentInFull) logger.Log(kActionDownload, fileName);
  });
}

}  // namespace quillbox
