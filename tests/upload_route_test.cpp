// The upload route over a real loopback socket, with real multipart bodies: hand-built
// browser-like bodies, curl -F, and a 1 GiB body from a generator.
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shared/activity_log_line.h"
#include "support/server_fixture.h"

namespace quillbox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The boundary every hand-built body and MultipartType use by default. AwkwardContent embeds
// near-copies of it, so changing it changes what those bodies test.
constexpr std::string_view kBoundary = "----WebKitFormBoundaryQb7MA4YWxkTrZu0g";
// Name prefix of the server's in-progress files in the receive folder. TempFiles counts names with
// it to show that a failed or broken upload left nothing behind.
constexpr std::string_view kTempPrefix = ".quillbox-upload-";

struct Part {
  // Defaults to "file", but the tests show a file part is stored under any field name, such as
  // "upload", "a" or "b".
  std::string fieldName = "file";
  std::optional<std::string> fileName;  // nothing: a plain form field
  std::string content;
  // Written as a Content-Type header only when fileName is set, so a plain field part gets none.
  std::string contentType = "application/octet-stream";
};

// The body a browser's form sends (Chrome's layout).
std::string MultipartBody(const std::vector<Part>& parts, std::string_view boundary = kBoundary) {
  // Each part is a delimiter line, its headers, an empty line, the content and a CRLF, and the
  // closing delimiter adds a trailing "--". For one part {"file","a.txt","A"} the body is "--B",
  // the Content-Disposition line with filename="a.txt", "Content-Type: application/octet-stream",
  // an empty line, "A", then "--B--", each line ending in CRLF.
  std::string body;
  for (const Part& part : parts) {
    body += "--" + std::string(boundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + part.fieldName + "\"";
    // Names go in unescaped, so a quote, CR or LF in a name reaches the server raw.
    // RefusedNamesAreNoFileAndWriteNothing relies on that.
    if (part.fileName) body += "; filename=\"" + *part.fileName + "\"";
    body += "\r\n";
    if (part.fileName) body += "Content-Type: " + part.contentType + "\r\n";
    body += "\r\n" + part.content + "\r\n";
  }
  // With an empty parts vector the body is only this closing delimiter.
  body += "--" + std::string(boundary) + "--\r\n";
  return body;
}

// The header value that names the boundary splitting the body. A boundary that differs from the
// body's gives the server nothing it can split.
std::string MultipartType(std::string_view boundary = kBoundary) {
  return "multipart/form-data; boundary=" + std::string(boundary);
}

// Every byte value, and lines that look like boundaries without being one.
std::string AwkwardContent() {
  // All 256 byte values come first, so NUL, CR, LF and high bytes all pass through the parser.
  std::string content;
  for (int i = 0; i < 256; ++i) content += static_cast<char>(i);
  content += "\r\n--";
  // The boundary minus its last character, placed after a line break. It starts like a delimiter
  // but differs at the end, so the part must not end here.
  content += std::string(kBoundary.substr(0, kBoundary.size() - 1));
  // A bare "--" line and an empty line, which look like delimiter syntax but are content.
  content += "\r\n--\r\n\r\n";
  content += "x--" + std::string(kBoundary) + "\r\n";  // not after a line break: content
  // 5000 more bytes from a fixed formula, so the file is the same on every run and the hash
  // comparison is repeatable.
  for (int i = 0; i < 5000; ++i) content += static_cast<char>((i * 7919) & 0xFF);
  return content;
}

// Wraps text in single quotes for sh, turning each embedded quote into '\'' (close, escaped quote,
// reopen), so "it's" becomes 'it'\''s'. Paths and curl -F arguments with spaces, quotes or
// non-ASCII letters then reach the command as one word.
std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs a shell command and returns what it printed.
std::string RunCommand(const std::string& command) {
  // Reads the command's standard output until end of file. The exit status from pclose is
  // discarded, so a failing command shows only as unexpected output.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen failed: " + command);
  std::string output;
  char buffer[4096];
  // fread returns 0 both at end of file and on error, and either one ends the loop.
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  ::pclose(pipe);
  return output;
}

std::string Sha256OfFile(const fs::path& path) {
  // sha256sum prints 64 hex digits followed by the name, so the first 64 characters are the hash
  // alone. -b reads the file in binary mode.
  return RunCommand("sha256sum -b " + ShellQuote(path.string())).substr(0, 64);
}

// The names in a folder, hidden ones included, sorted.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  // With the error_code overload, a missing or unreadable folder gives an empty listing instead of
  // an exception.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().string());
  }
  // Sorted so that comparisons with expected vectors don't depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps only names with kTempPrefix. An empty result means no in-progress file remains.
std::vector<std::string> TempFiles(const fs::path& folder) {
  std::vector<std::string> temps;
  for (const std::string& name : Listing(folder)) {
    if (name.starts_with(kTempPrefix)) temps.push_back(name);
  }
  return temps;
}

// Waits until pred holds; false on timeout.
template <typename Pred>
bool Eventually(Pred pred, std::chrono::milliseconds timeout = 5s) {
  // steady_clock is used, so a change of wall-clock time cannot shorten or stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // pred is checked before the first sleep, so a condition that already holds returns at once.
  // Otherwise it polls every 10 ms, and the first failed check after the deadline returns false.
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Deterministic pseudo-random bytes, generated piece by piece.
class ByteGenerator {
 public:
  // Advances a 64-bit xorshift state three times per word and copies its 8 bytes, in host byte
  // order, into the buffer. Only whole 8-byte words are written, so for 2 MiB + 17 bytes the last
  // byte keeps its value. Every new ByteGenerator starts from the same state, so separate
  // generators yield the same bytes.
  void Fill(std::string& buffer) {
    for (size_t i = 0; i + 8 <= buffer.size(); i += 8) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      std::memcpy(buffer.data() + i, &state_, 8);
    }
  }

 private:
  // The seed must be nonzero, because a xorshift state of zero stays zero.
  uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// VmHWM is this process's peak resident set in kB. stoul skips the spaces after the colon and
// stops at " kB". Returns 0 when no such line exists.
size_t PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stoul(line.substr(6));
  }
  return 0;
}

// A small tmpfs, mounted for the disk-full test (needs root), unmounted afterwards.
class TmpfsMount {
 public:
  // The mount result is kept rather than thrown, so a test can skip when mounting is not
  // permitted. size becomes the tmpfs option, such as "4m", and flags such as MS_RDONLY go to
  // mount unchanged.
  TmpfsMount(const fs::path& where, const std::string& size, unsigned long flags = 0)
      : path_(where) {
    fs::create_directories(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", flags, ("size=" + size).c_str()) == 0;
  }
  ~TmpfsMount() {
    // If the normal unmount fails, for example because the mount is still busy, a lazy detach
    // still removes it from the tree. Nothing is done if the mount never succeeded.
    if (mounted_ && ::umount2(path_.c_str(), 0) != 0) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  fs::path path_;
  bool mounted_ = false;
};

class UploadTest : public ServerFixture {
 protected:
  HttpReply PostUpload(std::string_view body, std::string_view contentType = {},
                       std::string_view target = "/upload", std::string_view method = "POST") {
    // An empty contentType stands for the default multipart type. A request with no Content-Type
    // header at all must therefore call Request directly.
    const std::string type = contentType.empty() ? MultipartType() : std::string(contentType);
    return Request(port_, method, target, "Content-Type: " + type + "\r\n", body);
  }

  // The body is built with the default boundary and sent with the matching type.
  HttpReply Upload(std::vector<Part> parts) { return PostUpload(MultipartBody(parts)); }

  // curl -F with the given form arguments; returns the reply body.
  std::string Curl(const std::vector<std::string>& formArgs) {
    // -sS hides the progress meter but keeps error messages, and 2>&1 folds them into the returned
    // text, so a curl failure makes the comparison with "OK" fail and show its message.
    std::string command = "curl -sS --max-time 120";
    for (const std::string& arg : formArgs) command += " -F " + ShellQuote(arg);
    command += " http://127.0.0.1:" + std::to_string(port_) + "/upload 2>&1";
    return RunCommand(command);
  }

  void ExpectOkReply(const HttpReply& reply) {
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.Header("Content-Type"), "text/html");
    EXPECT_EQ(reply.body, "OK");
  }

  void ExpectNoFileReply(const HttpReply& reply) {
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.Header("Content-Type"), "text/html");
    EXPECT_EQ(reply.body, "No file");
  }

  // The next log line, which must be the only one not looked at yet.
  std::string NextLogLine() {
    // Asks LogLines for one line more than already seen. If more come back, the size check fails,
    // yet seenLines_ still moves past all of them, so the next call starts after the extra lines.
    const size_t seen = seenLines_;
    const std::vector<std::string> lines = LogLines(seen + 1);
    EXPECT_EQ(lines.size(), seen + 1) << "expected exactly one new log line";
    seenLines_ = lines.size();
    // Returns an empty string when no new line came, so the callers' ends_with checks fail instead
    // of indexing past the end.
    return lines.size() > seen ? lines[seen] : std::string();
  }

  void ExpectUploadLine(std::string_view name) {
    const std::string line = NextLogLine();
    // The line must end with two spaces, the client address, the upload action text and the stored
    // name.
    EXPECT_TRUE(line.ends_with("  127.0.0.1" + std::string(kActionUpload) + std::string(name)))
        << line;
  }

  void ExpectUploadFailedLine() {
    const std::string line = NextLogLine();
    EXPECT_TRUE(line.ends_with("  127.0.0.1" + std::string(kActionUploadFailed))) << line;
  }

  // No line was written since the last one looked at: a request that logs is sent, and its line
  // must be the next.
  void ExpectNoNewLogLine() {
    // A plain form field gives "No file" and exactly one failed-upload line. If an earlier request
    // had logged, NextLogLine would see two new lines or the wrong one and fail.
    ExpectNoFileReply(Upload({{"note", std::nullopt, "sentinel"}}));
    ExpectUploadFailedLine();
  }

  void ExpectDefaultReply(const HttpReply& reply) {
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.Header("Content-Type"), "text/html");
    EXPECT_EQ(reply.body, "");
  }

  // How many log lines the test has already checked. NextLogLine moves it forward.
  size_t seenLines_ = 0;
};

TEST_F(UploadTest, StoresABrowserBodyWithIdenticalBytes) {
  // The same bytes are also written to a file in the test root, so both hashes come from sha256sum
  // reading disk.
  const std::string content = AwkwardContent();
  WriteFile(root_ / "sent.bin", content);
  ExpectOkReply(Upload({{"file", "photo.jpg", content, "image/jpeg"}}));
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{"photo.jpg"});
  EXPECT_EQ(Sha256OfFile(ReceivePath("photo.jpg")), Sha256OfFile(root_ / "sent.bin"));
  EXPECT_TRUE(ReadFile(ReceivePath("photo.jpg")) == content);
  ExpectUploadLine("photo.jpg");
}

TEST_F(UploadTest, StoresWhatCurlSends) {
  // 3 MiB: curl asks "Expect: 100-continue" first, which the server answers.
  std::string content(3 * 1024 * 1024, '\0');
  // Each new generator yields the same bytes, so the upload is identical on every run.
  ByteGenerator().Fill(content);
  WriteFile(root_ / "clip.mov", content);
  // curl reads the file after "@" and sends its base name, clip.mov, as the file name.
  EXPECT_EQ(Curl({"file=@" + (root_ / "clip.mov")}), "OK");
  EXPECT_EQ(Sha256OfFile(ReceivePath("clip.mov")), Sha256OfFile(root_ / "clip.mov"));
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{"clip.mov"});
  ExpectUploadLine("clip.mov");
}

TEST_F(UploadTest, StoresAGibibyteFromAGeneratorWithFlatMemory) {
  constexpr size_t kPiece = 1024 * 1024;
  constexpr size_t kPieces = 1024;  // 1 GiB
  // The same framing MultipartBody writes around one part, built by hand so the 1 GiB content can
  // be streamed piece by piece instead of held in one string.
  const std::string head = "--" + std::string(kBoundary) +
                           "\r\nContent-Disposition: form-data; name=\"file\"; "
                           "filename=\"big.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n";
  const std::string tail = "\r\n--" + std::string(kBoundary) + "--\r\n";
  // Content-Length has to be known before the first byte is sent: head + 1024 × 1 MiB + tail. It
  // is computed in 64 bits.
  const uint64_t length = head.size() + uint64_t{kPiece} * kPieces + tail.size();

  // Measured before any of the body exists, so the difference at the end covers client, server and
  // hashing together.
  const size_t peakBefore = PeakResidentKiB();
  const std::string sentHashFile = root_ / "sent.sha256";
  // sha256sum reads the same pieces through a pipe as they are sent, so the hash of what was sent
  // is known without keeping the content. Its output goes to sent.sha256.
  FILE* hasher = ::popen(("sha256sum -b > " + ShellQuote(sentHashFile)).c_str(), "w");
  ASSERT_NE(hasher, nullptr);
  ClientConnection connection(port_);
  connection.Send(
      "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Type: " +
      MultipartType() + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + head);
  ByteGenerator generator;
  // One 1 MiB buffer is reused for every piece. 1 MiB is a multiple of 8, so Fill writes every
  // byte of it.
  std::string piece(kPiece, '\0');
  for (size_t i = 0; i < kPieces; ++i) {
    generator.Fill(piece);
    connection.Send(piece);
    ASSERT_EQ(std::fwrite(piece.data(), 1, piece.size(), hasher), piece.size());
  }
  connection.Send(tail);
  ::pclose(hasher);
  // pclose above waited for sha256sum to exit, so sent.sha256 is complete before it is read. The
  // reply waits up to 120 s while the server writes 1 GiB.
  const HttpReply reply = connection.ReadReply(120s);
  ExpectOkReply(reply);
  // Only the content is stored: exactly 2^30 bytes, without the head or the tail.
  EXPECT_EQ(fs::file_size(ReceivePath("big.bin")), uint64_t{kPiece} * kPieces);
  EXPECT_EQ(Sha256OfFile(ReceivePath("big.bin")), ReadFile(sentHashFile).substr(0, 64));
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{"big.bin"});
  ExpectUploadLine("big.bin");
  // Client and server share this process; neither may have grown with the upload.
  EXPECT_LT(PeakResidentKiB() - peakBefore, 64u * 1024) << "KiB more at peak";
}

TEST_F(UploadTest, ReplacesAnExistingFile) {
  // The old content is longer than the new, so a replacement that kept stale bytes at the end
  // would fail the comparison.
  WriteFile(ReceivePath("report.txt"), "the old, longer content of the report");
  ExpectOkReply(Upload({{"file", "report.txt", "new"}}));
  EXPECT_EQ(ReadFile(ReceivePath("report.txt")), "new");
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{"report.txt"});
  ExpectUploadLine("report.txt");
}

TEST_F(UploadTest, GivesTheStoredFileTheUsualPermissions) {
  ExpectOkReply(Upload({{"file", "a.txt", "x"}}));
  WriteFile(root_ / "made-here.txt", "x");
  // The stored file's permissions must equal those of a file the test writes itself in the same
  // root.
  EXPECT_EQ(fs::status(ReceivePath("a.txt")).permissions(),
            fs::status(root_ / "made-here.txt").permissions());
}

TEST_F(UploadTest, StoresAChunkedBody) {
  // Not a multiple of 8, so Fill writes 2 MiB + 16 bytes and the last byte stays '\0'.
  std::string content(2 * 1024 * 1024 + 17, '\0');
  ByteGenerator().Fill(content);
  WriteFile(root_ / "chunked.bin", content);
  // Forcing chunked transfer makes curl send no Content-Length, so the server must find the end of
  // the body from the chunks.
  std::string command = "curl -sS --max-time 120 -H 'Transfer-Encoding: chunked' -F " +
                        ShellQuote("file=@" + (root_ / "chunked.bin")) +
                        " http://127.0.0.1:" + std::to_string(port_) + "/upload 2>&1";
  EXPECT_EQ(RunCommand(command), "OK");
  EXPECT_EQ(Sha256OfFile(ReceivePath("chunked.bin")), Sha256OfFile(root_ / "chunked.bin"));
  ExpectUploadLine("chunked.bin");
}

TEST_F(UploadTest, StoresAJapaneseName) {
  ExpectOkReply(Upload({{"file", "写真.jpg", "jpeg bytes", "image/jpeg"}}));
  EXPECT_EQ(ReadFile(ReceivePath("写真.jpg")), "jpeg bytes");
  ExpectUploadLine("写真.jpg");

  WriteFile(root_ / "src.bin", "from curl");
  // ";filename=" sets the name curl sends, independent of the local file name.
  EXPECT_EQ(Curl({"file=@" + (root_ / "src.bin") + ";filename=夏の写真.jpg"}), "OK");
  EXPECT_EQ(ReadFile(ReceivePath("夏の写真.jpg")), "from curl");
  ExpectUploadLine("夏の写真.jpg");
}

TEST_F(UploadTest, StoresNamesAsCurlEncodesThem) {
  // curl sends a quotation mark in a file name as %22; the name arrives and is kept as sent.
  WriteFile(root_ / "src.bin", "q");
  EXPECT_EQ(Curl({"file=@" + (root_ / "src.bin") + ";filename=a\"b.txt"}), "OK");
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{"a%22b.txt"});
  ExpectUploadLine("a%22b.txt");
}

TEST_F(UploadTest, AnEmptyFileIsNoFile) {
  // A file part with no content counts as no file: nothing is stored and a failed-upload line is
  // written.
  ExpectNoFileReply(Upload({{"file", "empty.txt", ""}}));
  EXPECT_TRUE(Listing(ReceiveFolder()).empty());
  ExpectUploadFailedLine();

  WriteFile(root_ / "empty.txt", "");
  EXPECT_EQ(Curl({"file=@" + (root_ / "empty.txt")}), "No file");
  EXPECT_TRUE(Listing(ReceiveFolder()).empty());
  ExpectUploadFailedLine();
}

TEST_F(UploadTest, OfTwoFilePartsTheLastIsStored) {
  ExpectOkReply(Upload({{"file", "first.txt", "one"}, {"file", "second.txt", "two"}}));
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{"second.txt"});
  EXPECT_EQ(ReadFile(ReceivePath("second.txt")), "two");
  ExpectUploadLine("second.txt");

  // An empty file part is no entry: the one before it is the last entry.
  ExpectOkReply(Upload({{"a", "third.txt", "three"}, {"b", "fourth.txt", ""}}));
  // The empty part b drops out, so third.txt from field "a" is the last entry and is stored, even
  // though its field is not "file".
  EXPECT_EQ(ReadFile(ReceivePath("third.txt")), "three");
  EXPECT_FALSE(fs::exists(ReceivePath("fourth.txt")));
  ExpectUploadLine("third.txt");

  // A last entry with a refused name makes the request one without a file.
  ExpectNoFileReply(Upload({{"file", "fifth.txt", "five"}, {"file", "NUL", "x"}}));
  // second.txt and third.txt from earlier in this test remain. fifth.txt is not stored, because
  // only the last entry counts.
  EXPECT_EQ(Listing(ReceiveFolder()), (std::vector<std::string>{"second.txt", "third.txt"}));
  ExpectUploadFailedLine();

  WriteFile(root_ / "one.txt", "1");
  WriteFile(root_ / "two.txt", "2");
  // Two files in different fields. Only the second is stored.
  EXPECT_EQ(Curl({"a=@" + (root_ / "one.txt"), "b=@" + (root_ / "two.txt")}), "OK");
  EXPECT_EQ(ReadFile(ReceivePath("two.txt")), "2");
  EXPECT_FALSE(fs::exists(ReceivePath("one.txt")));
  ExpectUploadLine("two.txt");
}

TEST_F(UploadTest, FormFieldsAreNoFile) {
  ExpectNoFileReply(Upload({{"comment", std::nullopt, "hello"}}));
  ExpectUploadFailedLine();
  EXPECT_EQ(Curl({"comment=hello"}), "No file");
  ExpectUploadFailedLine();
  // A field next to a file plays no role.
  ExpectOkReply(Upload({{"comment", std::nullopt, "hello"}, {"upload", "a.txt", "A"}}));
  ExpectUploadLine("a.txt");
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{"a.txt"});
}

TEST_F(UploadTest, ABodyThatIsNotMultipartIsNoFile) {
  const std::string body = MultipartBody({{"file", "a.txt", "A"}});
  // A form-urlencoded body carries no file part.
  ExpectNoFileReply(PostUpload("file=a.txt", "application/x-www-form-urlencoded"));
  ExpectUploadFailedLine();
  ExpectNoFileReply(PostUpload(body, "text/plain"));
  ExpectUploadFailedLine();
  // Request is called without headers, so no Content-Type is sent at all.
  ExpectNoFileReply(Request(port_, "POST", "/upload", {}, body));  // no content type
  ExpectUploadFailedLine();
  // The multipart type is correct but the body is empty.
  ExpectNoFileReply(PostUpload("", MultipartType()));  // no body
  ExpectUploadFailedLine();
  EXPECT_TRUE(Listing(ReceiveFolder()).empty());
}

TEST_F(UploadTest, TheMediaTypeIsMatchedInAnyLetterCase) {
  const std::string body = MultipartBody({{"file", "a.txt", "A"}});
  // The capitalised media type still matches.
  ExpectOkReply(PostUpload(body, "Multipart/Form-Data; boundary=" + std::string(kBoundary)));
  ExpectUploadLine("a.txt");
  // libmicrohttpd knows the parameter only as "boundary=": a body it cannot split has no file.
  ExpectNoFileReply(PostUpload(body, "multipart/form-data; BOUNDARY=" + std::string(kBoundary)));
  ExpectUploadFailedLine();
  // Without a boundary parameter the body cannot be split.
  ExpectNoFileReply(PostUpload(body, "multipart/form-data"));
  ExpectUploadFailedLine();
}

TEST_F(UploadTest, ABodyWithoutItsFinalBoundaryStoresNothing) {
  WriteFile(ReceivePath("a.txt"), "old");
  std::string body = MultipartBody({{"file", "a.txt", "new content"}});
  // Removes "--", the boundary, "--" and the final CRLF: 4 + 38 + 2 = 44 bytes for this
  // 38-character boundary. The body then ends with "new content\r\n" and has no closing delimiter.
  body.resize(body.size() - std::string_view("--\r\n").size() - kBoundary.size() - 2);
  ExpectNoFileReply(PostUpload(body));
  ExpectUploadFailedLine();
  // A part with a line that is no header and with no delimiter after its content.
  ExpectNoFileReply(PostUpload("--" + std::string(kBoundary) + "\r\ngarbage\r\n\r\nxyz"));
  ExpectUploadFailedLine();
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{"a.txt"});
  // The old a.txt is untouched, so an incomplete body replaces nothing.
  EXPECT_EQ(ReadFile(ReceivePath("a.txt")), "old");
}

TEST_F(UploadTest, RefusedNamesAreNoFileAndWriteNothing) {
  WriteFile(ReceivePath("keep.txt"), "keep");
  const std::vector<std::string> receiveBefore = Listing(ReceiveFolder());
  // The test root is listed as well, so a name that escapes the receive folder, such as
  // ../evil.txt, would show up as a new entry there.
  const std::vector<std::string> parentBefore = Listing(root_.Path());
  const std::string names[] = {
      "..\\evil.txt",
      "a/b.txt",
      "../evil.txt",
      "C:x.txt",
      "..",
      "...",
      ".",
      "NUL",
      "nul.txt",
      "COM1.log",
      "con.tar.gz",
      "NUL ",
      "nul .txt",
      "a\tb.txt",
      "a\x1b[2Jb.txt",
      "a\x7f.txt",
      // A raw line break ends the header line inside the quotes: libmicrohttpd then sees no
      // file name at all, which is no file just the same.
      "a\nb.txt",
      "a\rb.txt",
  };
  // Each name must give "No file" and one failed-upload line, and must leave both folders exactly
  // as they were.
  for (const std::string& name : names) {
    SCOPED_TRACE("name: " + name);
    ExpectNoFileReply(Upload({{"file", name, "evil content"}}));
    ExpectUploadFailedLine();
    EXPECT_EQ(Listing(ReceiveFolder()), receiveBefore);
    EXPECT_EQ(Listing(root_.Path()), parentBefore);
  }
  EXPECT_EQ(ReadFile(ReceivePath("keep.txt")), "keep");
}

TEST_F(UploadTest, OtherMethodsAndUrlsGetTheDefaultReply) {
  const std::string body = MultipartBody({{"file", "a.txt", "A"}});
  // The body is a valid upload every time. Only the method or target differs (GET, a query string,
  // "/Upload", lower-case "post", a trailing slash, PUT), and each gets the empty default reply.
  ExpectDefaultReply(PostUpload(body, {}, "/upload", "GET"));
  ExpectDefaultReply(PostUpload(body, {}, "/upload?x=1"));
  ExpectDefaultReply(PostUpload(body, {}, "/Upload"));
  ExpectDefaultReply(PostUpload(body, {}, "/upload", "post"));
  ExpectDefaultReply(PostUpload(body, {}, "/upload/"));
  ExpectDefaultReply(PostUpload(body, {}, "/upload", "PUT"));
  EXPECT_TRUE(Listing(ReceiveFolder()).empty());
  // None of the six requests above wrote a log line.
  ExpectNoNewLogLine();
}

TEST_F(UploadTest, AMissingReceiveFolderEndsTheRequestWithoutReply) {
  fs::remove_all(ReceiveFolder());
  // The request gets no reply at all, and no folder is created for it.
  EXPECT_FALSE(Upload({{"file", "a.txt", "A"}}).answered);
  EXPECT_FALSE(fs::exists(ReceiveFolder()));

  folders_->Replace({SendFolder(), ""});  // no folder set: never the working directory
  EXPECT_FALSE(Upload({{"file", "a.txt", "A"}}).answered);
  folders_->Replace({SendFolder(), "receive"});  // relative: refused alike
  EXPECT_FALSE(Upload({{"file", "a.txt", "A"}}).answered);
  // Neither a.txt nor a folder named receive appeared in the working directory, so the empty and
  // relative settings were never resolved against it.
  EXPECT_FALSE(fs::exists("a.txt"));
  EXPECT_FALSE(fs::exists("receive"));

  // A request without a file never looks at the folder.
  fs::create_directories(ReceiveFolder());
  // Restores an existing absolute receive folder.
  folders_->Replace({SendFolder(), ReceiveFolder()});
  ExpectNoNewLogLine();  // and no line was written for the failed ones
  ExpectOkReply(Upload({{"file", "a.txt", "A"}}));
  ExpectUploadLine("a.txt");
}

TEST_F(UploadTest, AReceiveFolderThatIsAFileEndsTheRequestWithoutReply) {
  fs::remove_all(ReceiveFolder());
  // A regular file stands where the folder should be.
  WriteFile(ReceiveFolder(), "not a folder");
  EXPECT_FALSE(Upload({{"file", "a.txt", "A"}}).answered);
  // That file is neither overwritten nor replaced.
  EXPECT_EQ(ReadFile(ReceiveFolder()), "not a folder");
  ExpectNoNewLogLine();
}

TEST_F(UploadTest, AReceiveFolderThatCannotBeWrittenEndsTheRequestWithoutReply) {
  // Root may write anywhere the permissions say no, but not on a read-only file system.
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a read-only tmpfs needs root";
  const fs::path readOnly = root_.Path() / "read-only";
  TmpfsMount mount(readOnly, "1m", MS_RDONLY);
  if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  // The receive folder now points at the read-only mount.
  folders_->Replace({SendFolder(), readOnly.string()});
  EXPECT_FALSE(Upload({{"file", "a.txt", "A"}}).answered);
  EXPECT_TRUE(Listing(readOnly).empty());
  ExpectNoNewLogLine();
}

TEST_F(UploadTest, ATargetThatIsAFolderEndsTheRequestWithoutReply) {
  fs::create_directories(ReceivePath("photos"));
  // A directory already has this name, so storing under it fails, and the directory stays.
  EXPECT_FALSE(Upload({{"file", "photos", "A"}}).answered);
  EXPECT_TRUE(fs::is_directory(ReceivePath("photos")));
  // The temporary file is removed, possibly after the connection ends, hence the polling.
  EXPECT_TRUE(Eventually([&] { return TempFiles(ReceiveFolder()).empty(); }));
  ExpectNoNewLogLine();
}

TEST_F(UploadTest, ANameTooLongForTheFileSystemEndsTheRequestWithoutReply) {
  const std::string longest(255, 'n');  // NAME_MAX bytes
  ExpectOkReply(Upload({{"file", longest, "fits"}}));
  ExpectUploadLine(longest);
  // 256 bytes is one more than fits, so the request ends without a reply.
  EXPECT_FALSE(Upload({{"file", longest + "n", "too long"}}).answered);
  EXPECT_TRUE(Eventually([&] { return TempFiles(ReceiveFolder()).empty(); }));
  // Only the earlier 255-byte name is in the folder, with no temporary file left.
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{longest});
  ExpectNoNewLogLine();
}

TEST_F(UploadTest, AFullDiskKeepsTheEarlierFileAndLeavesNoTemporaryFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  const fs::path small = root_.Path() / "small";
  // A 4 MiB tmpfs cannot hold the 1 MiB earlier file plus the 8 MiB upload, so writing runs out of
  // space partway.
  TmpfsMount mount(small, "4m");
  if (!mount.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string earlier(1024 * 1024, 'E');
  WriteFile(small / "video.mp4", earlier);
  folders_->Replace({SendFolder(), small.string()});

  std::string content(8 * 1024 * 1024, '\0');
  ByteGenerator().Fill(content);
  const std::string body = MultipartBody({{"file", "video.mp4", content, "video/mp4"}});
  ClientConnection connection(port_);
  try {
    connection.Send(
        "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        "Content-Type: " +
        MultipartType() + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  } catch (const std::runtime_error&) {
    // The server may close the connection before all of it is sent.
  }
  // The connection ends without a reply.
  EXPECT_FALSE(connection.ReadReply().answered);
  // The partly written temporary file is gone, which frees its space on the small mount.
  EXPECT_TRUE(Eventually([&] { return TempFiles(small).empty(); })) << "a temporary file stayed";
  EXPECT_EQ(Listing(small), std::vector<std::string>{"video.mp4"});
  // The earlier 1 MiB file keeps its content: the failed upload never replaced it.
  EXPECT_TRUE(ReadFile(small / "video.mp4") == earlier);
  ExpectNoNewLogLine();

  // Once there is room again, the same upload is stored.
  fs::remove(small / "video.mp4");
  // 2 MiB fits in the 4 MiB tmpfs once the earlier file is gone.
  std::string fits(2 * 1024 * 1024, '\0');
  ByteGenerator().Fill(fits);
  ExpectOkReply(Upload({{"file", "video.mp4", fits, "video/mp4"}}));
  EXPECT_TRUE(ReadFile(small / "video.mp4") == fits);
  ExpectUploadLine("video.mp4");
}

TEST_F(UploadTest, AClientThatBreaksOffLeavesNoTrace) {
  WriteFile(ReceivePath("clip.mov"), "the earlier clip");
  // The part has no Content-Type header; the filename alone makes it a file part.
  const std::string head = "--" + std::string(kBoundary) +
                           "\r\nContent-Disposition: form-data; name=\"file\"; "
                           "filename=\"clip.mov\"\r\n\r\n";
  {
    ClientConnection connection(port_);
    connection.Send("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + MultipartType() +
                    "\r\nContent-Length: 100000000\r\n\r\n" + head);
    std::string piece(4 * 1024 * 1024, '\0');
    ByteGenerator().Fill(piece);
    connection.Send(piece);
    // The part is on its way to the disk...
    ASSERT_TRUE(Eventually([&] { return TempFiles(ReceiveFolder()).size() == 1; }));
    connection.Close();  // ...when the client goes away.
  }
  // The temporary file of the broken request is removed.
  EXPECT_TRUE(Eventually([&] { return TempFiles(ReceiveFolder()).empty(); }))
      << "a temporary file stayed";
  // clip.mov keeps its earlier content and no other file appears.
  EXPECT_EQ(Listing(ReceiveFolder()), std::vector<std::string>{"clip.mov"});
  EXPECT_EQ(ReadFile(ReceivePath("clip.mov")), "the earlier clip");
  ExpectNoNewLogLine();  // the server goes on, and wrote no line for the broken request
}

TEST_F(UploadTest, AClientThatClosesItsSendingSideAfterTheBodyGetsItsReply) {
  // The reverse of breaking off: everything was sent, then the client shut its sending side, as
  // some scripted clients do. The request is complete and must be answered.
  std::string content(6 * 1024 * 1024, '\0');  // more than the socket buffers hold at once
  // Filled with the same fixed bytes as every ByteGenerator.
  ByteGenerator().Fill(content);
  const std::string body = MultipartBody({{"file", "done.txt", content}});
  ClientConnection connection(port_);
  connection.Send("POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + MultipartType() +
                  "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  ::shutdown(connection.Fd(), SHUT_WR);
  ExpectOkReply(connection.ReadReply());
  // The whole 6 MiB arrived, byte for byte.
  EXPECT_TRUE(ReadFile(ReceivePath("done.txt")) == content);
  ExpectUploadLine("done.txt");
}

}  // namespace
}  // namespace quillbox::test
