# The Debian package: `cpack -G DEB` in a build configured with
# -DHEDIT_DEBIAN_PACKAGE=ON and -DCMAKE_INSTALL_PREFIX=/usr (scripts/package.sh
# does both) gives hedit_<version>_amd64.deb.

# Debian's documentation of the package, gzipped without a time stamp.
set(_doc ${CMAKE_INSTALL_DATADIR}/doc/hedit)
set(_gz ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${_gz}/changelog.gz ${_gz}/hedit.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_gz}
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${_gz}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/resources/hedit.1 > ${_gz}/hedit.1.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_SOURCE_DIR}/resources/hedit.1
  VERBATIM)
add_custom_target(hedit_package_docs ALL DEPENDS ${_gz}/changelog.gz ${_gz}/hedit.1.gz)
install(FILES packaging/copyright ${_gz}/changelog.gz DESTINATION ${_doc})
install(FILES ${_gz}/hedit.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME hedit)

# The package's version is the changelog's; it must be the program's.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog _first LIMIT_COUNT 1)
if(NOT _first MATCHES "^hedit \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog starts with '${_first}', not version ${PROJECT_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hedit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ひそりエディタ developers")
set(CPACK_PACKAGE_CONTACT "ひそりエディタ developers <hedit@packages.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plain-text editor with a Japanese interface and a compact mode")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "ひそりエディタ is a fast, dependable plain-text editor with a Japanese user"
  "interface. It edits one document at a time, Shift-JIS (CP932) or UTF-8, and"
  "writes back exactly the bytes it read for everything the user did not change."
  ""
  "Its compact mode hides the main window and moves the document into a"
  "borderless strip, one line high, docked to an edge or corner of the screen,"
  "with a tray icon and menu.")
# Stripped as Debian strips: also without the compilers' comment section.
set(CPACK_STRIP_FILES TRUE)
add_custom_command(TARGET hedit POST_BUILD
  COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:hedit>
  VERBATIM)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The libraries the program links (Qt 6, whose GUI library carries the xcb
# platform plugin, libxcb, the C and C++ run-times) come from dpkg-shlibdeps;
# what it loads or shows by name is named here: the faces the Windows font
# names map to and the Japanese texts of Qt's own dialogs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fonts-ipafont-gothic, fonts-ipafont-mincho, fonts-noto-cjk, qt6-translations-l10n")
include(CPack)
