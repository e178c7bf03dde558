#include "server/zip_route.h"

#include <optional>
#include <string>
#include <string_view>

#include "host/file_system.h"
#include "host/file_to_send.h"
#include "host/local_path.h"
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

// Runs 7z for folder into archivePath and opens what it wrote, or gives nothing when no archive
// came of it. The archive is removed when the request ends, however it ends.
std::optional<FileToSend> MakeArchive(const RequestScope& request, const std::string& archivePath,
                                      const std::string& folder) {
  // The name is reused by every request for it; "a" would add to a leftover archive.
  RemoveFile(archivePath);
  request.exchange.OnFinished([archivePath](bool) { RemoveFile(archivePath); });
  CreateZip(archivePath, folder, request.server.programDir, request.server.archivers.get());
  // The archive may be removed while the reply still holds it: it goes when the reply ends.
  return OpenFileForSending(archivePath, SendSharing::kDeleteOnly);
}

void SendArchive(const RequestScope& request, FileToSend archive, const std::string& archivePath,
                 const std::string& downloadName) {
  request.exchange.SetContentType("application/zip");
  request.exchange.AddHeader("Content-Disposition", ContentDispositionValue(downloadName));
  request.exchange.SetFileBody(std::move(archive.file), archive.size);
  request.exchange.OnFinished(
      [logger = request.Logger(), archivePath, downloadName](bool sentInFull) {
        if (sentInFull) logger.Log(kActionDownload, downloadName);
        RemoveFile(archivePath);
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
  std::optional<FileToSend> archive;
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
  fileName = ToLocalRelativePath(fileName);
  const std::string fullPath = MakeBaseDir(request.folders.sendFolder) + fileName;

  // The send folder itself counts as inside: "/downloadzipfolder/.zip" archives all of it.
  const std::optional<std::string> confined =
      ConfineLocalPath(fullPath, request.folders.sendFolder);

  std::string_view trimmed = fullPath;
  if (!trimmed.empty() && IsPathDelimiter(trimmed.back())) trimmed.remove_suffix(1);
  const std::string downloadName =
      std::string(LastPathComponent(trimmed)) + std::string(kZipEnding);
  const std::string tempZip = request.server.tempDir + downloadName;

  // Only the normalized path reaches the file system and 7z.
  const bool refused = !confined || HasArchiverWildcard(*confined) || !IsFolder(*confined);
  std::optional<FileToSend> archive;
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
