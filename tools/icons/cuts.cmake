# The squares of the issue's pictures that stand for the programs, NAME:PICTURE:X:Y:SIDE, for
# qvicons: the desktop's icons (desktop/CMakeLists.txt) and gfxread's window icon
# (gfxread/CMakeLists.txt) are cut from the same squares.
#  - gfxread: the full moon with its bats over the hills, from the title screen (19);
#  - txtread: the home computer's monitor with its READY prompt (17).
set(QV_ICON_CUT_GFXREAD zorbikan10-gfxread:19:466:172:140)
set(QV_ICON_CUT_TXTREAD zorbikan10-txtread:17:88:8:144)
