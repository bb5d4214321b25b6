# The Debian package, made by CPack's DEB generator (scripts/package): the program, its icon
# in the hicolor theme, its desktop entry, the file type of firmware files, a udev rule that
# lets the user at the seat open the converter, and the README. Only the install rules of the
# component "program" go into it (not the simulator).

set(BW_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(BW_DOC_DIR share/doc/brennwerk)

pkg_get_variable(BW_UDEV_DIR udev udevdir)
if(NOT BW_UDEV_DIR)
  set(BW_UDEV_DIR /lib/udev)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/examples/brennwerk.desktop
        DESTINATION share/applications COMPONENT program)
# The icons are installed by cmake/icon.cmake, which makes them.
install(FILES ${BW_PACKAGING_DIR}/brennwerk-mime.xml DESTINATION share/mime/packages
        RENAME brennwerk.xml COMPONENT program)
install(FILES ${BW_PACKAGING_DIR}/60-brennwerk-ftdi.rules DESTINATION ${BW_UDEV_DIR}/rules.d
        COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${BW_PACKAGING_DIR}/copyright
        DESTINATION ${BW_DOC_DIR} COMPONENT program)

# Debian wants the changelog and the manual page compressed, reproducibly (no name, no time
# stamp in the gzip header).
set(BW_GZ_DIR ${PROJECT_BINARY_DIR}/packaging)
set(BW_CHANGELOG_GZ ${BW_GZ_DIR}/changelog.gz)
set(BW_MANPAGE_GZ ${BW_GZ_DIR}/brennwerk.1.gz)
add_custom_command(
  OUTPUT ${BW_CHANGELOG_GZ} ${BW_MANPAGE_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BW_GZ_DIR}
  COMMAND gzip -9nc ${BW_PACKAGING_DIR}/changelog > ${BW_CHANGELOG_GZ}
  COMMAND gzip -9nc ${BW_PACKAGING_DIR}/brennwerk.1 > ${BW_MANPAGE_GZ}
  DEPENDS ${BW_PACKAGING_DIR}/changelog ${BW_PACKAGING_DIR}/brennwerk.1)
add_custom_target(bw_package_files ALL DEPENDS ${BW_CHANGELOG_GZ} ${BW_MANPAGE_GZ})
install(FILES ${BW_CHANGELOG_GZ} DESTINATION ${BW_DOC_DIR} COMPONENT program)
install(FILES ${BW_MANPAGE_GZ} DESTINATION share/man/man1 COMPONENT program)

# cpack installs without building everything first (the tests are not part of the package);
# scripts/package builds what the package holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brennwerk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Brennwerk maintainers <brennwerk@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programs the firmware of an LCD board over a USB-serial converter")
set(CPACK_PACKAGE_DESCRIPTION
    "Brennwerk writes new firmware (Firmware.mot, Motorola S-records) into the\n\
microcontroller of an LCD board through an FTDI USB-serial converter: it finds\n\
the converter by itself, restarts the microcontroller in its boot mode and\n\
programs code and data flash. Its window and messages are German.\n\
.\n\
The package's udev rule lets the user at the seat open the converter.")
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Brennwerk;program;/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from dpkg-shlibdeps
# ALSA is opened at run time for the alert tone; without it the tool runs silent.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libasound2)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${BW_PACKAGING_DIR}/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
