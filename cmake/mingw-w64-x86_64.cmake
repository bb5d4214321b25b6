# Cross-building the Windows program on Debian with mingw-w64 (g++-mingw-w64-x86-64).
# The -posix compilers are used: the default win32 thread model of GCC 12 has no std::thread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BW_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BW_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BW_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BW_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BW_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable: only the system's own DLLs are imported.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
