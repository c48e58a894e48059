// The parts the two format dialogs share: a panel over the whole client area
// and, at its foot, "OK" and "Cancel" with a line under the last field.
#pragma once

class wxDialog;
class wxPanel;
class wxWindow;

wxPanel* MakeFormatPanel(wxDialog* dialog);
void AddOkCancelAndLine(wxPanel* panel, wxWindow* lineBelow);
