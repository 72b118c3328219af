# The real programs over damaged data files: cut archives and picture files, random bytes, and
# chunks changed on purpose at the ends of the readers' tables.

# qv_test_timeout(TARGET SECONDS): a CTest time limit for every test that GoogleTest finds in
# TARGET. The tests are only known once discovered, so the limit is set by a file that CTest
# reads after the discovered list (which sets <TARGET>_TESTS).
# The reliability tests' limit: well above their time, in either build.
if(QV_SANITIZE)
  set(QV_RELIABILITY_TIMEOUT 600)
else()
  set(QV_RELIABILITY_TIMEOUT 300)
endif()
function(qv_test_timeout target seconds)
  set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_timeout.cmake")
  file(WRITE "${file}" "if(DEFINED ${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES TIMEOUT ${seconds})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
endfunction()

qv_test(reliability_damaged_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/reliability_damaged_test.cpp
        LIBS qv_soaksupport qv_chunkdir qv_picdir)
add_dependencies(reliability_damaged_test gfxread txtread issue10)
# Under the sanitizers every run is several times slower: each cut test takes every other
# place there (the starts and the insides at alternate chunks and pictures), so that it ends
# within about three minutes.
if(QV_SANITIZE)
  target_compile_definitions(reliability_damaged_test PRIVATE QV_SANITIZED=1 QV_CUT_STRIDE=2)
endif()
qv_test_timeout(reliability_damaged_test ${QV_RELIABILITY_TIMEOUT})

find_package(PNG REQUIRED)
qv_test(reliability_crafted_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/reliability_crafted_test.cpp
        LIBS qv_testsupport qv_chunkdir qv_unpack qv_packer PNG::PNG)
add_dependencies(reliability_crafted_test gfxread txtread issue10)
qv_test_timeout(reliability_crafted_test ${QV_RELIABILITY_TIMEOUT})
