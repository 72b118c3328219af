// The intro pictures and the sparkle screensaver of the graphical reader.
#pragma once

void PlayIntro();
void RunScreensaver();
