// SPDX-License-Identifier: GPL-3.0-or-later
// One side of the gateway's window: a location list as the worker reads it, the box for a new
// entry, and its Add and Delete buttons. The view mirrors the list: both change together.
#pragma once

#include <QWidget>

class LocationList;
class QLineEdit;
class QListWidget;

class LocationListPanel final : public QWidget {
public:
    // Each control's object name and the dialog template's id for it.
    struct Control {
        const char* name;
        int controlId;
    };
    struct Controls {
        Control list;
        Control entry;
        Control add;
        Control remove;
    };

    // `title` labels the list ("Allowed Locations:"), `entryTitle` the new entry's box.
    LocationListPanel(LocationList& list, const QString& title, const QString& entryTitle, const Controls& controls,
                      QWidget* parent = nullptr);

private:
    void showList();
    void addTypedEntry();
    void removeAt(int position);

    LocationList& list_;
    QListWidget* view_;
    QLineEdit* entry_;
};
