# Tests of the picture directory and of the picture file that the issue builder makes.
qv_test(pictures_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pictures_test.cpp LIBS qv_pictures qv_picdir qv_unpack qv_packer)
