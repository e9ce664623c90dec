// SPDX-License-Identifier: GPL-3.0-or-later
// The row every dialog of both programs ends with: OK and Cancel as the platform's standard buttons,
// so their icons come with both programs' dialogs or with neither, as the style has it.
#pragma once

#include <QString>

class QDialogButtonBox;
class QPushButton;

struct OkCancelButtons {
    QDialogButtonBox* row;
    QPushButton* ok;      // the default button, named "ok", template id 1
    QPushButton* cancel;  // named "cancel", template id 2
};

// `okText`, when given, is what OK says instead ("Add"); it keeps OK's place and icon.
OkCancelButtons okCancelButtons(const QString& okText = {});
