// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the two programs as running processes: CPU use while idle for a while with a port open
// (a pty) and with none, and resident memory idle and while a 64 KiB page is relayed between them
// over a virtual radio link. Prints the rows of the benchmark table (Markdown), one figure a row.
#include "radio/kiss_frame.h"
#include "testing/child_process.h"
#include "testing/frame_bytes.h"
#include "testing/http_test_server.h"
#include "testing/process_figures.h"
#include "testing/pty_pair.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A running program in a folder of its own (its profile and its data files); its standard output and
// error are taken in whenever they are looked at. Told to stop (SIGTERM) when it goes.
class Program : public ChildProcess {
public:
    Program(std::vector<std::string> args, const fs::path& folder, bool pipeStdin)
        : ChildProcess(std::move(args), setup(folder, pipeStdin))
    {
    }
    ~Program() { stop(); }

    void type(const std::string& line) { write(line); }
    bool saw(const std::string& text) { return output().find(text) != std::string::npos; }

private:
    static ChildSetup setup(const fs::path& folder, bool pipeStdin)
    {
        ChildSetup setup = ChildSetup()
                               .withEnv("XDG_CONFIG_HOME", (folder / "config").string())
                               .withEnv("QT_QPA_PLATFORM", "offscreen")
                               .inFolder(folder.string());
        setup.input = pipeStdin;
        return setup;
    }
};

double cpuSeconds(pid_t pid)
{
    return std::chrono::duration<double>(cpuTime(pid)).count();
}

struct Paths {
    std::string corvgate, corvterm, kisslink;
};

fs::path makeFolder(const fs::path& root, const std::string& name)
{
    const fs::path folder = root / name;
    fs::create_directories(folder / "config" / "Corvina");
    return folder;
}

// Port index 0 with COM1 standing for `device`, or index 12 (no port) when `device` is empty.
void gatewayProfile(const fs::path& folder, const std::string& device)
{
    std::ofstream(folder / "config" / "Corvina" / "corvgate.conf")
        << "[CV2]\nport=" << (device.empty() ? 12 : 0) << "\ncallsign=GATE\nssid=0\nbaudrate=9600\ntnc=TAPR\n\n"
        << "[Devices]\nCOM1=" << device << "\n";
    std::ofstream(folder / "allowed.txt", std::ios::binary) << "127.0.0.1\r\n";
}

void terminalProfile(const fs::path& folder, const std::string& device)
{
    std::ofstream(folder / "config" / "Corvina" / "corvterm.conf")
        << "[Skerry]\nport=" << (device.empty() ? 12 : 0) << "\nserver=GATE\ncallsign=W1ABC\nbaudrate=3\ntnc=0\n\n"
        << "[Devices]\nCOM1=" << device << "\n";
}

std::string megabytes(long kib)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(kib) / 1024.0);
    return text;
}

void row(const std::string& what, const std::string& figure, const std::string& how)
{
    std::printf("| %s | %s | %s |\n", what.c_str(), figure.c_str(), how.c_str());
    std::fflush(stdout);
}

// Waits until every program's start-up is over: none used 0.5 ms of CPU or more in the last
// half second (at most 15 s). Idle sampling starts from there, not from a fixed delay.
void waitSettled(const std::vector<std::unique_ptr<Program>>& programs)
{
    std::vector<double> last;
    for (const auto& p : programs)
        last.push_back(cpuSeconds(p->pid()));
    for (const auto end = Clock::now() + 15s; Clock::now() < end;) {
        std::this_thread::sleep_for(500ms);
        bool settled = true;
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const double now = cpuSeconds(programs[i]->pid());
            settled = settled && now - last[i] < 0.0005;
            last[i] = now;
        }
        if (settled)
            return;
    }
}

struct IdleCase {
    std::string name;  // as the table shows it
    bool gateway;
    bool window;
    bool port;
};

void measureIdle(const Paths& paths, const fs::path& root, std::chrono::seconds idle)
{
    const std::vector<IdleCase> cases = {
        {"corvgate --headless", true, false, true},  {"corvgate --headless", true, false, false},
        {"corvgate (window)", true, true, true},     {"corvgate (window)", true, true, false},
        {"corvterm --cli", false, false, true},      {"corvterm (window)", false, true, true},
        {"corvterm (window)", false, true, false},
    };
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<std::unique_ptr<Program>> programs;
    int n = 0;
    for (const IdleCase& c : cases) {
        const fs::path folder = makeFolder(root, "idle" + std::to_string(n++));
        std::string device;
        if (c.port) {
            ptys.push_back(std::make_unique<PtyPair>());
            device = ptys.back()->slavePath();
        }
        std::vector<std::string> args{c.gateway ? paths.corvgate : paths.corvterm};
        if (c.gateway) {
            gatewayProfile(folder, device);
            if (!c.window)
                args.push_back("--headless");
        } else {
            terminalProfile(folder, device);
            if (!c.window)
                args.push_back("--cli");
        }
        // The line-mode terminal's standard input is held open, so it waits for lines.
        programs.push_back(std::make_unique<Program>(args, folder, !c.window && !c.gateway));
    }
    waitSettled(programs);  // past start-up: only the idle state is measured
    std::vector<double> before;
    for (const auto& p : programs)
        before.push_back(cpuSeconds(p->pid()));
    std::this_thread::sleep_for(idle);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const IdleCase& c = cases[i];
        const std::string state = c.port ? "a pty port open" : "no port (index 12)";
        if (!programs[i]->running()) {
            row(c.name + ", idle " + std::to_string(idle.count()) + " s, " + state, "did not stay running",
                programs[i]->errors());
            continue;
        }
        const double used = cpuSeconds(programs[i]->pid()) - before[i];
        char figure[64];
        std::snprintf(figure, sizeof figure, "%.3f %% CPU (%.1f ms)", 100.0 * used / static_cast<double>(idle.count()),
                      used * 1000.0);
        row(c.name + ", idle " + std::to_string(idle.count()) + " s, " + state, figure,
            "run time of all its threads (/proc/PID/task/*/schedstat)");
    }
}

// One relay of a 64 KiB page from `gatewayArgs` to the line-mode terminal (and a windowed one) over
// kisslink; the peak resident memory of each during the relay.
void measureRelay(const Paths& paths, const fs::path& root, const std::string& label, bool gatewayWindow)
{
    // The response fills the whole page buffer; its text ends with a line that says so.
    std::string body = "<html>\n";
    const std::string head = httpTestResponse("");
    for (int line = 0; head.size() + body.size() < 65'536 - 200; ++line)
        body += "<p>Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog.</p>\n";
    const std::string last = "\nEND OF PAGE\n";
    body.resize(65'536 - head.size() - last.size(), ' ');
    body += last;
    HttpTestServer server({HttpTestScript::Behaviour::Respond, head + body});

    const fs::path linkFolder = makeFolder(root, label + "-link");
    const fs::path ready = linkFolder / "ready";
    Program link({paths.kisslink, "--pty", (linkFolder / "gw").string(), "--pty", (linkFolder / "cli").string(),
                  "--pty", (linkFolder / "win").string(), "--ready-file", ready.string()},
                 linkFolder, false);
    for (const auto end = Clock::now() + 10s; !fs::exists(ready) && Clock::now() < end;)
        std::this_thread::sleep_for(10ms);
    if (!fs::exists(ready)) {
        row(label + ": relay", "kisslink did not start", link.errors());
        return;
    }

    const fs::path gwFolder = makeFolder(root, label + "-gw");
    gatewayProfile(gwFolder, (linkFolder / "gw").string());
    std::vector<std::string> gwArgs{paths.corvgate};
    if (!gatewayWindow)
        gwArgs.push_back("--headless");
    for (const char* a : {"--pause", "10", "--http-port"})
        gwArgs.push_back(a);
    gwArgs.push_back(std::to_string(server.port()));
    Program gateway(gwArgs, gwFolder, false);

    const fs::path cliFolder = makeFolder(root, label + "-cli");
    terminalProfile(cliFolder, (linkFolder / "cli").string());
    Program cli({paths.corvterm, "--cli", "--pause", "0"}, cliFolder, true);
    const fs::path winFolder = makeFolder(root, label + "-win");
    terminalProfile(winFolder, (linkFolder / "win").string());
    Program window({paths.corvterm, "--pause", "0"}, winFolder, false);

    std::this_thread::sleep_for(1500ms);
    const long gwIdle = residentKiB(gateway.pid());
    const long cliIdle = residentKiB(cli.pid());
    const long winIdle = residentKiB(window.pid());
    const auto start = Clock::now();
    cli.type("http://127.0.0.1/page\n");
    long gwPeak = 0, cliPeak = 0, winPeak = 0;
    bool done = false;
    while (Clock::now() - start < 120s) {
        gwPeak = std::max(gwPeak, residentKiB(gateway.pid()));
        cliPeak = std::max(cliPeak, residentKiB(cli.pid()));
        winPeak = std::max(winPeak, residentKiB(window.pid()));
        if (cli.saw("END OF PAGE")) {
            done = true;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!done) {
        row(label + ": relay of a 64 KiB page", "did not finish in 120 s", gateway.errors() + cli.errors());
        return;
    }
    std::this_thread::sleep_for(300ms);  // the window's last lines
    winPeak = std::max(winPeak, residentKiB(window.pid()));
    char took[64];
    std::snprintf(took, sizeof took, "relay took %.1f s at --pause 10", seconds);
    const std::string gwName = gatewayWindow ? "corvgate (window)" : "corvgate --headless";
    row(gwName + ", resident memory idle / relaying a 64 KiB page",
        megabytes(gwIdle) + " / " + megabytes(gwPeak), std::string("VmRSS, peak sampled every 20 ms; ") + took);
    if (!gatewayWindow) {
        row("corvterm --cli, resident memory idle / receiving the page", megabytes(cliIdle) + " / " + megabytes(cliPeak),
            "VmRSS; lines go to standard output");
        row("corvterm (window), resident memory idle / receiving the page",
            megabytes(winIdle) + " / " + megabytes(winPeak), "VmRSS; the list keeps every line");
    }
}

// CPU of the whole gateway process (every thread: receive loop, fetch, signal watcher) per request,
// headless with no pause, the TNC a pty whose far end this bench writes the request to and reads
// the reply from, up to its Ctrl-Z frame.
void measureRequestCpu(const Paths& paths, const fs::path& root, std::size_t pageSize, int requests)
{
    std::string body = "<html>\n";
    const std::string head = httpTestResponse("");
    for (int line = 0; head.size() + body.size() < pageSize; ++line)
        body += "<p>Line " + std::to_string(line) + ": the quick brown fox jumps over the lazy dog.</p>\n";
    body.resize(pageSize - head.size());
    HttpTestServer server({HttpTestScript::Behaviour::Respond, head + body});
    PtyPair tnc;
    const fs::path folder = makeFolder(root, "request-" + std::to_string(pageSize));
    gatewayProfile(folder, tnc.slavePath());
    Program gateway({paths.corvgate, "--headless", "--pause", "0", "--http-port", std::to_string(server.port())},
                    folder, false);
    const std::string label = "corvgate --headless, CPU per request, " + std::to_string(pageSize) + "-byte page";
    tnc.readAvailable(500ms, 5s);  // the TNC set-up
    const std::string request =
        buildKissFrame(buildUiHeader({"GATE", '0'}, {"N0CAL", '0'}), "http://127.0.0.1/page\r");
    const std::string replyEnd = bytes({0x03, 0xF0, 0x1A});  // control, PID, then the Ctrl-Z frame's text
    const double before = cpuSeconds(gateway.pid());
    std::size_t replyBytes = 0;
    for (int i = 0; i < requests; ++i) {
        tnc.write(request);
        std::string reply;
        for (const auto end = Clock::now() + 30s; reply.find(replyEnd) == std::string::npos && Clock::now() < end;)
            reply += tnc.readAvailable(50ms, 1s);
        if (reply.find(replyEnd) == std::string::npos) {
            row(label, "no reply in 30 s", gateway.errors());
            return;
        }
        replyBytes += reply.size();
    }
    const double used = (cpuSeconds(gateway.pid()) - before) / requests;
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2f ms", used * 1000.0);
    row(label, figure,
        "run time of all its threads over " + std::to_string(requests) + " requests, --pause 0, pty TNC, " +
            std::to_string(replyBytes / static_cast<std::size_t>(requests)) + " reply bytes each");
}

// A page of 64 KiB whose text is shaped like prose: words drawn from a list, so it compresses about
// as real text does, not as one sentence repeated.
std::string prosePage(std::size_t pageSize)
{
    static const char* const words[] = {
        "the",    "packet", "radio",   "station", "gateway", "page",   "frame",  "of",      "and",    "to",
        "a",      "in",     "is",      "that",    "text",    "air",    "link",   "request", "reply",  "with",
        "for",    "on",     "by",      "each",    "line",    "terminal", "power", "antenna", "signal", "band",
        "from",   "its",    "when",    "every",   "which",   "channel", "modem",  "beacon",  "call",   "repeater"};
    const std::string head = httpTestResponse("");
    std::string body = "<html>\n";
    std::uint32_t state = 12345;
    for (int line = 0; head.size() + body.size() < pageSize; ++line) {
        body += "<p>" + std::to_string(line) + ".";
        for (int w = 0; w < 12; ++w) {
            state = state * 1103515245u + 12345u;
            body += std::string(" ") + words[(state >> 16) % (sizeof words / sizeof *words)];
        }
        body += ".</p>\n";
    }
    const std::string last = "\nEND OF PAGE\n";
    body.resize(pageSize - head.size() - last.size(), ' ');
    return head + body + last;
}

// CPU of each whole process, every thread, per request of a 64 KiB page: the line-mode terminal asks
// it (compressed or plain) over kisslink, the headless gateway fetches, cuts (and compresses) it and
// sends it at --pause 0, the terminal reads (and decodes) it to its last line.
void measureRequestCpuBoth(const Paths& paths, const fs::path& root, bool compressed, int requests)
{
    HttpTestServer server({HttpTestScript::Behaviour::Respond, prosePage(65'536)});
    const std::string mode = compressed ? "compressed" : "plain";
    const fs::path linkFolder = makeFolder(root, "both-" + mode + "-link");
    const fs::path ready = linkFolder / "ready";
    Program link({paths.kisslink, "--pty", (linkFolder / "gw").string(), "--pty", (linkFolder / "cli").string(),
                  "--ready-file", ready.string()},
                 linkFolder, false);
    for (const auto end = Clock::now() + 10s; !fs::exists(ready) && Clock::now() < end;)
        std::this_thread::sleep_for(10ms);
    const std::string label = "CPU per request, 64 KiB page, " + mode;
    if (!fs::exists(ready)) {
        row(label, "kisslink did not start", link.errors());
        return;
    }
    const fs::path gwFolder = makeFolder(root, "both-" + mode + "-gw");
    gatewayProfile(gwFolder, (linkFolder / "gw").string());
    std::vector<std::string> gwArgs{paths.corvgate, "--headless", "--pause", "0", "--http-port",
                                    std::to_string(server.port())};
    std::vector<std::string> cliArgs{paths.corvterm, "--cli", "--pause", "0"};
    if (compressed) {
        gwArgs.push_back("--compress");
        cliArgs.push_back("--compress");
    }
    Program gateway(gwArgs, gwFolder, false);
    const fs::path cliFolder = makeFolder(root, "both-" + mode + "-cli");
    terminalProfile(cliFolder, (linkFolder / "cli").string());
    Program cli(cliArgs, cliFolder, true);
    std::this_thread::sleep_for(1500ms);

    const double gwBefore = cpuSeconds(gateway.pid());
    const double cliBefore = cpuSeconds(cli.pid());
    const auto start = Clock::now();
    std::size_t seen = 0;
    for (int i = 0; i < requests; ++i) {
        // A new address each time, so no request is taken for a copy of the one before.
        cli.type("http://127.0.0.1/page" + std::to_string(i) + "\n");
        const auto end = Clock::now() + 60s;
        while (Clock::now() < end) {
            const std::string& out = cli.output();
            std::size_t count = 0;
            for (std::size_t at = out.find("END OF PAGE"); at != std::string::npos; at = out.find("END OF PAGE", at + 1))
                ++count;
            if (count > seen) {
                seen = count;
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        if (seen != static_cast<std::size_t>(i) + 1) {
            row(label, "no whole reply in 60 s", gateway.errors() + cli.errors());
            return;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / requests;
    const double gwUsed = (cpuSeconds(gateway.pid()) - gwBefore) / requests;
    const double cliUsed = (cpuSeconds(cli.pid()) - cliBefore) / requests;
    char figure[96];
    std::snprintf(figure, sizeof figure, "corvgate %.2f ms, corvterm --cli %.2f ms", gwUsed * 1000.0, cliUsed * 1000.0);
    char how[160];
    std::snprintf(how, sizeof how,
                  "run time of all threads of each over %d requests, --pause 0, over kisslink; %.2f s a request",
                  requests, seconds);
    row(label, figure, how);
}

}  // namespace

int main(int argc, char** argv)
{
    std::chrono::seconds idle{10};
    if (argc > 1)
        idle = std::chrono::seconds(std::atoi(argv[1]));
    const Paths paths{CORVGATE_PATH, CORVTERM_PATH, KISSLINK_PATH};
    char pattern[] = "/tmp/corvina-programs-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "programs_bench: cannot make a folder in /tmp; free some space and run it again.\n");
        return 1;
    }
    const fs::path root = pattern;
    measureIdle(paths, root, idle);
    measureRequestCpu(paths, root, 4096, 20);
    measureRequestCpu(paths, root, 65'536, 5);
    measureRequestCpuBoth(paths, root, false, 20);
    measureRequestCpuBoth(paths, root, true, 20);
    measureRelay(paths, root, "headless", false);
    measureRelay(paths, root, "window", true);
    fs::remove_all(root);
    return 0;
}
