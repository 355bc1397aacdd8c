#pragma once

#include "platform/native_path.h"

namespace appdu::qt {

// The web engine keeps a certificate store below $HOME (~/.pki/nssdb) that no
// setting turns off. While one of these lives, the process's own HOME points
// at a private temporary folder, removed at the end, after the environment as
// it was has been kept: everything appdu reads (the home folder, the XDG
// folders) and the programs it starts still see the real one. When no
// XDG_RUNTIME_DIR is set, Qt's runtime folder is made in there too.
class PrivateBrowserHome {
 public:
  PrivateBrowserHome();
  ~PrivateBrowserHome();
  PrivateBrowserHome(const PrivateBrowserHome&) = delete;
  PrivateBrowserHome& operator=(const PrivateBrowserHome&) = delete;

 private:
  platform::NativePath folder_;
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
// request would have ended it.
int RunProgram(int argc, char** argv);

}  // namespace appdu::qt
