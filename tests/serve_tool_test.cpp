// quillbox-serve as a command: what it says and how it ends when it cannot serve.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/executable_dir.h"
#include "support/program_output.h"
#include "support/serve_process.h"
#include "support/temp_folder.h"

namespace quillbox {
namespace {

using namespace std::chrono_literals;

// "BUSY" in the arguments and the expected errors stands for the number of a taken port.
struct RefusedStart {
  const char* name;
  std::vector<std::string> extraArguments;  // after SEND_FOLDER RECEIVE_FOLDER
  int exitCode;
  std::string errors;
};

std::string WithPort(std::string text, const std::string& port) {
  for (size_t at = text.find("BUSY"); at != std::string::npos; at = text.find("BUSY", at)) {
    text.replace(at, 4, port);
  }
  return text;
}

TEST(ServeTool, RefusesToStartAndSaysWhy) {
  const test::TempFolder folders;
  const std::string send = folders / "send";
  const std::string receive = folders / "receive";
  test::WriteFile(send + "/a.txt", "a");
  test::WriteFile(receive + "/.keep", "");
  // Something already listens on the port: another server.
  const test::ServeProcess holder(send, receive);
  const std::string busy = std::to_string(holder.Port());

  const std::vector<RefusedStart> cases{
      {"port taken",
       {"BUSY"},
       1,
       "quillbox-serve: ポート BUSY を開けません: Address already in use\n"},
      {"not a port", {"80800"}, 2, "quillbox-serve: not a port: 80800\n"},
      {"too many arguments",
       {"BUSY", "extra"},
       2,
       "usage: quillbox-serve SEND_FOLDER RECEIVE_FOLDER [PORT]\n"},
  };
  for (const RefusedStart& refused : cases) {
    SCOPED_TRACE(refused.name);
    std::vector<std::string> arguments{send, receive};
    for (const std::string& extra : refused.extraArguments) {
      arguments.push_back(WithPort(extra, busy));
    }
    const test::ProgramRun run =
        test::RunProgram(ExecutableDir() + "quillbox-serve", arguments, 10s);
    EXPECT_EQ(run.exitCode, refused.exitCode);
    EXPECT_EQ(run.errors, WithPort(refused.errors, busy));
    EXPECT_EQ(run.output, "");
  }
}

}  // namespace
}  // namespace quillbox
