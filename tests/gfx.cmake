# The graphical presentation (display, text, pointer, pictures, PCX export, buttons, intro and
# screensaver), tested in a machine booted as gfxread in the test process.
add_library(qv_gfx_support STATIC ${CMAKE_CURRENT_LIST_DIR}/gfx_support.cpp)
qv_warnings(qv_gfx_support)
target_link_libraries(qv_gfx_support PUBLIC qv_reader_gfxread qv_testsupport qv_packer qv_platform)

foreach(topic display pointer pictures pcx intro)
  qv_test(gfx_${topic}_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_${topic}_test.cpp
          LIBS qv_gfx_support qv_reader_gfxread qv_platform)
endforeach()
