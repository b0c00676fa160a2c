# The Debian package: the files cmake --install puts under /usr, the version
# and everything else from this project, built by `cpack -G DEB` in a Release
# tree (scripts/package.sh). Included by the top CMakeLists.txt.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvedit)
# The file name Debian uses: kvedit_VERSION_ARCH.deb.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(KVEDIT_PACKAGE_MAINTAINER
  "kvedit maintainers <kvedit-maintainers@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${KVEDIT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "text-mode editor for KORVEL mailer configuration files")
# The extended description; cpack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "kvedit edits the configuration files of the KORVEL mailer on an 80-column
screen of 25, 43 or 50 rows in PC colours. It keeps documents in code page
866, UTF-8, KOI8-R or CP1251 with their own line ends, shows comments in a
second colour, lists the sections in a pick list and saves without putting
the file at risk.")
# A static binary needs no shared library; the terminal descriptions come
# from ncurses-base (essential), those of more terminals (PuTTY, konsole,
# ...) from ncurses-term.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ncurses-term)
if(NOT KVEDIT_LINKED_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# What Debian wants beside the files cmake --install gives (compressed man
# page, changelog, copyright, lintian overrides) is added in the staging tree.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_staging.cmake)
# CPack hands its scripts the CPACK_ variables only.
set(CPACK_KVEDIT_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_KVEDIT_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_KVEDIT_DOCDIR ${CMAKE_INSTALL_DOCDIR})
include(CPack)
