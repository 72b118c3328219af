# The picture builder: draws the sample issue's pictures and lays out qv#10.pic to the compiled-in
# directory; qvpictures writes the file and PNGs, reports the fit and tunes the detail knobs.
find_package(PNG REQUIRED)

add_library(qv_pictures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/build_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures_art.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures_catalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures_intro.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures_gallery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pictures_small.cpp)
qv_warnings(qv_pictures)
find_package(Threads REQUIRED)
target_link_libraries(qv_pictures PUBLIC qv_packer qv_unpack qv_picdir qv_font PNG::PNG Threads::Threads)

add_executable(qvpictures ${CMAKE_CURRENT_LIST_DIR}/pictures_main.cpp)
qv_warnings(qvpictures)
target_link_libraries(qvpictures PRIVATE qv_pictures)
target_compile_definitions(qvpictures PRIVATE QV_ISSUE_SOURCE_DIR="${CMAKE_SOURCE_DIR}/issue")
