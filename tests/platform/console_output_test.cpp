// Standard output sent to a file, as when the report is redirected.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/console_output.h"
#include "support/temp_tree.h"

namespace appdu::platform {
namespace {

#ifdef _WIN32
int DuplicateDescriptor(int fd) { return _dup(fd); }
void RestoreDescriptor(int saved, int fd) {
  _dup2(saved, fd);
  _close(saved);
}
#else
int DuplicateDescriptor(int fd) { return dup(fd); }
void RestoreDescriptor(int saved, int fd) {
  dup2(saved, fd);
  close(saved);
}
#endif

// Runs `write` with standard output going to the file at `path` (opened in
// the C library's text mode, where Windows would turn "\n" into "\r\n"), then
// puts standard output back.
template <typename Write>
void WithStandardOutputIn(const std::string& path, Write write) {
  std::fflush(stdout);
  const int saved = DuplicateDescriptor(fileno(stdout));
  ASSERT_GE(saved, 0);
  ASSERT_NE(std::freopen(path.c_str(), "w", stdout), nullptr);
  write();
  std::fflush(stdout);
  RestoreDescriptor(saved, fileno(stdout));
  std::clearerr(stdout);
}

// What the C library's own text mode writes for "\n", which the report's
// output leaves as it was.
#ifdef _WIN32
constexpr char kCLibraryLineEnd[] = "\r\n";
#else
constexpr char kCLibraryLineEnd[] = "\n";
#endif

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(WriteStandardOutput, GivesAFileTheSameBytesOnEverySystem) {
  testing::TempDir dir;
  const std::string path = dir / "out.txt";
  // "路径" and an emoji in UTF-8, "\n" line ends, and a large text after what
  // the C library had already buffered.
  const std::string text = "rank  path\n1  /data/\xE8\xB7\xAF\xE5\xBE\x84 \xF0\x9F\x90\xB1\n";
  const std::string large(100000, 'x');
  bool ok = false;
  WithStandardOutputIn(path, [&] {
    std::fputs("before\n", stdout);
    ok = WriteStandardOutput(text) && WriteStandardOutput(large);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Contents(path), "before" + std::string(kCLibraryLineEnd) + text + large);
}

}  // namespace
}  // namespace appdu::platform
