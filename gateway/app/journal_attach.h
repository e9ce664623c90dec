// SPDX-License-Identifier: GPL-3.0-or-later
// Where the journal on standard error hears the running gateway, headless and with the window
// alike. In two steps, so that the headless gateway misses no request from its start on, and the
// start line still comes after what the start has to say.
#pragma once

#include <functional>
#include <string>

class GatewayRuntime;
struct RequestRecord;

// From now on a journal line for each request served; `also`, when given, hears each record after
// its line is written (on the worker thread).
void journalRequests(GatewayRuntime& runtime, std::function<void(const RequestRecord&)> also = {});

// The start line (station, port, settings in effect), then a line for the port's state now and for
// each change of it; `alsoPort`, when given, hears each description after its line (on the thread
// that tells it).
void journalStartAndPort(GatewayRuntime& runtime, std::function<void(const std::string& description)> alsoPort = {});
