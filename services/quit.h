// Quitting: the farewell screen, the fade and the farewell text.
#pragma once

[[noreturn]] void QuitReader();
