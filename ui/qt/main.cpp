// appdu: the window. It takes no arguments but --help and --version, which
// answer on standard output before anything of Qt starts, so they work
// without a display; every other argument is ignored.

#include <cstdio>
#include <cstring>

#include "ui/qt/startup.h"

namespace {

constexpr char kHelp[] =
    "usage: appdu [--help | --version]\n"
    "Shows which subfolders of your home folder take up space, largest first, in a window\n"
    "(its interface is Chinese). Every start asks you to accept a disclaimer first.\n"
    "appdu never deletes anything itself: 删除 opens the file manager with the folder selected.\n"
    "  --help      print this text and exit\n"
    "  --version   print the version and exit\n"
    "Other arguments are ignored. appdu-report lists the same on the console; see appdu(1).\n";

// Writes an answer and reports whether all of it reached standard output.
int Answer(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fputs("appdu: the answer could not be written\n", stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return Answer(kHelp);
    if (std::strcmp(argv[i], "--version") == 0) return Answer("appdu " APPDU_VERSION "\n");
  }
  return appdu::qt::RunProgram(argc, argv);
}
