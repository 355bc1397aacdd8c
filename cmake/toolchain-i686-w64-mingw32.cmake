# 32-bit Windows with mingw-w64. Built and linked only: 32-bit Windows
# programs cannot run under this machine's wine64, so there is no emulator
# and tests are listed when they run, never at build time.
set(APPDU_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
