# The Linux edition on GNOME driven from outside, under a private headless
# GNOME Shell (tools/gnome-exec, which starts one for each test program): a
# target window of our own, the outside-in suite (with the native tests) and
# the playback benchmark (tools/test runs it once as a smoke). The suite's
# Shell runs with --unsafe-mode: the test finds windows through the Shell's
# own introspection. Included from linux.cmake after the program's targets.
if(TARVELIN_TESTS OR (TARVELIN_BENCH AND NOT TARVELIN_SANITIZE))
  add_executable(gnome_click_target ${PROJECT_SOURCE_DIR}/tests/gnome_click_target.cpp)
  target_link_libraries(gnome_click_target PRIVATE Qt6::Widgets)
endif()

if(TARVELIN_TESTS)
  add_executable(program_gnome_wayland_test ${PROJECT_SOURCE_DIR}/tests/program_gnome_wayland_test.cpp)
  target_include_directories(program_gnome_wayland_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(program_gnome_wayland_test PRIVATE tarvelin_core GTest::gtest GTest::gtest_main)
  add_dependencies(program_gnome_wayland_test tarvelin gnome_click_target)
  target_compile_definitions(program_gnome_wayland_test PRIVATE
    TARVELIN_PROGRAM="$<TARGET_FILE:tarvelin>"
    TARVELIN_GNOME_TARGET="$<TARGET_FILE:gnome_click_target>"
    TARVELIN_GNOME_HANDS="${PROJECT_SOURCE_DIR}/tests/gnome_hands.py")
  add_test(NAME program_gnome_wayland_test COMMAND ${PROJECT_SOURCE_DIR}/tools/gnome-exec $<TARGET_FILE:program_gnome_wayland_test>)
  set_tests_properties(program_gnome_wayland_test PROPERTIES TIMEOUT 600 ENVIRONMENT "TARVELIN_GNOME_UNSAFE=1")

  # The in-process tests: GNOME's settings on a memory backend of their own,
  # the portal a stand-in on a bus of their own.
  target_link_libraries(tarvelin_linux_tests PRIVATE PkgConfig::GIO)
  target_compile_definitions(tarvelin_linux_tests PRIVATE
    TARVELIN_FAKE_PORTAL="${PROJECT_SOURCE_DIR}/tests/fake_portal.py")
endif()

if(TARVELIN_BENCH AND NOT TARVELIN_SANITIZE)
  add_executable(playback_gnome_wayland_bench ${PROJECT_SOURCE_DIR}/bench/playback_gnome_wayland_bench.cpp)
  target_include_directories(playback_gnome_wayland_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/bench)
  target_link_libraries(playback_gnome_wayland_bench PRIVATE tarvelin_qt)
  add_dependencies(playback_gnome_wayland_bench tarvelin)
  target_compile_definitions(playback_gnome_wayland_bench PRIVATE TARVELIN_PROGRAM="$<TARGET_FILE:tarvelin>")
endif()
