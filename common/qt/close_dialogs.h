// Ending a window from outside (a stop signal) the way its user would.
#pragma once

class QDialog;

// Closes every dialog or message box open over `window`, newest first, as Cancel would, then
// rejects `window`: its run cannot end while a dialog's loop runs above it. A dialog that will not
// close is left; the window's end then follows it.
void closeDialogsThenQuit(QDialog& window);
