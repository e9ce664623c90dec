// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the gateway's window and dialogs offscreen to PNG files for the documentation.
// Usage: gateway_screenshots OUTPUT_DIR  (writes gateway-window.png, gateway-services.png,
// gateway-add-service.png, gateway-port.png).
#include "common/qt/notifier.h"
#include "gateway/app/gateway_profile.h"
#include "gateway/app/gateway_runtime.h"
#include "gateway/console/add_service_dialog.h"
#include "gateway/console/gateway_port_dialog.h"
#include "gateway/console/gateway_window.h"
#include "gateway/console/services_dialog.h"
#include "testing/pty_pair.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Fills a gateway with sample data in a throwaway profile and saves pictures of its main window
// and three dialogs as PNG files. The environment and the working folder are set before the
// application, profile and runtime exist, because those look at them when they start. The lists
// and the services table are then filled directly in the runtime, and the window and dialogs are
// built on that same runtime. The notifier swallows warnings, since nobody is there to answer a
// message. Failures to save are collected, and the temporary folder is removed before the exit
// status reports them.
class SilentNotifier final : public Notifier {
public:
    void warn(QWidget*, const QString&) override {}
};

// Returns false when the picture could not be written. The widget is hidden again either way, so
// the caller can go on to the next one.
bool render(QWidget& widget, const QString& path)
{
    widget.adjustSize();
    widget.show();
    // No event loop is running here, so the pending layout and paint events get their turn by hand
    // before the grab.
    QApplication::processEvents();
    const bool saved = widget.grab().save(path);
    if (!saved)
        std::fprintf(stderr, "gateway_screenshots: could not write %s; check that the folder exists and is writable.\n",
                     qPrintable(path));
    widget.hide();
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("Usage: gateway_screenshots OUTPUT_DIR\n", stderr);
        return 2;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A profile of its own, so the pictures never show (or touch) the operator's settings.
    std::string config = (QDir::tempPath() + QStringLiteral("/corvgate-shots-XXXXXX")).toStdString();
    // mkdtemp replaces the XXXXXX in place, so from here on config holds the real folder name.
    if (!::mkdtemp(config.data()))
        return 1;
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Resolved before the working folder changes: a relative argument such as "shots" would
    // otherwise end up inside the temporary folder, which is deleted at the end.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir::setCurrent(QString::fromStdString(config)))
        return 1;

    QApplication application(argc, argv);
    SilentNotifier notifier;
    // The pseudo-terminal stands in for the serial device of COM1, so no hardware is needed.
    PtyPair tnc;
    auto profile = openGatewayProfile();
    profile->setValue("CV2/callsign", "N0GATE");
    profile->setValue("CV2/ssid", "1");
    profile->setValue("CV2/port", 0);
    profile->setValue("Devices/COM1", QString::fromStdString(tnc.slavePath()));
    // Writes the values out before the runtime loads its settings.
    profile->sync();

    GatewayRuntime runtime{GatewayOptions{}};
    runtime.loadSettings();
    runtime.startRadio();
    for (const char* entry : {"*.example.org", "weather.example.com", "news.example.net", "library.example.edu"})
        runtime.lists().allowed.add(entry);
    for (const char* entry : {"ads.example.com", "casino.example.net"})
        runtime.lists().banned.add(entry);
    runtime.services().setRow(0, {"wx", "weather.example.com/forecast?city=%1", "Forecast for", "Extended outlook"});
    runtime.services().setRow(1, {"news", "news.example.net/headlines/%1", "<h1>", "</main>"});
    runtime.services().setRow(2, {"call", "callbook.example.org/lookup?call=%1", "Name:", "Licence"});

    bool ok = true;
    {
        GatewayWindow window(runtime, *profile, notifier);
        window.findChild<QLineEdit*>("newAllowed")->setText("hamradio.example.org");
        // The &= evaluates its right side even when ok is already false, so one failed picture
        // does not stop the later ones.
        ok &= render(window, out + "/gateway-window.png");

        ServicesDialog services(runtime.services(), notifier, &window);
        ok &= render(services, out + "/gateway-services.png");

        AddServiceDialog add(runtime.services(), notifier, &window);
        add.findChild<QLineEdit*>("keyword")->setText("tides");
        add.findChild<QLineEdit*>("urlTemplate")->setText("tides.example.com/station/%1");
        add.findChild<QLineEdit*>("fetchAfter")->setText("High water");
        add.findChild<QLineEdit*>("stopAt")->setText("Low water");
        ok &= render(add, out + "/gateway-add-service.png");

        GatewayPortSettings port = readGatewayPortSettings(*profile);
        // Changes only this local copy, so the picture shows a fixed address and not the
        // pseudo-terminal's path, which varies from run to run.
        port.devices[0] = "tcp:localhost:8001";
        GatewayPortDialog dialog(port, notifier, &window);
        ok &= render(dialog, out + "/gateway-port.png");
    }
    QDir(QString::fromStdString(config)).removeRecursively();
    return ok ? 0 : 1;
}
