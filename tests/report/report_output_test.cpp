#include "ui/report/report_output.h"

#include <gtest/gtest.h>

#include "ui/report/terminal_text.h"

namespace appdu {
namespace {

TEST(TerminalSafeTest, EscapesWhatCouldReachTheTerminalRaw) {
  const struct {
    std::string native;
    std::string posix;    // a backslash is a name's character
    std::string windows;  // a backslash separates, "<" starts an escape
  } cases[] = {
      {"plain/路径 😀", "plain/路径 😀", "plain/路径 😀"},
      {"Z:\\tmp\\A\\x", "Z:\\\\tmp\\\\A\\\\x", "Z:\\tmp\\A\\x"},
      {"a\x1b[31mb", "a\\e[31mb", "a<x1b>[31mb"},
      {"t\tn\n\x01", "t\\tn\\n\\x01", "t<x09>n<x0a><x01>"},
      {"del\x7f", "del\\x7f", "del<x7f>"},
      {"c1\xC2\x9B", "c1\\xc2\\x9b", "c1<xc2><x9b>"},
      {"bad\xFF", "bad\\xff", "bad<xff>"},
      {"a<b>", "a<b>", "a<x3c>b>"},
      // An unpaired surrogate (WTF-8) is no valid UTF-8.
      {"s\xED\xA0\x80", "s\\xed\\xa0\\x80", "s<xed><xa0><x80>"},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(TerminalSafe(c.native), c.windows) << c.native;
#else
    EXPECT_EQ(TerminalSafe(c.native), c.posix) << c.native;
#endif
  }
}

TEST(JsonStringTest, KeepsEveryNameExact) {
  const struct {
    std::string native;
    std::string posix;
    std::string windows;
  } cases[] = {
      {"C:\\路径\\😀 \"q\"", "\"C:\\\\路径\\\\😀 \\\"q\\\"\"", "\"C:\\\\路径\\\\😀 \\\"q\\\"\""},
      {"\x01\x7f", "\"\\u0001\\u007f\"", "\"\\u0001\\u007f\""},
      // Bytes that are not UTF-8, as surrogate escapes (os.fsencode's).
      {"a\xFF", "\"a\\udcff\"", "\"a\\udcff\""},
      // Unpaired surrogates, which NTFS names may hold: JSON says them
      // exactly where names are UTF-16; elsewhere they are just bytes.
      {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\"", "\"\\ud800\""},
      {"x\xED\xBF\xBFy\xED\xB0\x80", "\"x\\udced\\udcbf\\udcbfy\\udced\\udcb0\\udc80\"",
       "\"x\\udfffy\\udc00\""},
      // A cut-off one stays bytes.
      {"\xED\xA0", "\"\\udced\\udca0\"", "\"\\udced\\udca0\""},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    EXPECT_EQ(JsonString(c.native), c.windows) << c.native;
#else
    EXPECT_EQ(JsonString(c.native), c.posix) << c.native;
#endif
  }
}

}  // namespace
}  // namespace appdu
