// The DOS shell: the command interpreter started from inside the reader.
#include "services/dos_shell.h"

// The shell is not built yet: F10 leaves the reader where it is.
void StartDosShell() {}
