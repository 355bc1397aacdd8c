/*
 * Runs the window's start: a refused disclaimer stops everything, while an accepted one shows the
 * window and lists the home folder before returning.
 */
#include "ui/window_start.h"

#include "navigation/navigation.h"
#include "ui/window_texts.h"

namespace appdu {

bool StartWindow(StartingWindow& window, MessageBox& disclaimer, const WindowParts& parts) {
  if (disclaimer.Show(WindowText(kDisclaimerTextUtf8), WindowText(kDisclaimerTitleUtf8),
                      MessageBoxButtons::OkCancel) != MessageBoxAnswer::Ok)
    return false;
  // True even here, since the disclaimer was accepted and only the window closed meanwhile.
  if (!window.MakeVisible()) return true;
  parts.webView.SetUserAgent(kUserAgent);
  window.ListingEnded(ListingFailure([&parts] { ListFolder(parts.session, HomeFolder()); }));
  return true;
}

}  // namespace appdu
