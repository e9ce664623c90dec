// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/close_dialogs.h"

#include <QApplication>
#include <QDialog>

// Closes modal windows from the top down, asking Qt for the active one again after each close,
// until `window` or none is active.
void closeDialogsOver(const QDialog* window)
{
    for (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window;) {
        modal->close();
        QWidget* next = QApplication::activeModalWidget();
        // The same modal still on top has refused to close; another pass would loop forever.
        if (next == modal)
            break;
        modal = next;
    }
}

void closeDialogsThenQuit(QDialog& window)
{
    closeDialogsOver(&window);
    window.reject();
}
