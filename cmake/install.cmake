# cmake --install: the two readers and the companion tool into bin/, their manual pages, and
# the sample issue under share/ for reading from a folder of one's own.
include(GNUInstallDirs)

install(TARGETS gfxread txtread qvtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Every page in docs/man (the readers' and the tool's); a page added later is picked up by
# the next build.
file(GLOB QV_MAN_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.1)
install(FILES ${QV_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The issue is built at build time; its "#" names cannot be outputs of a rule, so the two
# files are named here as plain paths in the build's issue10/ folder.
install(FILES "${CMAKE_BINARY_DIR}/issue10/qv#10.txt" "${CMAKE_BINARY_DIR}/issue10/qv#10.pic"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zorbikan10)
