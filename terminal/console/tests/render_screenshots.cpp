// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window (with sample lines) and the port dialog offscreen into PNG files, for the
// documentation. Usage: terminal_screenshots OUTPUT_DIR
#include "common/qt/notifier.h"
#include "terminal/app/terminal_settings.h"
#include "terminal/console/terminal_port_dialog.h"
#include "terminal/console/terminal_window.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// Builds the main window and the port dialog on sample settings and saves a picture of both as PNG
// files in the directory named on the command line. The environment is set first, because Qt picks
// its platform when QApplication is constructed and the profile must already lie in the temporary
// directory when the samples are stored. The window takes its settings as an argument, while the
// dialog reads them back from the profile. The exit status is 2 for a wrong argument count, 1 when
// a picture could not be saved, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: terminal_screenshots OUTPUT_DIR\n", stderr);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Declared before the application and the windows, so the directory is deleted after they are
    // gone.
    QTemporaryDir profileHome;  // sample settings, never the user's own
    ::setenv("XDG_CONFIG_HOME", profileHome.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));

    TerminalSettings sample;
    sample.port = 0;
    sample.server = "GATE-5";
    sample.callsign = "ME1ABC";
    storeTerminalSettings(sample);
    storeConfiguredDevice("COM1", "/dev/ttyUSB0");

    MessageBoxNotifier notifier(QStringLiteral("corvterm"));
    TerminalSettings noPort = sample;
    noPort.port = TerminalSettings::kNoPort;  // nothing is opened for a picture
    TerminalWindow window(noPort, {{.pause = std::chrono::milliseconds(0)}, &notifier});
    auto* list = window.findChild<QListWidget*>("receivedText");
    for (const char* line : {"OK ME1ABC: weather.example.org/forecast/boston",
                             "Boston, MA - forecast issued 6:00 AM",
                             "Today: Partly cloudy. High 12 C. West wind 15 km/h.",
                             "Tonight: Clear. Low 4 C.",
                             "Tomorrow: Showers likely after noon. High 14 C.",
                             "",
                             "OK ME1ABC: news.example.org/headlines",
                             "Club field day moves to the hill site this year; bring a 2 m antenna and a",
                             "folding chair. Talk-in on the usual repeater."})
        list->addItem(QString::fromLatin1(line));
    // The port a station would have open, in place of the picture's "No port chosen".
    window.findChild<QLabel*>("status")->setText(QStringLiteral("TNC port: COM1 (/dev/ttyUSB0), opened."));
    auto* edit = window.findChild<QLineEdit*>("textToSend");
    edit->setText("WX://boston%");
    window.show();
    QApplication::processEvents();
    // Done once the window is up, since taking the focus can select the text, and a selection
    // would show in the picture.
    edit->deselect();
    QApplication::processEvents();
    bool saved = window.grab().save(out.filePath("terminal-window.png"));

    TerminalPortDialog dialog(readTerminalPortSettings());
    dialog.show();
    QApplication::processEvents();
    // The save stands before the && so that this picture is written even when the first one
    // failed.
    saved = dialog.grab().save(out.filePath("terminal-port.png")) && saved;
    return saved ? 0 : 1;
}
