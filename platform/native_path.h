#pragma once

// A path as the OS takes it: arbitrary bytes on POSIX (by convention UTF-8),
// WTF-8 on Windows. It is a type of its own, not a std::string, so that a
// code page 936 text cannot reach the OS unconverted: texts become native
// paths only through NativeFromText and come back only through
// TextFromNative (encoding/native_name.h). Construction from raw bytes is
// explicit and there is no conversion back, so every place where bytes are
// taken as a path, or a path is taken as bytes, says so.

#include <compare>
#include <string>
#include <string_view>
#include <utility>

namespace appdu::platform {

// Whether native names are WTF-8, UTF-16 names whose unpaired surrogates are
// written as their three bytes (Windows), rather than arbitrary bytes.
#ifdef _WIN32
inline constexpr bool kNativeNamesAreWtf8 = true;
#else
inline constexpr bool kNativeNamesAreWtf8 = false;
#endif

class NativePath {
 public:
  NativePath() = default;
  explicit NativePath(std::string bytes) : bytes_(std::move(bytes)) {}
  explicit NativePath(std::string_view bytes) : bytes_(bytes) {}
  // A null pointer (an absent C string) is the empty path.
  explicit NativePath(const char* bytes) : bytes_(bytes != nullptr ? bytes : "") {}

  // The path's bytes, without a terminator of their own.
  const std::string& bytes() const& { return bytes_; }
  std::string bytes() && { return std::move(bytes_); }
  const char* c_str() const { return bytes_.c_str(); }
  bool empty() const { return bytes_.empty(); }
  std::size_t size() const { return bytes_.size(); }

  friend bool operator==(const NativePath&, const NativePath&) = default;
  friend std::strong_ordering operator<=>(const NativePath&, const NativePath&) = default;

 private:
  std::string bytes_;
};

}  // namespace appdu::platform
