# qvfontsheet: renders the compiled-in font to PNG for looking at it.
find_package(PNG REQUIRED)
add_executable(qvfontsheet ${CMAKE_CURRENT_LIST_DIR}/fontsheet.cpp)
qv_warnings(qvfontsheet)
target_link_libraries(qvfontsheet PRIVATE qv_font qv_codepage PNG::PNG)
