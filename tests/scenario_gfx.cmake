# Scenario tests: the real gfxread on the headless host over the built sample issue, every shot
# compared pixel by pixel with the screen that the issue's data calls for.
find_package(PNG REQUIRED)

qv_test(scenario_gfx_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/scenario_gfx_test.cpp
        LIBS qv_testsupport qv_chunkdir qv_unpack qv_picdir qv_font qv_codepage PNG::PNG)
add_dependencies(scenario_gfx_test gfxread issue10)
