# cmake --install into a scratch prefix: the layout, the manual pages, and the installed
# readers reading the installed sample issue.
include(GNUInstallDirs)
# The pages that cmake/install.cmake installs, as one ':'-separated text.
list(JOIN QV_MAN_PAGES ":" QV_MAN_PAGE_LIST)
qv_test(install_test SERIAL SOURCES ${CMAKE_CURRENT_LIST_DIR}/install_test.cpp LIBS qv_testsupport)
target_compile_definitions(install_test PRIVATE
  QV_CMAKE_COMMAND="${CMAKE_COMMAND}" QV_BUILD_DIR="${CMAKE_BINARY_DIR}"
  QV_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}" QV_INSTALL_MANDIR="${CMAKE_INSTALL_MANDIR}"
  QV_INSTALL_DATADIR="${CMAKE_INSTALL_DATADIR}" QV_HAVE_QVTOOL=$<BOOL:$<TARGET_EXISTS:qvtool>>
  QV_VERSION_EXPECTED="${PROJECT_VERSION}" QV_MAN_PAGES="${QV_MAN_PAGE_LIST}")
add_dependencies(install_test gfxread txtread issue10)
if(TARGET qvtool)
  add_dependencies(install_test qvtool)
endif()
