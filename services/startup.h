// The text-mode reader's start-up checks: memory, buffers, initial state, display.
#pragma once

void TextStartupChecks();
