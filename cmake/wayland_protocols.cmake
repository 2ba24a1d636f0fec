# The Wayland protocols the Linux edition speaks, compiled with
# wayland-scanner into the build tree: Debian's installed descriptions where
# it ships them, the program's own (src/playback/protocols/) where it does not.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
if(NOT WAYLAND_PROTOCOLS_DIR)
  set(WAYLAND_PROTOCOLS_DIR /usr/share/wayland-protocols)
endif()
set(PLASMA_WAYLAND_PROTOCOLS_DIR /usr/share/plasma-wayland-protocols)

set(TARVELIN_PROTOCOL_XMLS
    ${PROJECT_SOURCE_DIR}/src/playback/protocols/wlr-virtual-pointer-unstable-v1.xml
    ${PROJECT_SOURCE_DIR}/src/playback/protocols/wlr-layer-shell-unstable-v1.xml
    ${WAYLAND_PROTOCOLS_DIR}/unstable/xdg-output/xdg-output-unstable-v1.xml
    ${WAYLAND_PROTOCOLS_DIR}/stable/viewporter/viewporter.xml
    ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml
    ${PLASMA_WAYLAND_PROTOCOLS_DIR}/fake-input.xml)
set(TARVELIN_PROTOCOL_DIR ${CMAKE_BINARY_DIR}/wayland-protocols)
file(MAKE_DIRECTORY ${TARVELIN_PROTOCOL_DIR})
set(TARVELIN_PROTOCOL_SOURCES)
foreach(xml ${TARVELIN_PROTOCOL_XMLS})
  get_filename_component(name ${xml} NAME_WE)
  set(header ${TARVELIN_PROTOCOL_DIR}/${name}-client-protocol.h)
  set(code ${TARVELIN_PROTOCOL_DIR}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header} DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${code} COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code} DEPENDS ${xml} VERBATIM)
  list(APPEND TARVELIN_PROTOCOL_SOURCES ${header} ${code})
endforeach()
enable_language(C)
add_library(tarvelin_wayland_protocols STATIC ${TARVELIN_PROTOCOL_SOURCES})
target_include_directories(tarvelin_wayland_protocols PUBLIC ${TARVELIN_PROTOCOL_DIR})
target_link_libraries(tarvelin_wayland_protocols PUBLIC PkgConfig::WAYLAND_CLIENT)
set_target_properties(tarvelin_wayland_protocols PROPERTIES POSITION_INDEPENDENT_CODE ON)
