// Drawing while a tool runs: the GUI thread waits for the tool, so windows
// are drawn only when it lets them.
#pragma once

class wxWindow;

// Handles the window events that are waiting (paint, size, the toolkit's
// frames) and, with input, the user's input as well; any other event stays
// waiting.
void HandleWindowEvents(bool input);

// Handles them until window has been drawn; a window that is not on screen
// is not waited for, and no wait lasts more than a quarter of a second.
void HandleWindowEventsUntilDrawn(wxWindow* window, bool input);
