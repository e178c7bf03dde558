#include "host/process_launcher.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "host/windows/unique_handle.h"
#include "host/windows/utf16.h"
#include "host/windows/windows_error.h"
#include "host/windows_command_line.h"

namespace quillbox {
namespace {

// The exit code of a process that RunningProcesses ended: the status Windows gives a console
// program stopped with Ctrl+C, which no archiver returns on its own.
constexpr DWORD kKilledExitCode = 0xC000013A;

// The null device, inheritable, as the child's three standard streams.
UniqueHandle OpenNullDevice() {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  UniqueHandle null(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                                nullptr));
  if (!null) throw WindowsError("open NUL");
  return null;
}

// The list of handles the child may inherit: only the null device, whatever else of ours is
// inheritable (libmicrohttpd's sockets, the C runtime's standard streams).
class InheritOnly {
 public:
  explicit InheritOnly(HANDLE handle) : handle_(handle) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list_, 1, 0, &size)) {
      throw WindowsError("prepare a process start");
    }
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle_,
                                   sizeof handle_, nullptr, nullptr)) {
      DeleteProcThreadAttributeList(list_);
      throw WindowsError("prepare a process start");
    }
  }
  ~InheritOnly() { DeleteProcThreadAttributeList(list_); }
  InheritOnly(const InheritOnly&) = delete;
  InheritOnly& operator=(const InheritOnly&) = delete;
  LPPROC_THREAD_ATTRIBUTE_LIST Get() const { return list_; }

 private:
  HANDLE handle_;
  std::vector<char> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// A job that ends its processes when its last handle closes: should the server itself be ended
// outright, the archiver it started goes with it.
UniqueHandle KillOnCloseJob() {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    job.Reset();
  }
  return job;
}

}  // namespace

int RunProcess(const std::string& executable, const std::vector<std::string>& arguments,
               RunningProcesses* running) {
  const std::wstring program = ToUtf16OrThrow(executable);
  std::wstring commandLine = ToUtf16OrThrow(BuildWindowsCommandLine(executable, arguments));

  const UniqueHandle null = OpenNullDevice();
  const InheritOnly inherit(null.Get());
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdInput = null.Get();
  startup.StartupInfo.hStdOutput = null.Get();
  startup.StartupInfo.hStdError = null.Get();
  startup.lpAttributeList = inherit.Get();

  PROCESS_INFORMATION started{};
  // Suspended until it is in its job, so that nothing it does escapes the job.
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT |
                          CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &startup.StartupInfo, &started)) {
    throw WindowsError("start " + executable);
  }
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);
  const UniqueHandle job = KillOnCloseJob();
  if (job) AssignProcessToJobObject(job.Get(), process.Get());
  ResumeThread(thread.Get());

  {
    // The process handle stays open until the end has been seen and the process has left the
    // registry, so it always names this process.
    std::optional<RunningProcesses::Registration> registered;
    if (running != nullptr) {
      registered.emplace(*running, reinterpret_cast<ProcessRef>(process.Get()));
    }
    if (WaitForSingleObject(process.Get(), INFINITE) != WAIT_OBJECT_0) {
      TerminateProcess(process.Get(), kKilledExitCode);
      throw WindowsError("wait for " + executable);
    }
  }
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process.Get(), &exitCode)) throw WindowsError("wait for " + executable);
  return static_cast<int>(exitCode);
}

bool ProcessWasKilled(int status) {
  // Our own kill, or an exception status (access violation and the like): NTSTATUS errors.
  return static_cast<DWORD>(status) >= 0xC0000000u;
}

void KillProcess(ProcessRef process) {
  TerminateProcess(reinterpret_cast<HANDLE>(process), kKilledExitCode);
}

}  // namespace quillbox
