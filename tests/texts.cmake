# Tests of the issue builder's texts, and of the sample issue that the build makes.
qv_test(texts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/texts_test.cpp LIBS qv_texts qv_unpack qv_chunkdir)
# The archive test reads build/issue10/, so building the test builds the issue first.
add_dependencies(texts_test issue10 qvbuild)
