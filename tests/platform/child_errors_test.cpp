// Standard error is pointed at a file for the length of each test, so what
// the filter passes on can be read back.
#include "platform/child_errors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/temp_tree.h"

namespace appdu::platform {
namespace {

class StandardErrorToFile {
 public:
  explicit StandardErrorToFile(const std::string& path) : saved_(dup(2)) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
  }
  ~StandardErrorToFile() {
    dup2(saved_, 2);
    close(saved_);
  }

 private:
  int saved_;
};

std::string Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// The filter's thread copies after the writers have gone; give it time.
std::string ContentsOnceItHas(const std::string& path, const std::string& end) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string contents = Contents(path);
  while (!contents.ends_with(end) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    contents = Contents(path);
  }
  return contents;
}

bool StandardErrorIsPipe() {
  struct stat status {};
  return fstat(2, &status) == 0 && S_ISFIFO(status.st_mode);
}

TEST(ChildErrors, ProcessesStartedInsideWriteThroughTheFilterAndTheProgramDoesNotAfterwards) {
  testing::TempDir folder;
  const std::string path = folder.path() + "/stderr";
  const std::string longLine(10000, 'x');
  std::string contents;
  {
    StandardErrorToFile redirect(path);
    bool pipedInside = false;
    WithChildErrorsFiltered(
        [&] {
          pipedInside = StandardErrorIsPipe();
          // A child that outlives `start`, as the toolkit's helpers do.
          const std::string command =
              "(echo kept one; echo 'noise: drop me'; sleep 0.3; echo kept two; echo " + longLine +
              "; printf 'last, unfinished') >&2 &";
          ASSERT_EQ(std::system(command.c_str()), 0);
        },
        [](std::string_view line) { return line.starts_with("noise:"); });
    EXPECT_TRUE(pipedInside);
    EXPECT_FALSE(StandardErrorIsPipe());
    contents = ContentsOnceItHas(path, "last, unfinished");
  }
  EXPECT_EQ(contents, "kept one\nkept two\n" + longLine + "\nlast, unfinished");
}

}  // namespace
}  // namespace appdu::platform
