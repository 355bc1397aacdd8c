#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/child_errors.h"

namespace appdu::platform {

namespace {

void WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// Copies whole lines from `pipe` to `target` until every writer has closed
// it. A line longer than the buffer is passed on in pieces, unjudged.
void CopyLines(int pipe, int target, const std::function<bool(std::string_view)>& unwanted) {
  constexpr size_t kLongestJudged = 4096;
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipe, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    pending.append(buffer, static_cast<size_t>(got));
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string_view line(pending.data() + start, end + 1 - start);
      if (!unwanted(line.substr(0, line.size() - 1))) WriteAll(target, line);
    }
    pending.erase(0, start);
    if (pending.size() > kLongestJudged) {
      WriteAll(target, pending);
      pending.clear();
    }
  }
  WriteAll(target, pending);
  close(pipe);
  close(target);
}

}  // namespace

void WithChildErrorsFiltered(const std::function<void()>& start,
                             std::function<bool(std::string_view line)> unwanted) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    start();
    return;
  }
  const int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
  const int target = fcntl(2, F_DUPFD_CLOEXEC, 3);
  bool filtering = saved >= 0 && target >= 0;
  if (filtering) {
    try {
      std::thread(CopyLines, ends[0], target, std::move(unwanted)).detach();
    } catch (const std::system_error&) {
      filtering = false;
    }
  }
  if (!filtering) {
    for (const int descriptor : {ends[0], saved, target}) {
      if (descriptor >= 0) close(descriptor);
    }
    close(ends[1]);
    start();
    return;
  }
  // Descriptor 2 itself is inherited across exec (dup2 clears close-on-exec);
  // the pipe's own write end is not, so the thread sees the end of the pipe
  // once the last process holding descriptor 2 on it has gone.
  dup2(ends[1], 2);
  close(ends[1]);
  struct Restore {
    int saved;
    ~Restore() {
      dup2(saved, 2);
      close(saved);
    }
  } restore{saved};
  start();
}

}  // namespace appdu::platform
