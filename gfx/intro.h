// The intro pictures and the sparkle screensaver of the graphical reader.
#pragma once

#include "presentation/presentation.h"

void PlayIntro();
