// SPDX-License-Identifier: GPL-3.0-or-later
// The buttons of both programs' windows and dialogs: the row every dialog ends with, OK and Cancel
// as the platform's standard buttons (so their icons come with both programs' dialogs or with
// neither, as the style has it), and the main windows' command buttons.
#pragma once

#include <QString>

class QDialogButtonBox;
class QPushButton;
class QWidget;

struct OkCancelButtons {
    QDialogButtonBox* row;
    QPushButton* ok;      // the default button, named "ok", template id 1
    QPushButton* cancel;  // named "cancel", template id 2
};

// `okText`, when given, is what OK says instead ("Add"); it keeps OK's place and icon.
OkCancelButtons okCancelButtons(const QString& okText = {});

// A main window's command button, named with its template id, that never takes Enter for itself
// (neither default nor auto-default): each window routes Enter as it must (Send, or nothing).
QPushButton* commandButton(const char* name, int controlId, const QString& text, QWidget* parent = nullptr);
