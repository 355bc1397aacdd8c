# What both mingw-w64 toolchains share; the including file sets
# APPDU_MINGW_TRIPLET (x86_64-w64-mingw32 or i686-w64-mingw32) first.
set(CMAKE_SYSTEM_NAME Windows)

# The posix-thread variants: std::thread and std::mutex need them.
set(CMAKE_C_COMPILER ${APPDU_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${APPDU_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${APPDU_MINGW_TRIPLET}-windres)

# The triplet's own pkg-config, so that nothing of the build machine's
# (ICU, D-Bus) is picked up by mistake.
set(PKG_CONFIG_EXECUTABLE ${APPDU_MINGW_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")

# Libraries, headers and packages come from the mingw-w64 root and from the
# GoogleTest built for this target (by default in the build folder's
# googletest/, where scripts/build-windows.sh installs it); programs are the
# build machine's.
set(APPDU_GTEST_PREFIX "${CMAKE_BINARY_DIR}/googletest" CACHE PATH "GoogleTest installed for this target")
set(CMAKE_FIND_ROOT_PATH /usr/${APPDU_MINGW_TRIPLET})
if(APPDU_GTEST_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${APPDU_GTEST_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${APPDU_GTEST_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each .exe stands alone: the C and C++ runtimes and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
