# qvtool, the companion tool for the issue's contents: its library (for the tests) and the command.
find_package(PNG REQUIRED)

add_library(qv_qvtool STATIC
  ${CMAKE_CURRENT_LIST_DIR}/qvtool_issue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qvtool_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qvtool_image.cpp)
qv_warnings(qv_qvtool)
# qv_texts brings the readers' main-menu item scan.
target_link_libraries(qv_qvtool PUBLIC qv_chunkdir qv_unpack qv_picdir qv_codepage qv_texts PNG::PNG)

add_executable(qvtool ${CMAKE_CURRENT_LIST_DIR}/qvtool.cpp)
qv_warnings(qvtool)
target_link_libraries(qvtool PRIVATE qv_qvtool)
target_compile_definitions(qvtool PRIVATE QVTOOL_VERSION="${PROJECT_VERSION}")
