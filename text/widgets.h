// The text-mode reader's widgets: buttons, the big-digit clock, the star screensaver,
// the start screens and the waits. The buttons and the screensaver are those of
// presentation/presentation.h.
#pragma once

#include <cstdint>
#include <string>

#include "presentation/presentation.h"

void DrawBigNumber(uint8_t column, uint8_t row, const std::string& text);
void ClockTick();
void BlinkSeparator();
// Makes the next ClockTick draw the digits (after a full redraw or the screensaver).
void RequestClockRedraw();

void ShowStartScreens();
void CopyScreenImage();
void WaitAnyInput();
