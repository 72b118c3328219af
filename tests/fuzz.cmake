# The libFuzzer targets (clang only): built when QV_FUZZ is on, run by scripts/fuzz.sh.
option(QV_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(QV_FUZZ)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/fuzz)
endif()
