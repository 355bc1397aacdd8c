#pragma once

// What the user can start in the window, and the one operation each starts.
// A front end maps its native events to these and runs them; it holds no
// logic of its own beyond that.

#include <string>

#include "analysis/listing.h"
#include "lookup/search_query.h"
#include "shell/message_box.h"
#include "shell/reveal.h"
#include "ui/window_layout.h"

namespace appdu {

enum class UserAction {
  ListParent,         // 上级
  ListSelected,       // 下级
  Search,             // 搜索, and a left click in the list
  RevealForDeletion,  // 删除: with the notice the first time
  RevealSelected,     // a right click in the list: never with the notice
};

// The action of each button, top to bottom, and of the clicks in the list.
// Nothing else of the window (a double click, Enter, a header click, a
// selection moved by the keyboard) starts anything.
inline constexpr UserAction kButtonActions[kButtonCount] = {
    UserAction::ListParent, UserAction::ListSelected, UserAction::Search, UserAction::RevealForDeletion};
inline constexpr UserAction kListLeftClickAction = UserAction::Search;
inline constexpr UserAction kListRightClickAction = UserAction::RevealSelected;

// What the actions act on, all the window's own.
struct WindowParts {
  ListingSession& session;
  WebView& webView;
  // Shows the deletion notice.
  MessageBox& messageBox;
  RevealState& revealState;
};

// Runs the operation `action` starts, to its end. For a listing, returns why
// it could not be finished (as ListingFailure does); otherwise empty.
std::string RunUserAction(UserAction action, const WindowParts& parts);

}  // namespace appdu
