# The Linux edition installed: what goes where, and the .deb CPack makes of it.
install(TARGETS tarvelin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/Splash DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvelin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/tarvelin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${TARVELIN_ICON_SIZES})
  install(FILES ${PROJECT_SOURCE_DIR}/src/linux/icons/tarvelin-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tarvelin.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR Brennick)
set(CPACK_PACKAGE_CONTACT "Tarvelin support <support@tarvelin.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Plays an ordered list of positioned clicks with waits until stopped")
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvelin moves the mouse pointer and clicks on your behalf, over and over, until you stop it with Ctrl+Alt+S. Build an ordered list of actions by pointing and pressing F6, then press Start.")
set(CPACK_PACKAGE_FILE_NAME tarvelin_${CPACK_PACKAGE_VERSION}_amd64)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6 (>= 6.2), libqt6gui6 (>= 6.2), libqt6core6 (>= 6.2), qt6-qpa-plugins, libx11-6, libxtst6, libxi6, libstdc++6 (>= 12), libc6 (>= 2.34)")
# The home page opens through xdg-open when it is there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)

