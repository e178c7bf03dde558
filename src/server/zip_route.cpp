#include "server/zip_route.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>

#include "host/system_error.h"
#include "host/unique_fd.h"
#include "page/page_text.h"
#include "server/create_zip.h"
#include "server/file_route.h"
#include "server/url_path.h"
#include "shared/activity_log_line.h"

namespace quillbox {
namespace {

constexpr std::string_view kZipEnding = ".zip";

std::string_view AfterLastOf(std::string_view text, const char* delimiters) {
  const size_t last = text.find_last_of(delimiters);
  return last == std::string_view::npos ? text : text.substr(last + 1);
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Runs 7z for folder into archivePath and opens what it wrote, or gives nothing when no archive
// came of it. The archive is removed when the request ends, however it ends.
std::optional<UniqueFd> MakeArchive(const RequestScope& request, const std::string& archivePath,
                                    const std::string& folder) {
  // The name is reused by every request for it; "a" would add to a leftover archive.
  ::unlink(archivePath.c_str());
  request.exchange.OnFinished([archivePath](bool) { ::unlink(archivePath.c_str()); });
  CreateZip(archivePath, folder, request.server.programDir, request.server.archivers.get());

  struct stat info;
  if (::stat(archivePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  UniqueFd archive(::open(archivePath.c_str(), O_RDONLY | O_CLOEXEC));
  if (!archive) throw SystemError("open " + archivePath);
  return archive;
}

void SendArchive(const RequestScope& request, UniqueFd archive, const std::string& archivePath,
                 const std::string& downloadName) {
  struct stat info;
  if (::fstat(archive.Get(), &info) != 0) throw SystemError("stat " + archivePath);
  request.exchange.SetContentType("application/zip");
  request.exchange.AddHeader("Content-Disposition", ContentDispositionValue(downloadName));
  request.exchange.SetFileBody(std::move(archive), static_cast<uint64_t>(info.st_size));
  request.exchange.OnFinished(
      [logger = request.Logger(), archivePath, downloadName](bool sentInFull) {
        if (sentInFull) logger.Log(kActionDownload, downloadName);
        ::unlink(archivePath.c_str());
      });
}

}  // namespace

void WholeFolderZipRoute(const RequestScope& request) {
  const std::string zipName(AfterLastOf(request.exchange.Url(), "/\\:"));
  const std::string baseDir = MakeBaseDir(request.folders.sendFolder);
  // 7z appends ".zip" to a name without it and would write where we never look.
  std::string archivePath = request.server.tempDir + zipName;
  if (!archivePath.ends_with(kZipEnding)) archivePath += kZipEnding;

  // 7z writes an empty archive for a missing folder, which would pass for a download.
  const bool refused = zipName.empty() || zipName == "." || zipName == ".." ||
                       zipName.find('\0') != std::string::npos || baseDir.empty() ||
                       HasArchiverWildcard(baseDir) || !IsFolder(baseDir);
  std::optional<UniqueFd> archive;
  if (!refused) archive = MakeArchive(request, archivePath, baseDir);
  if (!archive) {
    request.Logger().Log(kActionZipFailed, zipName);
    return;  // the default reply
  }
  SendArchive(request, std::move(*archive), archivePath, zipName);
}

void FolderZipRoute(const RequestScope& request) {
  constexpr std::string_view kPrefix = "/downloadzipfolder/";
  std::string fileName =
      DecodeUrlElement(std::string_view(request.exchange.Url()).substr(kPrefix.size()));
  if (fileName.ends_with(kZipEnding)) fileName.resize(fileName.size() - kZipEnding.size());
  const std::string fullPath = MakeBaseDir(request.folders.sendFolder) + fileName;

  // The send folder itself counts as inside: "/downloadzipfolder/.zip" archives all of it.
  const std::optional<std::string> confined = ConfinePath(fullPath, request.folders.sendFolder);

  std::string_view trimmed = fullPath;
  if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  const std::string downloadName = std::string(AfterLastOf(trimmed, "/")) + std::string(kZipEnding);
  const std::string tempZip = request.server.tempDir + downloadName;

  // Only the normalized path reaches the file system and 7z.
  const bool refused = !confined || HasArchiverWildcard(*confined) || !IsFolder(*confined);
  std::optional<UniqueFd> archive;
  if (!refused) archive = MakeArchive(request, tempZip, *confined);
  if (!archive) {
    std::string body = "ZIP生成失敗: ";
    AppendTextEscaped(body, tempZip);
    request.exchange.SetTextBody(std::move(body));
    request.Logger().Log(kActionZipFailed, downloadName);
    return;
  }
  SendArchive(request, std::move(*archive), tempZip, downloadName);
}

}  // namespace quillbox
