#include "ui/row_details.h"

#include <string>

namespace appdu {
namespace {

// The fixed texts, as code page 936 bytes.
constexpr char kPathLabel[] = "\xC2\xB7\xBE\xB6\xA3\xBA";                       // 路径：
constexpr char kSizeLabel[] = "\xB4\xF3\xD0\xA1\xA3\xBA";                       // 大小：
constexpr char kAllocatedLabel[] = "\xD5\xBC\xD3\xC3\xBF\xD5\xBC\xE4\xA3\xBA";  // 占用空间：
constexpr char kNewestLabel[] = "\xC4\xDA\xB2\xBF\xD7\xEE\xD0\xC2\xD0\xDE\xB8\xC4\xA3\xBA";  // 内部最新修改：
constexpr char kContentsLabel[] = "\xB0\xFC\xBA\xAC\xA3\xBA";                                // 包含：
constexpr char kUnreadableLabel[] = "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xA3\xBA";  // 无法读取：
constexpr char kBytes[] = " \xD7\xD6\xBD\xDA";                                   // " 字节"
constexpr char kFilesAnd[] = " \xB8\xF6\xCE\xC4\xBC\xFE\xA3\xAC";                // " 个文件，"
constexpr char kFolders[] = " \xB8\xF6\xCE\xC4\xBC\xFE\xBC\xD0";                 // " 个文件夹"
// "，以上数字只是下限": the figures above are lower bounds.
constexpr char kLowerBounds[] = "\xA3\xAC\xD2\xD4\xC9\xCF\xCA\xFD\xD7\xD6\xD6\xBB\xCA\xC7\xCF\xC2\xCF\xDE";
constexpr char kUnknown[] = "\xCE\xB4\xD6\xAA";                   // 未知
constexpr char kAgo[] = "\xC7\xB0";                               // 前
constexpr char kJustNow[] = "\xB8\xD5\xB8\xD5";                   // 刚刚
constexpr char kAfterNow[] = "\xCD\xED\xD3\xDA\xCF\xD6\xD4\xDA";  // 晚于现在
constexpr char kAtLeast[] = "\xA1\xDD";                           // ≥
constexpr char kOpen[] = "\xA3\xA8";                              // （
constexpr char kClose[] = "\xA3\xA9";                             // ）

// "123,456 字节（120.56KB）", marked as a lower bound when it is one.
Text BytesText(std::int64_t bytes, bool lowerBound) {
  Text text = lowerBound ? kAtLeast : "";
  text += GroupedDigits(bytes < 0 ? 0 : static_cast<std::uint64_t>(bytes));
  text += kBytes;
  text += kOpen;
  if (lowerBound) text += kAtLeast;
  text += FormatSize(bytes);
  text += kClose;
  return text;
}

// "2026-12-11 10:41:09（2天3时前）"; 未知 when no time could be read or the
// time cannot be written as a local date.
Text NewestText(std::optional<platform::TimeValue> newest, platform::TimeValue now) {
  if (!newest) return kUnknown;
  // The local ISO 8601 form cut to its date and time: "2026-12-11T10:41:09+01:00".
  std::string iso = platform::FormatLocalIso8601(*newest);
  if (iso.size() < 19) return kUnknown;
  iso[10] = ' ';
  Text text = iso.substr(0, 19);
  text += kOpen;
  const Text age = FormatAge(newest, now);
  if (age.empty()) {
    text += kJustNow;
  } else if (*newest > now) {
    text += kAfterNow;
    text += age;
  } else {
    text += age;
    text += kAgo;
  }
  text += kClose;
  return text;
}

}  // namespace

Text GroupedDigits(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  Text text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

Text RowDetailsText(const FolderEntry& entry, platform::TimeValue now) {
  const TreeFigures& figures = entry.figures;
  const bool incomplete = figures.unreadable > 0;
  Text text = kPathLabel;
  text += entry.path;
  text += '\n';
  text += kSizeLabel;
  text += BytesText(entry.size, incomplete || entry.size == kLargestTotal);
  text += '\n';
  text += kAllocatedLabel;
  text += BytesText(figures.allocated, incomplete || figures.allocated == kLargestTotal);
  text += '\n';
  text += kNewestLabel;
  text += NewestText(figures.newest, now);
  text += '\n';
  text += kContentsLabel;
  text += GroupedDigits(figures.files);
  text += kFilesAnd;
  text += GroupedDigits(figures.folders);
  text += kFolders;
  if (incomplete) {
    text += '\n';
    text += kUnreadableLabel;
    text += GroupedDigits(figures.unreadable);
    text += kFolders;
    text += kLowerBounds;
  }
  return text;
}

}  // namespace appdu
