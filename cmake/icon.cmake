# The program's icon, made at build time from its one source, examples/brennwerk.svg, with
# rsvg-convert (librsvg2-bin) and, for Windows, icotool (icoutils). Included by
# src/CMakeLists.txt, whose targets use what it makes:
#   BW_ICON_PNG        the window's image: 96 by 96 pixels, rendered without anti-aliasing so
#                      it keeps to the 16 colours the icon is drawn in (embedded with Qt's
#                      resource system on Linux)
#   BW_ICON_FILE       the same image as a Windows icon (Windows build; brennwerk.rc)
#   the theme icons    the sizes a desktop's hicolor theme asks for, anti-aliased, and the SVG
#                      itself as the scalable one (Linux build; installed for the package)

find_program(BW_RSVG_CONVERT rsvg-convert REQUIRED)
set(BW_ICON_SVG ${PROJECT_SOURCE_DIR}/examples/brennwerk.svg)
set(BW_ICON_DIR ${PROJECT_BINARY_DIR}/icon)
set(BW_ICON_PNG ${BW_ICON_DIR}/brennwerk.png)
set(BW_ICON_PALETTE_CSS ${PROJECT_SOURCE_DIR}/cmake/icon-palette.css)

file(MAKE_DIRECTORY ${BW_ICON_DIR})
add_custom_command(
  OUTPUT ${BW_ICON_PNG}
  COMMAND ${BW_RSVG_CONVERT} --stylesheet ${BW_ICON_PALETTE_CSS} --width 96 --height 96
          --output ${BW_ICON_PNG} ${BW_ICON_SVG}
  DEPENDS ${BW_ICON_SVG} ${BW_ICON_PALETTE_CSS}
  COMMENT "Rendering the window's icon from brennwerk.svg")

if(WIN32)
  find_program(BW_ICOTOOL icotool REQUIRED)
  set(BW_ICON_FILE ${BW_ICON_DIR}/brennwerk.ico)
  # --bit-depth 4: the classic 16-colour icon every Windows version and Wine show; icotool
  # refuses an image with more colours than that.
  add_custom_command(
    OUTPUT ${BW_ICON_FILE}
    COMMAND ${BW_ICOTOOL} --create --bit-depth 4 --output ${BW_ICON_FILE} ${BW_ICON_PNG}
    DEPENDS ${BW_ICON_PNG}
    COMMENT "Making brennwerk.ico")
  add_custom_target(bw_icon DEPENDS ${BW_ICON_FILE})
else()
  set(theme_pngs)
  foreach(size 16 24 32 48 64 96 128 256)
    set(png ${BW_ICON_DIR}/hicolor/${size}x${size}/brennwerk.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${BW_ICON_DIR}/hicolor/${size}x${size}
      COMMAND ${BW_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${BW_ICON_SVG}
      DEPENDS ${BW_ICON_SVG}
      COMMENT "Rendering the ${size}-pixel theme icon")
    list(APPEND theme_pngs ${png})
    install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT program)
  endforeach()
  add_custom_target(bw_theme_icons ALL DEPENDS ${theme_pngs})
  install(FILES ${BW_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps COMPONENT program)
endif()
