# The real gfxread in an X server of its own (skipped without Xvfb, xdotool and import).
find_package(PNG REQUIRED)
qv_test(sdl_gfxread_test SERIAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_gfxread_test.cpp LIBS qv_testsupport PNG::PNG)
add_dependencies(sdl_gfxread_test gfxread issue10)
