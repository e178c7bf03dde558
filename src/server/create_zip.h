#pragma once

#include <string>
#include <string_view>

namespace quillbox {

class RunningProcesses;

// Runs "7z a -tzip ZipPath TargetDir/*" from programDir (7z.exe and "TargetDir\*" on Windows)
// and waits for it to end, without a time limit (registered in running, when given, so that it can
// be stopped). The exit status is not looked at: the caller judges success by whether a file now
// exists at ZipPath; a 7z killed by a signal has its partial archive removed. Throws when 7z cannot
// be started, and refuses (throws) an empty TargetDir, which would otherwise archive the whole file
// system.
void CreateZip(const std::string& ZipPath, const std::string& TargetDir,
               const std::string& programDir, RunningProcesses* running = nullptr);

// 7z expands "*" and "?" in every part of the folder path it is given, so such a folder would be
// archived together with its look-alike neighbours.
bool HasArchiverWildcard(std::string_view path);

}  // namespace quillbox
