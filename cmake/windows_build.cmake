# The Windows build, included by the top-level CMakeLists when cross-building with mingw-w64
# (cmake/mingw-w64-x86_64.cmake). The program's code is the same as on Linux; the platform's
# backends are the native Win32 ones in src/platform/win32. Tests run under Wine.

find_package(Threads REQUIRED)

enable_testing()

# GoogleTest for the target system, from Debian's sources (there is no mingw package of it).
set(BW_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${BW_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Third-party code: built as its authors build it, without the project's warning flags.
foreach(t gtest gtest_main gmock gmock_main)
  set_target_properties(${t} PROPERTIES COMPILE_OPTIONS "")
endforeach()

add_subdirectory(src)
add_subdirectory(tests/win32)
add_subdirectory(tests/rig)
