/*
 * Reads raw getdents64 batches into the reader's buffer and walks their records, refilling when a
 * batch is used up.
 */
#include "platform/posix/read_directory_posix.h"

#include <dirent.h>

namespace appdu::platform {

bool DirectoryReader::Next(std::string_view& name, unsigned char& type) {
  for (;;) {
    if (at_ >= filled_) {
      filled_ = getdents64(fd_, buffer_.data(), buffer_.size());
      at_ = 0;
      if (filled_ <= 0) {
        // A result of 0 is the end; a negative result marks failure.
        failed_ = filled_ < 0;
        return false;
      }
    }
    const auto* entry = reinterpret_cast<const struct dirent64*>(buffer_.data() + at_);
    // Advancing by d_reclen steps over the record and its padding.
    at_ += entry->d_reclen;
    const char* entryName = entry->d_name;
    if (entryName[0] == '.' && (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0')))
      continue;
    // The view points into the buffer, so it is valid only until the next refill.
    name = std::string_view(entryName);
    type = entry->d_type;
    return true;
  }
}

}  // namespace appdu::platform
