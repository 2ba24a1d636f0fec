# The Linux edition: `tarvelin` on Qt 6 Widgets and X11 (XTest, XInput 2),
# its in-process and outside-in tests, the playback benchmark and the .deb.
find_package(Qt6 REQUIRED COMPONENTS Widgets DBus)
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xtst OR NOT TARGET X11::Xi)
  message(FATAL_ERROR "The Linux edition needs libXtst and libXi (libxtst-dev, libxi-dev)")
endif()
include(GNUInstallDirs)

# Plain X11 adapters: no Qt in them.
file(GLOB TARVELIN_X11_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/*_x11.cpp
     ${PROJECT_SOURCE_DIR}/src/*/*_linux.cpp)
add_library(tarvelin_x11 STATIC ${TARVELIN_X11_SOURCES})
target_link_libraries(tarvelin_x11 PUBLIC tarvelin_core X11::X11 X11::Xtst X11::Xi X11::Xext)
# GNOME's settings (its custom shortcuts) through GIO.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(tarvelin_x11 PRIVATE PkgConfig::GIO)

# Wayland adapters: the compositor's protocols through libwayland-client.
include(${PROJECT_SOURCE_DIR}/cmake/wayland_protocols.cmake)
file(GLOB TARVELIN_WAYLAND_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/*_wayland.cpp)
add_library(tarvelin_wayland STATIC ${TARVELIN_WAYLAND_SOURCES})
target_link_libraries(tarvelin_wayland PUBLIC tarvelin_core tarvelin_wayland_protocols)

# Qt adapters and the front end in src/linux/, all but main().
file(GLOB TARVELIN_QT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/*_qt.cpp
     ${PROJECT_SOURCE_DIR}/src/linux/*.cpp)
list(FILTER TARVELIN_QT_SOURCES EXCLUDE REGEX "/src/linux/main\\.cpp$")
list(FILTER TARVELIN_QT_SOURCES EXCLUDE REGEX "_linux\\.cpp$")
add_library(tarvelin_qt STATIC ${TARVELIN_QT_SOURCES})
target_link_libraries(tarvelin_qt PUBLIC tarvelin_x11 tarvelin_wayland Qt6::Widgets Qt6::DBus)
# KGlobalAccel's signal reaches a slot.
set_target_properties(tarvelin_qt PROPERTIES AUTOMOC ON)
# `tarvelin --version` prints the one version, from project().
target_compile_definitions(tarvelin_qt PRIVATE TARVELIN_VERSION="${PROJECT_VERSION}")
set(TARVELIN_ICON_SIZES 16 32 48 64 128)
set(TARVELIN_ICON_FILES)
foreach(size ${TARVELIN_ICON_SIZES})
  list(APPEND TARVELIN_ICON_FILES ${PROJECT_SOURCE_DIR}/src/linux/icons/tarvelin-${size}.png)
endforeach()
qt_add_resources(tarvelin_qt tarvelin_icons PREFIX /tarvelin BASE ${PROJECT_SOURCE_DIR}/src/linux
                 FILES ${TARVELIN_ICON_FILES})

add_executable(tarvelin ${PROJECT_SOURCE_DIR}/src/linux/main.cpp)
target_link_libraries(tarvelin PRIVATE tarvelin_qt)
# The Splash folder beside the program, as on Windows.
add_custom_command(TARGET tarvelin POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/assets/Splash $<TARGET_FILE_DIR:tarvelin>/Splash
  VERBATIM)

# KWin gives its fake input only to a program whose desktop entry asks for it,
# matched by the entry's Exec: the build tree's own entry, for runs from the
# build (tools/run linux puts it where a Plasma session looks; the tests'
# KWin is given this folder on XDG_DATA_DIRS).
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/share/applications/tarvelin-build.desktop CONTENT
"[Desktop Entry]
Type=Application
Name=Tarvelin (build)
Exec=$<TARGET_FILE:tarvelin>
Icon=tarvelin
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
")

include(${PROJECT_SOURCE_DIR}/cmake/linux_package.cmake)

# ---- tests ----
if(TARVELIN_TESTS)
  # In-process: Form1 and the adapters under a QApplication.
  file(GLOB TARVELIN_LINUX_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*_qt_test.cpp
       ${PROJECT_SOURCE_DIR}/tests/*_x11_test.cpp ${PROJECT_SOURCE_DIR}/tests/*_linux_test.cpp
       ${PROJECT_SOURCE_DIR}/tests/*_wayland_test.cpp)
  list(FILTER TARVELIN_LINUX_TESTS EXCLUDE REGEX "/(program|package)_[a-z_]*_test\\.cpp$")
  add_executable(tarvelin_linux_tests ${TARVELIN_LINUX_TESTS})
  target_include_directories(tarvelin_linux_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(tarvelin_linux_tests PRIVATE tarvelin_qt GTest::gmock GTest::gmock_main)
  add_test(NAME tarvelin_linux_tests COMMAND ${PROJECT_SOURCE_DIR}/tools/x11-exec $<TARGET_FILE:tarvelin_linux_tests>)
  set_tests_properties(tarvelin_linux_tests PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=xcb")

  # Outside-in: the real program driven with xdotool, clicking a target of
  # our own.
  add_executable(x11_click_target ${PROJECT_SOURCE_DIR}/tests/x11_click_target.cpp)
  target_link_libraries(x11_click_target PRIVATE X11::X11)
  add_executable(program_linux_test ${PROJECT_SOURCE_DIR}/tests/program_linux_test.cpp)
  target_include_directories(program_linux_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # XFixes: the pointer image the server shows.
  target_link_libraries(program_linux_test PRIVATE tarvelin_core X11::X11 X11::Xfixes GTest::gtest GTest::gtest_main)
  add_dependencies(program_linux_test tarvelin x11_click_target)
  target_compile_definitions(program_linux_test PRIVATE TARVELIN_PROGRAM="$<TARGET_FILE:tarvelin>"
                             TARVELIN_CLICK_TARGET="$<TARGET_FILE:x11_click_target>")
  add_test(NAME program_linux_test COMMAND ${PROJECT_SOURCE_DIR}/tools/x11-exec $<TARGET_FILE:program_linux_test>)
  set_tests_properties(program_linux_test PROPERTIES TIMEOUT 900)

  # The package installed into this machine with dpkg, run, and removed:
  # only as root (CI is), skipped otherwise.
  add_test(NAME package_linux_test
           COMMAND ${PROJECT_SOURCE_DIR}/tools/x11-exec ${PROJECT_SOURCE_DIR}/tests/package_linux_test.sh
                   ${CMAKE_BINARY_DIR})
  set_tests_properties(package_linux_test PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77 RUN_SERIAL TRUE)
endif()

if(TARVELIN_BENCH AND NOT TARVELIN_SANITIZE)
  add_executable(playback_x11_bench ${PROJECT_SOURCE_DIR}/bench/playback_x11_bench.cpp)
  target_include_directories(playback_x11_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(playback_x11_bench PRIVATE tarvelin_qt)
  # The list kept stored at 1,000,000 rows: the store against the encode.
  add_executable(list_store_qt_bench ${PROJECT_SOURCE_DIR}/bench/list_store_qt_bench.cpp)
  target_include_directories(list_store_qt_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(list_store_qt_bench PRIVATE tarvelin_qt)
  if(TARVELIN_TESTS)
    # Its figures are not judged; a small run keeps it working.
    add_test(NAME list_store_qt_bench_smoke COMMAND list_store_qt_bench --smoke)
  endif()
endif()

# The Wayland suites and benchmark: the real program on private headless sway
# and KWin.
include(${PROJECT_SOURCE_DIR}/cmake/wayland_tests.cmake)
include(${PROJECT_SOURCE_DIR}/cmake/gnome_tests.cmake)

# The list outlives the program's end: killed, its X server ended (displays of
# its own), its Wayland compositor ended (under tools/wayland-exec).
if(TARVELIN_TESTS)
  add_executable(program_list_kept_linux_test ${PROJECT_SOURCE_DIR}/tests/program_list_kept_linux_test.cpp)
  target_include_directories(program_list_kept_linux_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(program_list_kept_linux_test PRIVATE tarvelin_core GTest::gtest GTest::gtest_main)
  add_dependencies(program_list_kept_linux_test tarvelin wayland_input_device)
  target_compile_definitions(program_list_kept_linux_test PRIVATE TARVELIN_PROGRAM="$<TARGET_FILE:tarvelin>"
                             TARVELIN_WAYLAND_DEVICE="$<TARGET_FILE:wayland_input_device>")
  # Each run ends its own compositor: never one a caller shares with it.
  add_test(NAME program_list_kept_x11_test COMMAND env -u TARVELIN_WAYLAND_COMPOSITOR
                                                   $<TARGET_FILE:program_list_kept_linux_test>)
  set_tests_properties(program_list_kept_x11_test PROPERTIES TIMEOUT 600)
  foreach(compositor sway kwin)
    add_test(NAME program_list_kept_wayland_${compositor}_test
             COMMAND env -u TARVELIN_WAYLAND_READY ${PROJECT_SOURCE_DIR}/tools/wayland-exec ${compositor}
                     $<TARGET_FILE:program_list_kept_linux_test>)
    set_tests_properties(program_list_kept_wayland_${compositor}_test PROPERTIES TIMEOUT 600 ENVIRONMENT
      "TARVELIN_WAYLAND_DATA_DIRS=${CMAKE_BINARY_DIR}/share;TARVELIN_WAYLAND_TRUSTED=$<TARGET_FILE:wayland_input_device>=org_kde_kwin_fake_input,org_kde_plasma_window_management")
  endforeach()
endif()
