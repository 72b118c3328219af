// The thin layer over the mouse driver: presence, visibility, buttons, position, wheel.
#pragma once

#include <cstdint>

extern uint8_t MousePresent;

uint8_t MouseReset();          // 1 when a driver answered
void MouseShow();              // the driver's text pointer (text mode)
void MouseHide();
uint8_t LeftButtonDown();
uint8_t RightButtonDown();

// Graphics mode, in pixels; read whether or not a mouse is present.
uint16_t PointerX();
uint16_t PointerY();
void SetPointer(uint16_t x, uint16_t y);
void SetPointerRange(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);

// Text mode, in cells from 1; column and row 1 when no mouse is present.
uint8_t PointerColumn();
uint8_t PointerRow();
void SetPointerCell(uint8_t column, uint8_t row);

// The wheel, one notch at a time: -1 for a notch away from the user, 1 for one toward the
// user, 0 when none is due (or no mouse is present). The notches that the driver reports
// together are handed out one a call, in the order they were turned; WheelNotchDue tells
// whether one of them is still to come, without asking the driver.
int8_t TakeWheelNotch();
bool WheelNotchDue();
// A screen that has no use for the wheel (a full-screen picture, a start screen, the
// screensaver) drops the notches turned while it was shown, so that they do not scroll the
// screen that follows it.
void DropWheelNotches();
