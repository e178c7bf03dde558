// quillbox_echo_arguments REPORT [ARG...]: writes every argument after REPORT, as the Windows
// command-line rules read them back, to REPORT (UTF-8, each followed by a NUL byte).
// quillbox_echo_arguments REPORT --wait: writes "started" and then waits for a minute.
#include <windows.h>

#include <string>
#include <vector>

#include "host/console_program.h"
#include "host/whole_file.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = quillbox::ProgramArguments(argc, argv);
  if (arguments.size() < 2) return 2;
  if (arguments.size() == 3 && arguments[2] == "--wait") {
    quillbox::ReplaceWholeFile(arguments[1], "started");
    Sleep(60000);
    return 0;
  }
  std::string report;
  for (size_t i = 2; i < arguments.size(); ++i) {
    report += arguments[i];
    report += '\0';
  }
  quillbox::ReplaceWholeFile(arguments[1], report);
  return 7;
}
