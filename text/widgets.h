// The text-mode reader's widgets: buttons, the big-digit clock, the star screensaver,
// the start screens and the waits.
#pragma once

#include <cstdint>
#include <string>

void DrawPrevButton(bool enabled);
void DrawNextButton(bool enabled);
void DrawBackButton(bool enabled);
void DrawSaveButton();

void DrawBigNumber(uint8_t column, uint8_t row, const std::string& text);
void ClockTick();
void BlinkSeparator();
// Makes the next ClockTick draw the digits (after a full redraw or the screensaver).
void RequestClockRedraw();

void StarSaver();
void ShowStartScreens();
void CopyScreenImage();
void WaitAnyInput();
