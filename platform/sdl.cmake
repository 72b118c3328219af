# The SDL2 host of gfxread: the window, its keys and mouse, over SDL2 and the reader's font.
include_guard(GLOBAL)

# SDL2 as Debian's package describes it (its CMake config), else through pkg-config;
# qv_sdl2 names it for every directory (the host and its tests).
find_package(SDL2 CONFIG QUIET)
add_library(qv_sdl2 INTERFACE)
if(TARGET SDL2::SDL2)
  set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_GLOBAL TRUE)
  target_link_libraries(qv_sdl2 INTERFACE SDL2::SDL2)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QV_SDL2 REQUIRED IMPORTED_TARGET GLOBAL sdl2)
  target_link_libraries(qv_sdl2 INTERFACE PkgConfig::QV_SDL2)
endif()
find_package(Threads REQUIRED)

add_library(qv_host_sdl STATIC ${CMAKE_CURRENT_LIST_DIR}/host_sdl.cpp)
qv_warnings(qv_host_sdl)
target_link_libraries(qv_host_sdl PUBLIC qv_platform PRIVATE qv_sdl2 qv_font qv_codepage qv_png_write Threads::Threads)
