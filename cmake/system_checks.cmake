# What the system offers beyond POSIX. Each call found here is a QV_HAVE_* definition for
# every target; the code falls back to the portable form without it. A result is cached:
# -DQV_HAVE_PIPE2=OFF tries the fallback on a system that has the call.
include(CheckCXXSymbolExists)

# pipe2 (Linux, the BSDs): a pipe made close-on-exec in one step; else pipe and fcntl.
check_cxx_symbol_exists(pipe2 "fcntl.h;unistd.h" QV_HAVE_PIPE2)
if(QV_HAVE_PIPE2)
  add_compile_definitions(QV_HAVE_PIPE2=1)
endif()

# renameat2 with RENAME_NOREPLACE (Linux): a file takes a name only if it is free, in one
# step; else a hard link and the removal of the old name.
check_cxx_symbol_exists(renameat2 "stdio.h;fcntl.h" QV_HAVE_RENAMEAT2)
if(QV_HAVE_RENAMEAT2)
  add_compile_definitions(QV_HAVE_RENAMEAT2=1)
endif()

# getrandom (Linux): the seed of the temporary names of saves; else the clock and the pid.
# Emscripten declares it without having it.
check_cxx_symbol_exists(getrandom "sys/random.h" QV_HAVE_GETRANDOM)
if(QV_HAVE_GETRANDOM)
  add_compile_definitions(QV_HAVE_GETRANDOM=1)
endif()
