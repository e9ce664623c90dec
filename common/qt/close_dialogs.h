// SPDX-License-Identifier: GPL-3.0-or-later
// Ending a window from outside (a stop signal) the way its user would.
#pragma once

class QDialog;

// Closes every dialog or message box open over `window` (null: over any window), newest first, as
// Cancel would: a window's run cannot end while a dialog's loop runs above it. A dialog that will
// not close is left; the window's end then follows it.
void closeDialogsOver(const QDialog* window);

// closeDialogsOver, then rejects `window`.
void closeDialogsThenQuit(QDialog& window);
