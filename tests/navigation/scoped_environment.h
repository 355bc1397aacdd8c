#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
extern char** environ;
#endif

namespace appdu::testing {

// Saves the whole process environment and puts it back when it goes, so a
// test can clear it and set exactly the variables a case needs. Entries are
// "NAME=value", native bytes (UTF-8 on Windows).
class ScopedEnvironment {
 public:
  ScopedEnvironment() : saved_(Current()) {}
  ~ScopedEnvironment() { Restore(saved_); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  // Leaves only the given "NAME=value" entries.
  static void Replace(const std::vector<std::string>& entries) { Restore(entries); }

 private:
#ifdef _WIN32
  // The OS's own environment block, which lookups read; UTF-8 both ways.
  static std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                          static_cast<int>(wide.size()));
    wide.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return wide;
  }

  static std::string Utf8(const std::wstring& wide) {
    std::string utf8(wide.size() * 3, '\0');
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                                          static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    return utf8;
  }

  static std::vector<std::string> Current() {
    std::vector<std::string> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; entry != nullptr && *entry != L'\0'; entry += wcslen(entry) + 1)
      entries.push_back(Utf8(entry));
    if (block != nullptr) FreeEnvironmentStringsW(block);
    return entries;
  }

  static void Restore(const std::vector<std::string>& entries) {
    for (const std::string& entry : Current()) {
      // Names may start with "=" (the per-drive current folders).
      const std::size_t equals = entry.find('=', 1);
      if (equals != std::string::npos)
        SetEnvironmentVariableW(Wide(entry.substr(0, equals)).c_str(), nullptr);
    }
    for (const std::string& entry : entries) {
      const std::size_t equals = entry.find('=', 1);
      if (equals == std::string::npos) continue;
      SetEnvironmentVariableW(Wide(entry.substr(0, equals)).c_str(), Wide(entry.substr(equals + 1)).c_str());
    }
  }
#else
  static std::vector<std::string> Current() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) entries.emplace_back(*entry);
    return entries;
  }

  static void Restore(const std::vector<std::string>& entries) {
    clearenv();
    for (const std::string& entry : entries) {
      std::size_t equals = entry.find('=');
      if (equals == std::string::npos) continue;
      setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
  }
#endif

  std::vector<std::string> saved_;
};

}  // namespace appdu::testing
