#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/termination.h"

namespace appdu::platform {

namespace {

constexpr int kRequests[] = {SIGTERM, SIGINT, SIGHUP};
int writeEnd = -1;
std::atomic<void (*)()> exitHook{nullptr};

void RunExitHook(int status, void*) {
  void (*const hook)() = exitHook.exchange(nullptr);
  if (hook == nullptr) return;
  hook();
  std::fflush(nullptr);
  _exit(status);
}

void OnRequest(int signalNumber) {
  // Only async-signal-safe calls here: one byte into the pipe. A full pipe
  // already holds a request, which is enough.
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  [[maybe_unused]] const ssize_t written = write(writeEnd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

int WatchTerminationRequests() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  writeEnd = ends[1];
  struct sigaction action = {};
  action.sa_handler = OnRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int request : kRequests) sigaction(request, &action, nullptr);
  return ends[0];
}

int TakeTerminationRequest(int descriptor) {
  unsigned char byte = 0;
  return descriptor >= 0 && read(descriptor, &byte, 1) == 1 ? byte : 0;
}

void EndAsRequested(int request) {
  if (request <= 0) return;
  signal(request, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, request);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(request);
}

void SetExitHook(void (*hook)()) {
  // on_exit, unlike atexit, hands the handler the status exit() was given.
  static const bool installed = on_exit(RunExitHook, nullptr) == 0;
  if (installed) exitHook = hook;
}

}  // namespace appdu::platform
