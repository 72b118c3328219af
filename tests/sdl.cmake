# The SDL2 host: its tables and compositions, and a probe program in a real X server
# (Xvfb, driven by xdotool; the window tests skip themselves where those are missing).
if(NOT QV_WITH_SDL)
  return()
endif()

# A small program on the SDL2 host that the window tests drive.
add_executable(sdl_probe sdl_probe.cpp)
qv_warnings(sdl_probe)
target_link_libraries(sdl_probe PRIVATE qv_host_sdl qv_sdl2 qv_codepage)

qv_test(sdl_test SERIAL SOURCES sdl_test.cpp LIBS qv_host_sdl qv_sdl2 qv_font qv_codepage)
target_compile_definitions(sdl_test PRIVATE QV_SDL_PROBE="$<TARGET_FILE:sdl_probe>")
add_dependencies(sdl_test sdl_probe)
