#pragma once
// Where the keyboard focus goes when a panel over the movie area hides itself.

// Gives the focus to the first shown of the file browser panel, the play list panel and the movie frame,
// otherwise to the control bar.
void FocusAfterPanelClose();
