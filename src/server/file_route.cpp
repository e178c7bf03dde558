#include "server/file_route.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "host/system_error.h"
#include "host/unique_fd.h"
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
  const std::string fileName =
      DecodeUrlElement(std::string_view(request.exchange.Url()).substr(kPrefix.size()));
  const std::string fullPath = MakeBaseDir(request.folders.sendFolder) + fileName;

  // Only the normalized path is ever handed to the file system: the raw text could climb out
  // through a link ("link/../x") although it reads as inside.
  const auto confined = ConfinePath(fullPath, request.folders.sendFolder);
  struct stat info;
  if (!confined || ::stat(confined->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    SetNotFoundReply(request.exchange, fullPath);
    return;
  }
  // O_NONBLOCK: should the file have been swapped for a pipe since stat(), opening must not
  // block the one server thread.
  UniqueFd file(::open(confined->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) throw SystemError("open " + *confined);
  if (::fstat(file.Get(), &info) != 0) throw SystemError("stat " + *confined);
  if (!S_ISREG(info.st_mode)) {
    SetNotFoundReply(request.exchange, fullPath);
    return;
  }

  const size_t lastSlash = fileName.rfind('/');
  const std::string_view name = lastSlash == std::string::npos
                                    ? std::string_view(fileName)
                                    : std::string_view(fileName).substr(lastSlash + 1);
  request.exchange.SetContentType("application/octet-stream");
  request.exchange.AddHeader("Content-Disposition", ContentDispositionValue(name));
  request.exchange.SetFileBody(std::move(file), static_cast<uint64_t>(info.st_size));
  request.exchange.OnFinished([logger = request.Logger(), fileName](bool sentInFull) {
    if (sentInFull) logger.Log(kActionDownload, fileName);
  });
}

}  // namespace quillbox
