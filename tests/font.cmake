# Tests of the compiled-in font.
qv_test(font_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_test.cpp LIBS qv_font qv_codepage)
