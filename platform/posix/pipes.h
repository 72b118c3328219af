// Pipes that the process keeps to itself.
#pragma once

namespace plat {

// Makes a pipe whose two ends close on exec, and do not block when nonBlocking; answers 0
// or the error number. Where pipe2 is missing, pipe and then fcntl: no other thread of
// this process starts programs, so none can inherit the ends between the two steps.
int MakePrivatePipe(int fds[2], bool nonBlocking = false);

}  // namespace plat
