#pragma once

#include <optional>

#include "platform/private_folder.h"

namespace appdu::qt {

// The web engine keeps a certificate store below $HOME (~/.pki/nssdb) that no
// setting turns off. While one of these lives, the process's own HOME points
// at a private temporary folder, removed at the end, after the environment as
// it was has been kept: everything appdu reads (the home folder, the XDG
// folders) and the programs it starts still see the real one. When no
// XDG_RUNTIME_DIR is set, Qt's runtime folder is made in there too. Making
// one first removes the private folders that earlier runs, killed or
// crashed, left behind.
class PrivateBrowserHome {
 public:
  PrivateBrowserHome();
  PrivateBrowserHome(const PrivateBrowserHome&) = delete;
  PrivateBrowserHome& operator=(const PrivateBrowserHome&) = delete;

  // Removes the folder at once, for an end that never reaches the destructor.
  void RemoveNow() { folder_.reset(); }

 private:
  std::optional<platform::PrivateFolder> folder_;
};

// What must be settled before the QApplication exists: no shader caches on
// disk, and the web engine's sandbox off when running as the superuser
// (Chromium refuses it there), said once on standard error.
void PrepareProcess();

// Whether the display can be opened; when not, says so on standard error in
// one line (which display, what to do).
bool DisplayCanBeOpened();

// The whole program: the disclaimer, then the window until it is closed.
// Returns 0, or 1 when no display could be opened. Ended by a termination
// request (SIGTERM, SIGINT, SIGHUP), it cleans up and then ends as that
// request would have ended it. Ended from inside the toolkit instead (the
// connection to the display lost, a fatal error such as a missing platform
// plugin), it still removes its private folder on the way out.
int RunProgram(int argc, char** argv);

}  // namespace appdu::qt
