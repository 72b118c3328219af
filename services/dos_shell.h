// The DOS shell: the command interpreter started from inside the reader.
#pragma once

void StartDosShell();
