# Windows build: tarvelin.exe and the Windows-side tests (run under Wine when
# cross-compiling, through CMAKE_CROSSCOMPILING_EMULATOR).
enable_language(RC)
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00 WINVER=0x0A00)

if(MINGW)
  # One self-contained .exe: no libstdc++, libgcc or winpthread DLLs.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # The shipped build (windows-release) is a small download: unused functions
  # and data are dropped at link time and the symbols stripped, which with -Os
  # leaves under a third of a plain Release build's size.
  add_compile_options("$<$<CONFIG:MinSizeRel>:-ffunction-sections;-fdata-sections>")
  add_link_options("$<$<CONFIG:MinSizeRel>:-Wl,--gc-sections;-s>")
endif()

set(TARVELIN_WIN32_LIBS user32 gdi32 comctl32 comdlg32 shell32 ole32 oleaut32 uuid advapi32 shlwapi windowscodecs)

file(GLOB TARVELIN_WIN32_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*/*_win32.cpp)
list(FILTER TARVELIN_WIN32_SOURCES EXCLUDE REGEX "winmain_win32\\.cpp$")
add_library(tarvelin_win32 STATIC ${TARVELIN_WIN32_SOURCES})
target_link_libraries(tarvelin_win32 PUBLIC tarvelin_core ${TARVELIN_WIN32_LIBS})

# Resources (icon, manifest, version) go into the program and into every test
# executable, so tests see the same icons and common controls as the program.
add_library(tarvelin_resources OBJECT ${PROJECT_SOURCE_DIR}/src/shell/tarvelin.rc)
# The version resource reads the project's version from a generated header.
configure_file(${PROJECT_SOURCE_DIR}/src/shell/version.h.in ${PROJECT_BINARY_DIR}/generated/version.h @ONLY)
target_include_directories(tarvelin_resources PRIVATE ${PROJECT_BINARY_DIR}/generated ${PROJECT_SOURCE_DIR}/src)

add_executable(tarvelin WIN32 ${PROJECT_SOURCE_DIR}/src/shell/winmain_win32.cpp $<TARGET_OBJECTS:tarvelin_resources>)
target_link_libraries(tarvelin PRIVATE tarvelin_win32)
if(MINGW)
  target_link_options(tarvelin PRIVATE -municode)
endif()

# Files that ship beside the program.
if(EXISTS ${PROJECT_SOURCE_DIR}/assets)
  add_custom_command(TARGET tarvelin POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/assets $<TARGET_FILE_DIR:tarvelin>
    VERBATIM)
endif()

if(TARVELIN_TESTS)
  enable_testing()
  set(TARVELIN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
  if(EXISTS ${TARVELIN_GTEST_SOURCE}/CMakeLists.txt)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(${TARVELIN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(TARVELIN_GTEST_LIBS gmock gtest_main)
  else()
    find_package(GTest REQUIRED)
    set(TARVELIN_GTEST_LIBS GTest::gmock GTest::gtest_main)
  endif()

  file(GLOB TARVELIN_WIN32_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/*_win32_test.cpp)
  foreach(src ${TARVELIN_WIN32_TESTS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} $<TARGET_OBJECTS:tarvelin_resources>)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE tarvelin_win32 ${TARVELIN_GTEST_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endforeach()
  # Installs and starts the shipped packages; tests/package/run makes them
  # first, so ctest leaves this one out.
  add_executable(package_win32_test ${PROJECT_SOURCE_DIR}/tests/package/package_win32_test.cpp
                                    $<TARGET_OBJECTS:tarvelin_resources>)
  target_link_libraries(package_win32_test PRIVATE tarvelin_win32 msi version ${TARVELIN_GTEST_LIBS})
  # Tests that drive the real program need the .exe built first.
  file(GLOB TARVELIN_WIN32_BENCHES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*_win32_bench.cpp)
  foreach(src ${TARVELIN_WIN32_BENCHES})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src} $<TARGET_OBJECTS:tarvelin_resources>)
    # The benches share the tests' fakes and Windows helpers.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE tarvelin_win32)
    if(MINGW)
      target_link_options(${name} PRIVATE -municode)
    endif()
  endforeach()
  # Its figures are not judged; a small run keeps it working.
  add_test(NAME list_store_win32_bench_smoke COMMAND list_store_win32_bench --smoke)
  set_tests_properties(list_store_win32_bench_smoke PROPERTIES TIMEOUT 120)
endif()

# The outside-in suite: the built tarvelin.exe driven from another process,
# as a user or another program could, with a driver and a click target of its
# own. It shares no code with the program.
if(TARVELIN_TESTS)
  set(outside ${PROJECT_SOURCE_DIR}/tests/outside)
  add_library(tarvelin_outside_driver STATIC ${outside}/driver_win32.cpp)
  target_include_directories(tarvelin_outside_driver PUBLIC ${outside})
  target_link_libraries(tarvelin_outside_driver PUBLIC user32 advapi32 comctl32)

  add_executable(tarvelin_driver ${outside}/driver_main_win32.cpp)
  target_link_libraries(tarvelin_driver PRIVATE tarvelin_outside_driver)
  add_executable(tarvelin_click_target WIN32 ${outside}/click_target_win32.cpp)
  target_link_libraries(tarvelin_click_target PRIVATE user32 gdi32 shell32)
  if(MINGW)
    target_link_options(tarvelin_driver PRIVATE -municode)
    target_link_options(tarvelin_click_target PRIVATE -municode)
  endif()

  add_executable(outside_win32_test ${outside}/outside_win32_test.cpp)
  target_link_libraries(outside_win32_test PRIVATE tarvelin_outside_driver ${TARVELIN_GTEST_LIBS})
  target_compile_definitions(outside_win32_test PRIVATE
    TARVELIN_EXE="$<TARGET_FILE:tarvelin>"
    TARVELIN_CLICK_TARGET_EXE="$<TARGET_FILE:tarvelin_click_target>"
    TARVELIN_DRIVER_EXE="$<TARGET_FILE:tarvelin_driver>")
  add_dependencies(outside_win32_test tarvelin tarvelin_driver tarvelin_click_target)
  add_test(NAME outside_win32_test COMMAND outside_win32_test)
  # It uses the pointer, the keyboard and the settings of the whole session.
  set_tests_properties(outside_win32_test PROPERTIES TIMEOUT 900 RUN_SERIAL TRUE)

  # The list outlives a program terminated from outside.
  add_executable(list_kept_outside_win32_test ${outside}/list_kept_outside_win32_test.cpp)
  target_link_libraries(list_kept_outside_win32_test PRIVATE tarvelin_outside_driver ${TARVELIN_GTEST_LIBS})
  target_compile_definitions(list_kept_outside_win32_test PRIVATE TARVELIN_EXE="$<TARGET_FILE:tarvelin>")
  add_dependencies(list_kept_outside_win32_test tarvelin)
  add_test(NAME list_kept_outside_win32_test COMMAND list_kept_outside_win32_test)
  set_tests_properties(list_kept_outside_win32_test PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
