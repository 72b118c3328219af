# Each program's logic library: the reader core, the input layer and the services,
# compiled once per program against that program's reader_config.h, together with that
# program's presentation (gfx/ or text/; the graphical reader takes text/shared*.cpp).
file(GLOB QV_CORE_SOURCES ${CMAKE_SOURCE_DIR}/core/*.cpp ${CMAKE_SOURCE_DIR}/input/*.cpp
     ${CMAKE_SOURCE_DIR}/services/*.cpp)
file(GLOB QV_TEXT_SOURCES ${CMAKE_SOURCE_DIR}/text/*.cpp)
file(GLOB QV_TEXT_SHARED_SOURCES ${CMAKE_SOURCE_DIR}/text/shared*.cpp)
file(GLOB QV_GFX_SOURCES ${CMAKE_SOURCE_DIR}/gfx/*.cpp)
list(REMOVE_ITEM QV_GFX_SOURCES ${CMAKE_SOURCE_DIR}/gfx/picture_directory.cpp)

add_library(qv_reader_txtread STATIC ${QV_CORE_SOURCES} ${QV_TEXT_SOURCES})
target_include_directories(qv_reader_txtread PUBLIC ${CMAKE_SOURCE_DIR}/txtread)
target_link_libraries(qv_reader_txtread PUBLIC qv_archive)

add_library(qv_reader_gfxread STATIC ${QV_CORE_SOURCES} ${QV_TEXT_SHARED_SOURCES} ${QV_GFX_SOURCES})
target_include_directories(qv_reader_gfxread PUBLIC ${CMAKE_SOURCE_DIR}/gfxread)
target_link_libraries(qv_reader_gfxread PUBLIC qv_archive)
target_link_libraries(qv_reader_gfxread PUBLIC qv_font)
if(TARGET qv_picdir)
  target_link_libraries(qv_reader_gfxread PUBLIC qv_picdir)
endif()

foreach(t qv_reader_txtread qv_reader_gfxread)
  qv_logic(${t})
endforeach()
