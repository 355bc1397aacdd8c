// Test fixtures on Windows, through the C++ library's wide file calls: they
// build what the code under test reads. Relative paths may use "/" or "\".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "support/temp_tree.h"

namespace appdu::testing {
namespace {

namespace fs = std::filesystem;

// Native paths are UTF-8 here; the library turns them into UTF-16.
fs::path PathOf(const std::string& native) {
  return fs::path(std::u8string(native.begin(), native.end())).make_preferred();
}

std::string NativeOf(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

fs::path Parent(const fs::path& path) { return path.parent_path(); }

}  // namespace

TempDir::TempDir() {
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = base / ("appdu-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path_ = NativeOf(candidate);
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
  std::error_code error;
  fs::remove_all(PathOf(path_), error);
  if (error) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
}

void TempDir::MakeFolder(const std::string& relative) const {
  fs::create_directories(PathOf(*this / relative));
}

void TempDir::MakeFile(const std::string& relative, std::uint64_t size, bool sparse) const {
  const fs::path path = PathOf(*this / relative);
  fs::create_directories(Parent(path));
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error("cannot create " + NativeOf(path));
    if (!sparse) {
      const std::string block(4096, 'x');
      for (std::uint64_t left = size; left > 0;) {
        const std::size_t chunk = left < block.size() ? static_cast<std::size_t>(left) : block.size();
        file.write(block.data(), static_cast<std::streamsize>(chunk));
        left -= chunk;
      }
    }
  }
  // Setting the end of the file records the size without writing the bytes.
  if (sparse) fs::resize_file(path, size);
}

void TempDir::MakeLink(const std::string& relative, const std::string& target) const {
  const fs::path path = PathOf(*this / relative);
  fs::create_directories(Parent(path));
  const fs::path to = PathOf(target);
  if (fs::is_directory(Parent(path) / to))
    fs::create_directory_symlink(to, path);
  else
    fs::create_symlink(to, path);
}

void TempDir::MakeDeepChain(const std::string& relative, int depth, int every) const {
  fs::path path = PathOf(*this / relative);
  fs::create_directories(path);
  const auto writeFile = [](const fs::path& file, int size) {
    { std::ofstream(file, std::ios::binary | std::ios::trunc); }
    fs::resize_file(file, static_cast<std::uintmax_t>(size));
  };
  for (int level = 1; level <= depth; ++level) {
    path /= "d";
    fs::create_directory(path);
    if (level % every == 0) {
      writeFile(path / "f", level);
      fs::create_directory(path / "side");
    }
  }
  writeFile(path / "last", 5);
}

void TempDir::SetModified(const std::string& relative, std::int64_t secondsSinceEpoch) const {
  const auto time =
      fs::file_time_type::clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(secondsSinceEpoch)));
  fs::last_write_time(PathOf(*this / relative), time);
}

void RunOrFail(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

bool RunningAsRoot() { return false; }

bool DropRootForNobody() { return false; }

}  // namespace appdu::testing
