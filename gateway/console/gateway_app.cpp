#include "gateway_app.h"

#include <cstdio>

// Placeholder until the operator's window exists.
int runGatewayWindow(int&, char**, const GatewayOptions&)
{
    std::fputs("corvgate: the window is not built yet; run corvgate --headless.\n", stderr);
    return 1;
}
