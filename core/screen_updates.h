// The reader's state shown through the presentation (presentation/presentation.h), and the
// state that showing it sets: the save button, the list's highlight and title, the
// screensaver.
#pragma once

// The save button as saveMode stands.
void DrawSaveButton();
// The highlight of the section list moved to cursor (the entry at previousCursor drawn
// plain again when only the highlight moved) and the cursor's title in the title line;
// previousCursor follows the cursor.
void ShowSelection();
// The screensaver; a whole redraw is asked for afterwards.
void RunScreensaver();
