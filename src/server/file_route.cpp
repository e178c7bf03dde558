#include "server/file_route.h"

#include <optional>

#include "host/file_to_send.h"
#include "host/local_path.h"
#include "page/page_text.h"
#include "server/url_path.h"
#include "shared/activity_log_line.h"

namespace quillbox {

void SetNotFoundReply(http::HttpExchange& exchange, std::string_view fullPath) {
  std::string body = "File not found: ";
  AppendTextEscaped(body, fullPath);
  exchange.SetTextBody(std::move(body));
}

std::string ContentDispositionValue(std::string_view downloadName) {
  std::string value = "attachment; filename=\"";
  for (const char c : downloadName) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      value += '\\';
      value += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      value += '_';
    } else {
      value += c;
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
  std::optional<FileToSend> file;
  if (confined) file = OpenFileForSending(*confined);
  if (!file) {
    SetNotFoundReply(request.exchange, fullPath);
    return;
  }

  request.exchange.SetContentType("application/octet-stream");
  request.exchange.AddHeader("Content-Disposition",
                             ContentDispositionValue(LastPathComponent(fileName)));
  request.exchange.SetFileBody(std::move(file->file), file->size);
  request.exchange.OnFinished([logger = request.Logger(), fileName](bool sentInFull) {
    if (sentInFull) logger.Log(kActionDownload, fileName);
  });
}

}  // namespace quillbox
