/*
 * Maps each UserAction to one operation on the window's parts; the two listing actions run through
 * ListingFailure and return its text, the other three return empty.
 */
#include "ui/user_actions.h"

#include "navigation/navigation.h"

namespace appdu {

std::string RunUserAction(UserAction action, const WindowParts& parts) {
  ListingControls& controls = parts.session.controls;
  switch (action) {
    case UserAction::ListParent:
      return ListingFailure([&parts] { ListParentFolder(parts.session); });
    case UserAction::ListSelected:
      return ListingFailure([&parts] { ListSelectedFolder(parts.session); });
    case UserAction::Search:
      SearchOnWeb(controls, parts.webView);
      break;
    case UserAction::RevealForDeletion:
      RevealForDeletion(controls, parts.messageBox, parts.revealState);
      break;
    case UserAction::RevealSelected:
      RevealSelectedFolder(controls);
      break;
  }
  return {};
}

}  // namespace appdu
