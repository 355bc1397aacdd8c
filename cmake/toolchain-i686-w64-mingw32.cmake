# 32-bit Windows with mingw-w64; programs and tests run under wine (Debian's
# wine32:i386).
set(APPDU_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR i686)

# Floating point in SSE2 registers, as on x86_64: on the x87 unit the extra
# precision of intermediates changes results (29 of 100 is not 28% there).
# Every CPU that runs Windows 7 has SSE2.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
# The 32-bit programs may use the whole 4 GB a 64-bit Windows gives them.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--large-address-aware")

set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/wine)
