# Cross-builds the Windows binaries (64-bit) with Debian's mingw-w64 g++, posix-thread flavour,
# which std::thread and std::mutex need. Use:
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DLUMETRAK_TESTS=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LUMETRAK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LUMETRAK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LUMETRAK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${LUMETRAK_MINGW_PREFIX}-windres)
set(CMAKE_AR ${LUMETRAK_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${LUMETRAK_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

# Headers and libraries come from the mingw-w64 tree only; programs (ninja, windres) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${LUMETRAK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
