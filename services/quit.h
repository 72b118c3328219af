// Quitting: the farewell screen, the fade and the farewell text.
#pragma once

[[noreturn]] void QuitReader();

// The farewell's fade of light grey, after which the reader has read no key.
void FadeGrey();
