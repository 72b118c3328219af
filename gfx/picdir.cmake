# The picture file's compiled-in directory, shared by gfxread and the issue builder.
include_guard(GLOBAL)
add_library(qv_picdir STATIC ${CMAKE_CURRENT_LIST_DIR}/picture_directory.cpp)
qv_logic(qv_picdir)
