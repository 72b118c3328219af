# The compiled-in font: FontTable from the glyph source gfx/font_glyphs.inc.
include_guard(GLOBAL)
add_library(qv_font STATIC ${CMAKE_CURRENT_LIST_DIR}/font.cpp)
qv_logic(qv_font)
