#include "gateway_app.h"

#include "gateway_port_dialog.h"
#include "gateway_port_settings.h"
#include "gateway_profile.h"
#include "gateway_window.h"
#include "operator_notifier.h"

#include <QApplication>
#include <QSettings>

GatewayApp::GatewayApp(GatewayRuntime& runtime, QSettings& profile, OperatorNotifier& notifier, StartPath start)
    : runtime_(runtime), profile_(profile), notifier_(notifier), start_(std::move(start))
{
}

void GatewayApp::firstRun()
{
    // Before any window: a gateway still named NOCALL asks for its settings. After Cancel it runs
    // on with what is stored and asks again at the next start.
    GatewayPortDialog dialog(readGatewayPortSettings(profile_), notifier_);
    if (dialog.exec() == QDialog::Accepted)
        storeGatewayPortSettings(profile_, runtime_.settings(), dialog.chosen());
}

int GatewayApp::InitInstance()
{
    const GatewayStartup startup{[this] { firstRun(); }, MissingFile::Create};
    if (start_(runtime_, startup) == GatewayStartResult::SocketsFailed) {
        notifier_.warn(nullptr, QStringLiteral("Windows sockets initialization failed."));
        return 1;
    }
    {
        GatewayWindow window(runtime_, profile_, notifier_);
        window.exec();
    }
    return 0;
}

int runGatewayWindow(int& argc, char** argv, const GatewayOptions& options)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvgate"));
    MessageBoxNotifier notifier;
    const auto profile = openGatewayProfile();
    GatewayRuntime runtime(options);
    GatewayApp app(runtime, *profile, notifier);
    return app.InitInstance();
}
