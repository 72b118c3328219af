# The real gfxread in an X server of its own (skipped without Xvfb, xdotool and import).
if(NOT QV_WITH_SDL)
  return()
endif()
find_package(PNG REQUIRED)
find_package(X11 REQUIRED)
add_executable(x11_close_window ${CMAKE_CURRENT_LIST_DIR}/x11_close_window.cpp)
qv_warnings(x11_close_window)
target_link_libraries(x11_close_window PRIVATE X11::X11)

qv_test(sdl_gfxread_test SERIAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_gfxread_test.cpp LIBS qv_testsupport qv_png_write PNG::PNG)
target_compile_definitions(sdl_gfxread_test PRIVATE QV_CLOSE_WINDOW="$<TARGET_FILE:x11_close_window>")
add_dependencies(sdl_gfxread_test gfxread issue10 x11_close_window)
