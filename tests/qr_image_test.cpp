/*
 * Tests MakeQRCodeFile, which runs "qrencode" from a program folder to write "qrcode.png" there,
 * and IsPngHeader, which decides whether the written file counts. Each test makes a fresh oddly
 * named program folder and puts in it either a link to the real encoder or a small shell script
 * under that name. The outcomes fix the contract: true when a well-formed PNG header was left,
 * whatever the exit status, and false with no image left when nothing was written. The call throws
 * when the encoder cannot start or leaves something that is not a PNG.
 */
#include "host/qr_image.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "host/executable_dir.h"
#include "host/png_header.h"
#include "host/process_launcher.h"
#include "support/temp_folder.h"

extern char** environ;

namespace quillbox {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

const std::string kAddress = "http://192.168.1.10:8080";

// A programDir whose name holds blanks, quotes and Japanese, so any splitting or re-quoting of
// the image path would show.
std::string MakeProgramDir(const TempFolder& temp) {
  // The trailing "/" lets callers append names directly, as in programDir + "qrencode".
  const std::string dir = temp / "プログラム 'a' \"b\" $(x)/";
  fs::create_directories(dir);
  return dir;
}

void WriteEncoder(const std::string& programDir, const std::string& script) {
  WriteFile(programDir + "qrencode", "#!/bin/sh\n" + script);
  // owner_all includes the execute bit; without it the encoder cannot start, as the non-executable
  // case shows.
  fs::permissions(programDir + "qrencode", fs::perms::owner_all);
}

// zbarimg's decoded text; stdout goes to a file so no shell is needed.
std::string DecodeQr(const std::string& image, const TempFolder& temp) {
  const std::string output = temp / "zbarimg.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const char* argv[] = {"zbarimg", "--quiet", "--raw", image.c_str(), nullptr};
  pid_t child = 0;
  const int error = posix_spawn(&child, "/usr/bin/zbarimg", &actions, nullptr,
                                const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::system_error(error, std::generic_category(), "start zbarimg");
  int status = 0;
  // waitpid is retried while a signal interrupts it, so zbarimg has finished writing before the
  // output file is read.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::string text = ReadFile(output);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

TEST(QrImage, RealEncoderWritesAPngThatDecodesToTheAddress) {
  TempFolder temp;
  const std::string programDir = MakeProgramDir(temp);
  fs::create_symlink(ExecutableDir() + "qrencode", programDir + "qrencode");
  // Stale content is put in the image's place first, so the checks below show it was replaced by a
  // real PNG.
  WriteFile(QRFilePath(programDir), "an image from an earlier start");

  ASSERT_TRUE(MakeQRCodeFile(programDir, kAddress));
  EXPECT_EQ(QRFilePath(programDir), programDir + "qrcode.png");
  EXPECT_TRUE(IsPngHeader(ReadFile(QRFilePath(programDir))));
  EXPECT_EQ(DecodeQr(QRFilePath(programDir), temp), kAddress);
}

TEST(QrImage, EncoderGetsExactlyTheImagePathAndTextAsSeparateArguments) {
  TempFolder temp;
  const std::string programDir = MakeProgramDir(temp);
  const std::string record = temp / "args";
  fs::create_directories(record);
  // One file per argument, so no separator inside an argument can blur the count.
  WriteEncoder(programDir, "i=0\nprintf '%s' \"$0\" > '" + record + "/0'\nfor a; do i=$((i+1)); " +
                               "printf '%s' \"$a\" > '" + record + "/'$i; done\n");
  // Quotes, $(…), "*" and "--help" would change meaning if the text passed through a shell or an
  // option parser; the absent "pwned" file shows no shell ran it.
  const std::string text = "http://x:8080/ a\"b' $(touch pwned) *\\ 日本語 --help";

  EXPECT_FALSE(MakeQRCodeFile(programDir, text));

  EXPECT_EQ(ReadFile(record + "/0"), programDir + "qrencode");
  EXPECT_EQ(ReadFile(record + "/1"), "-o");
  EXPECT_EQ(ReadFile(record + "/2"), programDir + "qrcode.png");
  EXPECT_EQ(ReadFile(record + "/3"), text);
  EXPECT_FALSE(fs::exists(record + "/4"));
  EXPECT_FALSE(fs::exists(temp / "pwned"));
}

TEST(QrImage, AnEncoderThatCannotStartIsReportedAndLeavesNoOldImage) {
  TempFolder temp;
  const std::string programDir = MakeProgramDir(temp);
  WriteFile(QRFilePath(programDir), "an image from an earlier start");
  EXPECT_THROW(MakeQRCodeFile(programDir, kAddress), std::system_error);  // missing
  // The old image is gone even though the encoder never started, so it is removed before the
  // start.
  EXPECT_FALSE(fs::exists(QRFilePath(programDir)));

  WriteFile(programDir + "qrencode", "#!/bin/sh\n");  // present but not executable
  fs::permissions(programDir + "qrencode", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THROW(MakeQRCodeFile(programDir, kAddress), std::system_error);
}

TEST(QrImage, AnOldImageThatCannotBeRemovedIsNotShownAgain) {
  TempFolder temp;
  const std::string programDir = MakeProgramDir(temp);
  // A folder in the image's place cannot be unlinked, and an encoder cannot write over it.
  fs::create_directories(QRFilePath(programDir) + "/inside");
  WriteEncoder(programDir, "exit 1\n");
  EXPECT_FALSE(MakeQRCodeFile(programDir, kAddress));
}

TEST(QrImage, AnOldImageInAReadOnlyFolderIsShownOnlyOnceRewritten) {
  // Root ignores the folder's missing write permission, so the old image could be removed and the
  // case would not arise.
  if (geteuid() == 0) GTEST_SKIP() << "root may remove files from any folder";
  TempFolder temp;
  const std::string programDir = MakeProgramDir(temp);
  const std::string png = temp / "reference.png";
  RunProcess(ExecutableDir() + "qrencode", {"-o", png, "x"});
  WriteFile(QRFilePath(programDir), "an image from an earlier start");
  const auto readOnly = [&] {
    // Without write permission on the folder, the old image cannot be unlinked, but the file
    // itself stays writable and can be overwritten in place.
    fs::permissions(programDir, fs::perms::owner_write, fs::perm_options::remove);
  };
  const auto writable = [&] {
    fs::permissions(programDir, fs::perms::owner_write, fs::perm_options::add);
  };

  WriteEncoder(programDir, "exit 1\n");
  readOnly();
  // The old image survives its removal and the encoder writes nothing, yet the stale file is not
  // reported as an image.
  EXPECT_FALSE(MakeQRCodeFile(programDir, kAddress));
  writable();

  // The arguments are -o, the image path and the text, so $2 is the image path in every script
  // here.
  WriteEncoder(programDir, "cat '" + png + "' > \"$2\"\n");  // overwrites in place
  readOnly();
  EXPECT_TRUE(MakeQRCodeFile(programDir, kAddress));
  writable();
}

// An independent, bytewise CRC-32 (PNG's polynomial) for building headers.
std::uint32_t Crc32(const std::string& bytes) {
  // Reflected CRC-32: each byte's bits are taken low bit first, and the low register bit xored
  // with the data bit decides whether the polynomial is folded in after the shift; the register
  // starts at all ones and is complemented at the end.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool mix = ((crc ^ (byte >> bit)) & 1u) != 0;
      crc = (crc >> 1) ^ (mix ? 0xEDB88320u : 0u);
    }
  }
  return ~crc;
}

std::string BigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

struct Ihdr {
  std::uint32_t width = 33, height = 33;
  int depth = 8, colour = 0, compression = 0, filter = 0, interlace = 0;
};

std::string PngStart(const Ihdr& h) {
  const std::string body = "IHDR" + BigEndian(h.width) + BigEndian(h.height) +
                           std::string{static_cast<char>(h.depth), static_cast<char>(h.colour),
                                       static_cast<char>(h.compression),
                                       static_cast<char>(h.filter), static_cast<char>(h.interlace)};
  // The result is 33 bytes: 8 of signature, a length of 13 for the IHDR data, 4 of type, 13 of
  // data, and 4 of CRC computed over type and data only.
  return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + body + BigEndian(Crc32(body));
}

TEST(PngHeader, AcceptsWellFormedHeadersOnly) {
  struct HeaderCase {
    const char* name;
    Ihdr header;
    bool expected;
  };
  // Per PNG, palette images allow depths up to 8, RGB allows only 8 or 16, and grey allows 1, 2,
  // 4, 8 or 16; colour type 5 is undefined, and width and height must lie in 1 to 2^31-1.
  const HeaderCase cases[] = {
      {"8-bit grey", {}, true},
      {"1-bit palette, interlaced", {.depth = 1, .colour = 3, .interlace = 1}, true},
      {"16-bit RGBA", {.depth = 16, .colour = 6}, true},
      {"zero width", {.width = 0}, false},
      {"zero height", {.height = 0}, false},
      {"width beyond 2^31-1", {.width = 0x80000000u}, false},
      {"3-bit grey", {.depth = 3}, false},
      {"16-bit palette", {.depth = 16, .colour = 3}, false},
      {"4-bit RGB", {.depth = 4, .colour = 2}, false},
      {"unknown colour type", {.colour = 5}, false},
      {"unknown compression", {.compression = 1}, false},
      {"unknown filter", {.filter = 1}, false},
      {"unknown interlace", {.interlace = 2}, false},
  };
  for (const auto& [name, header, expected] : cases) {
    EXPECT_EQ(IsPngHeader(PngStart(header)), expected) << name;
  }

  const std::string good = PngStart({});
  struct Damage {
    const char* name;
    std::size_t offset;
  };
  // Within the 33 bytes, offset 1 lies inside the signature, 11 is the last length byte, 12 is the
  // "I" of "IHDR", and 32 is the last CRC byte.
  for (const auto& [name, offset] : {Damage{"signature", 1}, Damage{"IHDR length", 11},
                                     Damage{"chunk type", 12}, Damage{"CRC", 32}}) {
    std::string damaged = good;
    // Xoring with 0x20 flips one bit, turning "I" into "i" at offset 12 and the length 13 into 45
    // at offset 11.
    damaged[offset] = static_cast<char>(damaged[offset] ^ 0x20);
    EXPECT_FALSE(IsPngHeader(damaged)) << name;
  }
  EXPECT_FALSE(IsPngHeader(good.substr(0, kPngHeaderSize - 1)));
  EXPECT_FALSE(IsPngHeader(""));
}

enum class Outcome { kImage, kNoImage, kError };

struct EncoderCase {
  const char* name;
  std::string script;  // $3 is the image path
  Outcome expected;
};

TEST(QrImage, WhatTheEncoderLeavesDecidesTheOutcome) {
  TempFolder temp;
  const std::string programDir = MakeProgramDir(temp);
  const std::string png = temp / "reference.png";
  RunProcess(ExecutableDir() + "qrencode", {"-o", png, "x"});
  ASSERT_TRUE(fs::exists(png));

  const EncoderCase cases[] = {
      {"writes nothing", "exit 0\n", Outcome::kNoImage},
      {"fails without writing", "exit 1\n", Outcome::kNoImage},
      {"writes a PNG, then fails", "cp '" + png + "' \"$2\"\nexit 3\n", Outcome::kImage},
      {"writes garbage", "printf 'GIF89a not a png at all, no' > \"$2\"\n", Outcome::kError},
      {"writes an empty file", ": > \"$2\"\n", Outcome::kError},
      {"writes a truncated PNG", "head -c 20 '" + png + "' > \"$2\"\n", Outcome::kError},
      {"writes a folder", "mkdir \"$2\"\n", Outcome::kError},
  };
  for (const auto& [name, script, expected] : cases) {
    SCOPED_TRACE(name);
    // remove_all clears a folder left by the previous case before the stale image is written
    // again.
    fs::remove_all(QRFilePath(programDir));
    WriteFile(QRFilePath(programDir), "an image from an earlier start");
    WriteEncoder(programDir, script);
    switch (expected) {
      case Outcome::kImage:
        EXPECT_TRUE(MakeQRCodeFile(programDir, kAddress));
        break;
      case Outcome::kNoImage:
        EXPECT_FALSE(MakeQRCodeFile(programDir, kAddress));
        EXPECT_FALSE(fs::exists(QRFilePath(programDir)));
        break;
      case Outcome::kError:
        EXPECT_ANY_THROW(MakeQRCodeFile(programDir, kAddress));
        break;
    }
  }
}

}  // namespace
}  // namespace quillbox
