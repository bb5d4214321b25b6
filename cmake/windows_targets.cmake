# Included by src/CMakeLists.txt in the Windows build: the Win32 backends and the Windows
# executable with its resources (icon, manifest, version record from the one version number).

file(GLOB BW_WIN32_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/win32/*.cpp)
list(FILTER BW_WIN32_SOURCES EXCLUDE REGEX "win32_main\\.cpp$")
add_library(bw_platform_win32 STATIC ${BW_WIN32_SOURCES})
target_compile_definitions(bw_platform_win32 PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0601 WINVER=0x0601)
target_link_libraries(bw_platform_win32 PUBLIC bw_platform
                      comctl32 winmm version advapi32 gdi32 user32 kernel32)

# The icon (BW_ICON_FILE, target bw_icon) comes from cmake/icon.cmake, made from
# examples/brennwerk.svg like the Linux window's.

list(GET BRENNWERK_FILE_VERSION 0 BW_V1)
list(GET BRENNWERK_FILE_VERSION 1 BW_V2)
list(GET BRENNWERK_FILE_VERSION 2 BW_V3)
list(GET BRENNWERK_FILE_VERSION 3 BW_V4)
set(BW_MANIFEST_FILE ${PROJECT_BINARY_DIR}/brennwerk.manifest)
configure_file(${PROJECT_SOURCE_DIR}/cmake/brennwerk.manifest.in ${BW_MANIFEST_FILE} @ONLY)
set(BW_RC_FILE ${PROJECT_BINARY_DIR}/brennwerk.rc)
configure_file(${PROJECT_SOURCE_DIR}/cmake/brennwerk.rc.in ${BW_RC_FILE} @ONLY)
set_source_files_properties(${BW_RC_FILE} PROPERTIES
                            OBJECT_DEPENDS "${BW_ICON_FILE};${BW_MANIFEST_FILE}")
# The resources as a library of their own, so the Windows tests carry the same ones.
add_library(bw_resources OBJECT ${BW_RC_FILE})
add_dependencies(bw_resources bw_icon)

add_executable(brennwerk WIN32 platform/win32/win32_main.cpp)
target_link_libraries(brennwerk PRIVATE bw_program bw_platform_win32 bw_resources)
