# The reader benchmarks: drawing pages, building the catalogues and the picture paths, once per program's logic.
foreach(program txtread gfxread)
  add_executable(bench_${program} ${CMAKE_CURRENT_LIST_DIR}/bench_reader.cpp)
  qv_warnings(bench_${program})
  target_compile_definitions(bench_${program} PRIVATE QV_ISSUE_DIR_DEFAULT="${CMAKE_BINARY_DIR}/issue10")
  target_link_libraries(bench_${program} PRIVATE qv_reader_${program} benchmark::benchmark)
endforeach()
target_compile_definitions(bench_gfxread PRIVATE QV_BENCH_GRAPHICAL=1)
target_link_libraries(bench_gfxread PRIVATE qv_picdir)
