# The web edition (QV_WITH_WEB, configured with emcmake): both programs as .js and .wasm
# for a browser page, on the web host (platform/hosts/web/) with Asyncify, so that the
# programs' blocking loops run unchanged and sleep in the browser's event loop. The
# tools, the sample issue and the tests are the native build's; scripts/web.sh builds
# both and puts the page together.
if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "QV_WITH_WEB needs Emscripten: configure with emcmake cmake ... -DQV_WITH_WEB=ON")
endif()
set(QV_WITH_TERMINAL OFF)
set(QV_WITH_SDL OFF)
set(BUILD_TESTING OFF)
set(QV_BUILD_BENCH OFF)
set(QV_FUZZ OFF)

# The link of one program: Asyncify for the waits, the in-memory file system that the page
# fills with the issue's files, the exit handlers (the host's Close shows the screen that
# stays), and output named PROGRAM.js beside PROGRAM.wasm.
function(qv_web_program target)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_libraries(${target} PRIVATE qv_host_web)
  target_link_options(${target} PRIVATE
    -sASYNCIFY=1
    -sASYNCIFY_STACK_SIZE=65536
    -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1
    -sINVOKE_RUN=1
    "-sEXPORTED_RUNTIME_METHODS=['FS']")
endfunction()
