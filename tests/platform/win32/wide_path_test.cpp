/*
 * Tests the Win32 path layer's conversion between UTF-16 and WTF-8 and its building of absolute
 * paths. NativeFromWide and WideFromNative must undo each other on every case, including unpaired
 * surrogates, which plain UTF-8 cannot carry. Bytes that are not WTF-8 give nullopt from both
 * WideFromNative and ExtendedPath. ExtendedPath and PlainAbsolutePath resolve a path against the
 * current folder and drive, and their results differ by the extended prefix.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/win32/wide_path_win32.h"

namespace appdu::platform::win32 {
namespace {

struct RoundTrip {
  const char* what;
  std::wstring wide;
  std::string native;
};

TEST(WidePath, NamesTravelBetweenUtf16AndWtf8Unchanged) {
  const RoundTrip cases[] = {
      {"ASCII", L"Local", "Local"},
      {"CJK", L"\u8F6F\u4EF6", "\xE8\xBD\xAF\xE4\xBB\xB6"},
      {"Devanagari", L"\u0939\u093F", "\xE0\xA4\xB9\xE0\xA4\xBF"},
      {"emoji as a surrogate pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"lone lead surrogate", std::wstring(L"a") + wchar_t(0xD800) + L"b",
       "a\xED\xA0\x80"
       "b"},
      {"lone trail surrogate", std::wstring(1, wchar_t(0xDFFF)), "\xED\xBF\xBF"},
      {"trail before lead is two lone units", std::wstring{wchar_t(0xDC00), wchar_t(0xD800)},
       "\xED\xB0\x80\xED\xA0\x80"},
      {"lead at the end", std::wstring(L"x") + wchar_t(0xDBFF), "x\xED\xAF\xBF"},
      {"last BMP unit", std::wstring(1, wchar_t(0xFFFF)), "\xEF\xBF\xBF"},
      {"empty", L"", ""},
  };
  // Each case is checked in both directions, so a conversion that was only one-way would fail.
  for (const RoundTrip& each : cases) {
    SCOPED_TRACE(each.what);
    EXPECT_EQ(NativeFromWide(each.wide), each.native);
    EXPECT_EQ(WideFromNative(each.native), each.wide);
  }
}

TEST(WidePath, BytesThatAreNotWtf8NameNothing) {
  const std::string cases[] = {
      std::string("a\0b", 3),  // a zero byte would cut the name short
      "\x80",                  // stray continuation byte
      "\xC3",                  // cut short
      "\xE4\xBD",              // cut short
      "\xC0\xAF",              // overlong "/"
      "\xE0\x80\xAF",          // overlong
      "\xF0\x80\x80\xAF",      // overlong
      "\xF4\x90\x80\x80",      // past U+10FFFF
      "\xFF",                  // never a lead byte
      "\xB8\xDF",              // code page 936 bytes, not UTF-8
  };
  for (const std::string& each : cases) {
    SCOPED_TRACE(::testing::PrintToString(each));
    EXPECT_EQ(WideFromNative(each), std::nullopt);
    // ExtendedPath refuses the same bytes, so a bad name never reaches a Win32 call as a path.
    EXPECT_EQ(ExtendedPath(each), std::nullopt);
  }
}

std::wstring CurrentFolder() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
  std::wstring folder(buffer, length);
  // A trailing separator appears only when the current folder is a drive root; it is dropped so
  // callers can append "\name".
  if (folder.back() == L'\\') folder.pop_back();
  return folder;
}

TEST(WidePath, PathsBecomeAbsoluteAndExtended) {
  const std::wstring current = CurrentFolder();
  const std::wstring drive = current.substr(0, 2);
  // The folder above the current one; a drive root keeps its separator.
  const std::size_t lastSeparator = current.rfind(L'\\');
  // For example, "C:\work\build" has its last separator at 7, giving "C:\work". "C:\work" has it
  // at 2, giving "C:\", which keeps its separator.
  const std::wstring parent = current.substr(0, lastSeparator == 2 ? 3 : lastSeparator);
  struct Case {
    const char* native;
    std::wstring extended;
    std::wstring plain;
  };
  // Dot-dot past a drive root or a share root stops at that root. A path already carrying the
  // "\\?\" prefix is taken as given, dots included.
  const Case cases[] = {
      {"C:\\Users\\user\\AppData\\", L"\\\\?\\C:\\Users\\user\\AppData", L"C:\\Users\\user\\AppData"},
      {"C:/Users//user/./x/../AppData", L"\\\\?\\C:\\Users\\user\\AppData", L"C:\\Users\\user\\AppData"},
      {"C:\\", L"\\\\?\\C:\\", L"C:\\"},
      {"C:\\..\\..", L"\\\\?\\C:\\", L"C:\\"},
      // Names ending in a dot or a space are kept: the prefix stops Windows trimming them.
      {"C:\\data\\ends with dot.\\space ", L"\\\\?\\C:\\data\\ends with dot.\\space ",
       L"C:\\data\\ends with dot.\\space "},
      {"\\\\server\\share\\dir\\..\\x", L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x"},
      {"\\\\server\\share\\..\\..", L"\\\\?\\UNC\\server\\share\\", L"\\\\server\\share\\"},
      {"\\\\?\\C:\\as\\given\\.", L"\\\\?\\C:\\as\\given\\.", L"C:\\as\\given\\."},
      {"\\\\?\\UNC\\s\\t\\u", L"\\\\?\\UNC\\s\\t\\u", L"\\\\s\\t\\u"},
      {"relative\\x", L"\\\\?\\" + current + L"\\relative\\x", current + L"\\relative\\x"},
      {"", L"\\\\?\\" + current, current},
      {"..", L"\\\\?\\" + parent, parent},
      {"\\top", L"\\\\?\\" + drive + L"\\top", drive + L"\\top"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.native);
    EXPECT_EQ(ExtendedPath(each.native), each.extended);
    EXPECT_EQ(PlainAbsolutePath(each.native), each.plain);
  }
}

// A share path needs both server and share names before it has a root to resolve against.
TEST(WidePath, AShareWithoutItsShareNameIsNoPath) {
  EXPECT_EQ(ExtendedPath("\\\\server"), std::nullopt);
  EXPECT_EQ(ExtendedPath("\\\\server\\"), std::nullopt);
}

TEST(WidePath, ADrivePathWithoutSeparatorStartsAtThatDrivesCurrentFolder) {
  const std::wstring current = CurrentFolder();
  const std::string drive = std::string(1, static_cast<char>(current[0])) + ":";
  // "C:sub" without a separator is relative to that drive's current folder. Using the current
  // drive makes that folder known to the test.
  EXPECT_EQ(ExtendedPath(drive + "sub"), L"\\\\?\\" + current + L"\\sub");
}

}  // namespace
}  // namespace appdu::platform::win32
