// The page of a big share takes tens of MiB while it is built and sent. The server sits open
// all day, so that memory must go back once the page has gone out, not wait for the next one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/http_client.h"
#include "support/serve_process.h"
#include "support/temp_folder.h"

namespace quillbox::test {
namespace {

namespace fs = std::filesystem;

TEST(PageMemory, ResidentMemoryReturnsNearIdleAfterBigPages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
#else
  const TempFolder root;
  // 100 000 files in 1 000 folders: a page of about 22 MiB.
  for (int folder = 0; folder < 1000; ++folder) {
    const fs::path dir = root.Path() / "send" / ("group " + std::to_string(folder / 10)) /
                         ("写真 " + std::to_string(folder));
    fs::create_directories(dir);
    for (int file = 0; file < 100; ++file) {
      std::ofstream(dir / ("it's & 100% " + std::to_string(file) + ".jpg"));
    }
  }
  fs::create_directories(root.Path() / "receive");
  const ServeProcess server(root / "send", root / "receive");
  const size_t idleKiB = server.ResidentKiB();

  // The first page alone passed before: the allocator kept only what later pages took.
  size_t pageBytes = 0;
  for (int i = 0; i < 3; ++i) {
    const HttpReply page = Request(server.Port(), "GET", "/");
    ASSERT_TRUE(page.body.ends_with("</body></html>"));
    pageBytes = page.body.size();
  }
  EXPECT_GT(pageBytes, 16u << 20);
  // The reply's last byte may reach us just before the server lets go of the page.
  size_t residentKiB = server.ResidentKiB();
  for (int i = 0; i < 40 && residentKiB > idleKiB + 4 * 1024; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    residentKiB = server.ResidentKiB();
  }
  EXPECT_LE(residentKiB, idleKiB + 4 * 1024) << "idle " << idleKiB << " KiB";
#endif
}

}  // namespace
}  // namespace quillbox::test
