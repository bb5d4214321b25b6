# Included by src/CMakeLists.txt in the Windows build: the Win32 backends and the Windows
# executables with their resources (icon, manifest, version record from the one version
# number): brennwerk.exe with its window, and brennwerk-cli.exe, its console twin with the
# terminal face.

file(GLOB BW_WIN32_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/win32/*.cpp)
add_library(bw_platform_win32 STATIC ${BW_WIN32_SOURCES})
target_compile_definitions(bw_platform_win32 PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0601 WINVER=0x0601)
target_link_libraries(bw_platform_win32 PUBLIC bw_platform
                      comctl32 winmm version advapi32 shell32 gdi32 user32 kernel32)

# The terminal face, with standard output judged by the console's own calls.
file(GLOB BW_TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/platform/text/*.cpp
     ${PROJECT_SOURCE_DIR}/src/platform/text/win32/*.cpp)
add_library(bw_platform_text STATIC ${BW_TEXT_SOURCES})
target_compile_definitions(bw_platform_text PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX
                           _WIN32_WINNT=0x0601 WINVER=0x0601)
target_link_libraries(bw_platform_text PUBLIC bw_platform kernel32)

# The icon (BW_ICON_FILE, target bw_icon) comes from cmake/icon.cmake, made from
# examples/brennwerk.svg like the Linux window's.

list(GET BRENNWERK_FILE_VERSION 0 BW_V1)
list(GET BRENNWERK_FILE_VERSION 1 BW_V2)
list(GET BRENNWERK_FILE_VERSION 2 BW_V3)
list(GET BRENNWERK_FILE_VERSION 3 BW_V4)
set(BW_MANIFEST_FILE ${PROJECT_BINARY_DIR}/brennwerk.manifest)
configure_file(${PROJECT_SOURCE_DIR}/cmake/brennwerk.manifest.in ${BW_MANIFEST_FILE} @ONLY)
# The resources as a library of their own per executable (its file name in the version
# record), so the Windows tests carry the same ones.
function(bw_resources_of target exe_name)
  set(BW_EXE_NAME ${exe_name})
  set(rc ${PROJECT_BINARY_DIR}/${exe_name}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/brennwerk.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${BW_ICON_FILE};${BW_MANIFEST_FILE}")
  add_library(${target} OBJECT ${rc})
  add_dependencies(${target} bw_icon)
endfunction()
bw_resources_of(bw_resources brennwerk.exe)
bw_resources_of(bw_cli_resources brennwerk-cli.exe)

add_executable(brennwerk WIN32 app/win32/win32_main.cpp app/win32/win32_system.cpp)
target_link_libraries(brennwerk PRIVATE bw_program bw_platform_win32 bw_resources)

# The console subsystem: cmd.exe and PowerShell wait for it and take its exit code.
add_executable(brennwerk-cli app/win32/win32_cli_main.cpp app/win32/win32_system.cpp)
target_link_libraries(brennwerk-cli PRIVATE bw_program bw_platform_win32 bw_platform_text
                      bw_cli_resources)

# The event log, which the program writes when BRENNWERK_EVENT_LOG names a file (the rig runs
# the Windows program under Wine with it). nlohmann-json is header-only: the Linux package's
# headers serve the cross build too, from a folder of their own so no other Linux header
# comes along.
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann-json3-dev is missing (scripts/deps windows installs it)")
endif()
set(BW_JSON_INCLUDE ${PROJECT_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${BW_JSON_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${BW_JSON_INCLUDE}/nlohmann SYMBOLIC)
add_library(bw_json INTERFACE)
target_include_directories(bw_json SYSTEM INTERFACE ${BW_JSON_INCLUDE})

add_library(bw_event_log STATIC eventlog/event_log.cpp eventlog/bytes.cpp eventlog/sha256_bcrypt.cpp)
target_link_libraries(bw_event_log PUBLIC bw_platform bw_json PRIVATE bcrypt)

file(GLOB BW_TRACE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/trace/*.cpp
     ${PROJECT_SOURCE_DIR}/src/trace/win32/*.cpp)
add_library(bw_trace STATIC ${BW_TRACE_SOURCES})
target_link_libraries(bw_trace PUBLIC bw_window bw_event_log)
