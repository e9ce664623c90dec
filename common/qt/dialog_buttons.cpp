// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/dialog_buttons.h"

#include "common/qt/control_name.h"

#include <QDialogButtonBox>
#include <QPushButton>

// Makes buttons already named through nameControl. The row owns OK and Cancel and has no parent
// yet, so the caller must place it in a layout or window.
OkCancelButtons okCancelButtons(const QString& okText)
{
    auto* row = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* ok = row->button(QDialogButtonBox::Ok);
    QPushButton* cancel = row->button(QDialogButtonBox::Cancel);
    nameControl(ok, "ok", 1);
    nameControl(cancel, "cancel", 2);
    if (!okText.isEmpty())
        ok->setText(okText);
    ok->setDefault(true);
    return {row, ok, cancel};
}

QPushButton* commandButton(const char* name, int controlId, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    nameControl(button, name, controlId);
    // Qt makes a push button inside a dialog auto-default, which would let it take Enter when
    // focused.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}
