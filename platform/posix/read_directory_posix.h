#pragma once

// Reads a directory through its descriptor in large batches.

#include <array>
#include <string_view>

namespace appdu::platform {

class DirectoryReader {
 public:
  explicit DirectoryReader(int directoryFd) : fd_(directoryFd) {}

  // Starts over on another directory, keeping the buffer.
  void Restart(int directoryFd) {
    fd_ = directoryFd;
    filled_ = at_ = 0;
    failed_ = false;
  }

  // The next entry except "." and "..", with its d_type (DT_UNKNOWN when the
  // file system does not say). False at the end; `failed` then tells whether
  // the end came from a read error.
  bool Next(std::string_view& name, unsigned char& type);
  bool failed() const { return failed_; }

 private:
  int fd_;
  long filled_ = 0;
  long at_ = 0;
  bool failed_ = false;
  alignas(8) std::array<char, 65536> buffer_;
};

}  // namespace appdu::platform
