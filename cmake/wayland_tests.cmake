# The Linux edition on Wayland driven from outside, on a private headless
# sway and a private headless KWin (tools/wayland-exec): a target window of
# our own, a user's input device of our own, the outside-in suite and the
# playback benchmark. Included from linux.cmake after the program's targets
# (it uses tarvelin, tarvelin_qt and the protocols of wayland_protocols.cmake).
if(NOT TARVELIN_TESTS AND NOT (TARVELIN_BENCH AND NOT TARVELIN_SANITIZE))
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Gui)

# What the test device speaks beyond the program's protocols: the wlroots
# virtual keyboard and toplevel list (the tests' own descriptions) and KWin's
# window list.
set(TARVELIN_TEST_PROTOCOL_DIR ${CMAKE_BINARY_DIR}/wayland-test-protocols)
file(MAKE_DIRECTORY ${TARVELIN_TEST_PROTOCOL_DIR})
set(TARVELIN_TEST_PROTOCOL_SOURCES)
foreach(xml ${PROJECT_SOURCE_DIR}/tests/wayland_virtual_keyboard.xml
        ${PROJECT_SOURCE_DIR}/tests/wlr_foreign_toplevel_management.xml
        ${PLASMA_WAYLAND_PROTOCOLS_DIR}/plasma-window-management.xml)
  get_filename_component(name ${xml} NAME_WE)
  set(header ${TARVELIN_TEST_PROTOCOL_DIR}/${name}-client-protocol.h)
  set(code ${TARVELIN_TEST_PROTOCOL_DIR}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header} DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${code} COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code} DEPENDS ${xml} VERBATIM)
  list(APPEND TARVELIN_TEST_PROTOCOL_SOURCES ${header} ${code})
endforeach()

# The user's devices: a library, so that the benchmark types Ctrl+S from a
# connection of its own as the device process does.
add_library(tarvelin_wayland_user_input STATIC ${PROJECT_SOURCE_DIR}/tests/wayland_user_input.cpp
                                               ${TARVELIN_TEST_PROTOCOL_SOURCES})
target_include_directories(tarvelin_wayland_user_input PUBLIC ${TARVELIN_TEST_PROTOCOL_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tarvelin_wayland_user_input PUBLIC tarvelin_wayland_protocols)

add_executable(wayland_input_device ${PROJECT_SOURCE_DIR}/tests/wayland_input_device.cpp)
target_link_libraries(wayland_input_device PRIVATE tarvelin_wayland_user_input)

add_executable(wayland_click_target ${PROJECT_SOURCE_DIR}/tests/wayland_click_target.cpp)
target_link_libraries(wayland_click_target PRIVATE Qt6::Gui)

if(TARVELIN_TESTS)
  add_executable(program_wayland_test ${PROJECT_SOURCE_DIR}/tests/program_wayland_test.cpp)
  target_include_directories(program_wayland_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(program_wayland_test PRIVATE tarvelin_core GTest::gtest GTest::gtest_main)
  add_dependencies(program_wayland_test tarvelin wayland_input_device wayland_click_target)
  target_compile_definitions(program_wayland_test PRIVATE
    TARVELIN_PROGRAM="$<TARGET_FILE:tarvelin>"
    TARVELIN_WAYLAND_TARGET="$<TARGET_FILE:wayland_click_target>"
    TARVELIN_WAYLAND_DEVICE="$<TARGET_FILE:wayland_input_device>")
  # KWin lends fake input only to the programs its desktop entries name: the
  # program's is the build tree's own entry, the device's one of the rig's,
  # which also lends it the window list.
  foreach(compositor sway kwin)
    add_test(NAME program_wayland_${compositor}_test
             COMMAND ${PROJECT_SOURCE_DIR}/tools/wayland-exec ${compositor} $<TARGET_FILE:program_wayland_test>)
    set_tests_properties(program_wayland_${compositor}_test PROPERTIES TIMEOUT 900 ENVIRONMENT
      "TARVELIN_WAYLAND_DATA_DIRS=${CMAKE_BINARY_DIR}/share;TARVELIN_WAYLAND_TRUSTED=$<TARGET_FILE:wayland_input_device>=org_kde_kwin_fake_input,org_kde_plasma_window_management")
  endforeach()
endif()

if(TARVELIN_BENCH AND NOT TARVELIN_SANITIZE)
  add_executable(playback_wayland_bench ${PROJECT_SOURCE_DIR}/bench/playback_wayland_bench.cpp)
  target_link_libraries(playback_wayland_bench PRIVATE tarvelin_qt tarvelin_wayland_user_input)
  # Without a Wayland session it runs itself under tools/wayland-exec.
  target_compile_definitions(playback_wayland_bench PRIVATE TARVELIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
