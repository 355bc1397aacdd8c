#pragma once

// Every fixed text the window and the console report show, written once in
// UTF-8. The controls and the core take code page 936 texts: WindowText
// gives that form of any of them.

#include <string_view>

#include "encoding/text.h"
#include "ui/window_layout.h"

namespace appdu {

inline constexpr std::string_view kWindowTitleUtf8 = "应用数据文件夹大小";
// The report list's column headers, left to right.
inline constexpr std::string_view kColumnHeadersUtf8[kColumnCount] = {"索引", "路径", "修改时间", "大小"};
// The buttons' captions, top to bottom.
inline constexpr std::string_view kButtonCaptionsUtf8[kButtonCount] = {"上级", "下级", "搜索", "删除"};
// Status-bar pane 1, for the whole run.
inline constexpr std::string_view kHintPaneUtf8 = "提示";
// The disclaimer shown at every start, with OK and Cancel.
inline constexpr std::string_view kDisclaimerTextUtf8 =
    "使用本软件存在风险，所造成的任何损失，作者不承担任何责任。";
inline constexpr std::string_view kDisclaimerTitleUtf8 = "免责声明:";
// A message box's buttons, where the toolkit does not name them itself.
inline constexpr std::string_view kOkCaptionUtf8 = "确定";
inline constexpr std::string_view kCancelCaptionUtf8 = "取消";
// The console report's columns beyond the list's four: the space on disk
// and the newest change inside.
inline constexpr std::string_view kAllocatedHeaderUtf8 = "占用空间";
inline constexpr std::string_view kNewestHeaderUtf8 = "最新改动";

// The code page 936 form of one of the texts above.
Text WindowText(std::string_view utf8);

}  // namespace appdu
