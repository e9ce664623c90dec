// SPDX-License-Identifier: GPL-3.0-or-later
// corvgate: the packet-radio web gateway, with its operator's window or headless.
#include "common/qt/profile_file.h"
#include "common/version_text.h"
#include "gateway/app/gateway_options.h"
#include "gateway/app/headless_gateway.h"
#include "gateway/console/gateway_app.h"

#include <string>
#include <vector>

// Parses the command line, answers it directly if that is all it asks for, and otherwise runs one
// of the two gateways, whose result becomes the exit code.
int main(int argc, char** argv)
{
    const GatewayCommandLine commandLine = parseGatewayCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto answered = answerCommandLine(commandLine.action, gatewayUsage, CORVINA_VERSION_TEXT("corvgate"),
                                                commandLine.error))
        return *answered;
    // Comes before the branch, as both gateways read their settings from the profile chosen here.
    useProfileFile(commandLine.configFile);
    if (commandLine.headless)
        return runHeadlessGateway(commandLine.options);
    // A copy, because the parsed command line is const.
    GatewayOptions windowOptions = commandLine.options;
    windowOptions.window = true;
    return runGatewayWindow(argc, argv, windowOptions);
}
