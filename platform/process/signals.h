// The signals that end the process: the open host is restored first, then the signal
// takes its course (the shell sees 128 + n, a sanitizer gives its report).
#pragma once

namespace plat {

class Host;

// Installs the handlers of the stop signals (INT, TERM, HUP, QUIT) and of the crashes
// (SEGV, BUS, FPE, ILL, ABRT); a signal that was ignored when the process started stays
// ignored.
void InstallSignalHandlers();

// The host that a handler restores: set once it is open, cleared once it is closed.
void SetSignalHost(Host* host);

}  // namespace plat
