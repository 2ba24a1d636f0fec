# The Linux edition installed: what goes where, and the .deb and .rpm CPack
# makes of it. Both packages hold the same files.
set(TARVELIN_LICENSE MIT)
set(TARVELIN_MAINTAINER "Tarvelin support <support@tarvelin.app>")
set(TARVELIN_APP_ID app.tarvelin.tarvelin)
set(TARVELIN_LINUX_PACKAGING ${PROJECT_SOURCE_DIR}/packaging/linux)
set(TARVELIN_GENERATED ${CMAKE_BINARY_DIR}/packaging)
set(TARVELIN_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tarvelin)

# The release's date is the last commit's (or SOURCE_DATE_EPOCH's), so the
# changelogs, the metainfo and the manual page agree and a rebuild of the
# same tree gives the same files.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(tarvelin_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct OUTPUT_VARIABLE tarvelin_epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT tarvelin_epoch MATCHES "^[0-9]+$")
    string(TIMESTAMP tarvelin_epoch "%s" UTC)
  endif()
endif()
set(tarvelin_saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${tarvelin_epoch})
string(TIMESTAMP TARVELIN_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP TARVELIN_DEBIAN_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP TARVELIN_RPM_DATE "%a %b %d %Y" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${tarvelin_saved_epoch}")

# Generated once at configure time (editing a source re-runs it), so making
# a package needs no build target beyond the program.
configure_file(${TARVELIN_LINUX_PACKAGING}/tarvelin.1.in ${TARVELIN_GENERATED}/tarvelin.1 @ONLY)
configure_file(${TARVELIN_LINUX_PACKAGING}/changelog.in ${TARVELIN_GENERATED}/changelog @ONLY)
configure_file(${TARVELIN_LINUX_PACKAGING}/changelog.rpm.in ${TARVELIN_GENERATED}/changelog.rpm @ONLY)
configure_file(${TARVELIN_LINUX_PACKAGING}/${TARVELIN_APP_ID}.metainfo.xml.in
               ${TARVELIN_GENERATED}/${TARVELIN_APP_ID}.metainfo.xml @ONLY)
# gzip -n keeps the name and time out, so the bytes depend on the text alone.
foreach(name tarvelin.1 changelog)
  execute_process(COMMAND gzip -9 -n -c ${TARVELIN_GENERATED}/${name} OUTPUT_FILE ${TARVELIN_GENERATED}/${name}.gz
                  RESULT_VARIABLE tarvelin_gzip)
  if(NOT tarvelin_gzip EQUAL 0)
    message(FATAL_ERROR "gzip ${name} failed")
  endif()
endforeach()

install(TARGETS tarvelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/Splash DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvelin)
# The desktop entry names the program by the path it is installed at, known
# only at install time (CPack installs into /usr).
install(CODE "
  set(TARVELIN_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tarvelin\")
  configure_file(\"${TARVELIN_LINUX_PACKAGING}/${TARVELIN_APP_ID}.desktop\"
                 \"${TARVELIN_GENERATED}/install/${TARVELIN_APP_ID}.desktop\" @ONLY)
")
install(FILES ${TARVELIN_GENERATED}/install/${TARVELIN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TARVELIN_GENERATED}/${TARVELIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TARVELIN_GENERATED}/tarvelin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TARVELIN_LINUX_PACKAGING}/copyright ${TARVELIN_GENERATED}/changelog.gz DESTINATION ${TARVELIN_DOCDIR})
foreach(size ${TARVELIN_ICON_SIZES})
  install(FILES ${PROJECT_SOURCE_DIR}/src/linux/icons/tarvelin-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tarvelin.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Brennick)
set(CPACK_PACKAGE_CONTACT ${TARVELIN_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL https://tarvelin.app/)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Clicks at chosen places on the screen, over and over, until stopped")
# Debian and rpmlint want the lines of the long description within 80
# columns.
set(CPACK_PACKAGE_DESCRIPTION "Tarvelin moves the mouse pointer and clicks on your behalf, over and over,
until you stop it with Ctrl+Alt+S or tarvelin --stop. Build an ordered list
of actions (a place on the screen picked by pointing and pressing F6, no
click or a single or double left click, and a wait in seconds), then press
Start: the window hides in the notification area while the list plays in a
loop. Lists are saved to and loaded from plain text files.

Clicks go through XTest on X11, and natively on Wayland under sway and other
wlroots compositors and under KDE Plasma.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
# The libraries the program links come from dpkg-shlibdeps; what Qt loads at
# run time it cannot see: the X11 platform plugin, and on Wayland sessions
# Qt's Wayland platform plugin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The home page opens through xdg-open when it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-liberation, xdg-utils")

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE ${TARVELIN_LICENSE})
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_ARCHITECTURE x86_64)
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_RELOCATABLE OFF)
# rpmbuild finds the libraries; Qt's platform plugins come with the
# distributions' Qt GUI packages, which those libraries pull in.
set(CPACK_RPM_PACKAGE_AUTOREQPROV ON)
# No /usr/lib/.build-id links: the .rpm holds what the .deb holds.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${TARVELIN_MAINTAINER}\n%define _build_id_links none")
set(CPACK_RPM_CHANGELOG_FILE ${TARVELIN_GENERATED}/changelog.rpm)
set(CPACK_RPM_USER_FILELIST "%license /usr/${TARVELIN_DOCDIR}/copyright" "%doc /usr/${TARVELIN_DOCDIR}/changelog.gz")
# Folders that the system's own packages own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/applications /usr/share/metainfo /usr/share/man /usr/share/man/man1 /usr/share/icons
    /usr/share/icons/hicolor)
foreach(size ${TARVELIN_ICON_SIZES})
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/icons/hicolor/${size}x${size}
       /usr/share/icons/hicolor/${size}x${size}/apps)
endforeach()
include(CPack)
