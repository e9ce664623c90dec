// The window system's start, guarded. When Qt cannot start its platform (DISPLAY naming an X server
// that is not there, or only WAYLAND_DISPLAY set and no Wayland platform plugin) it ends the
// program with abort(): status 134, a core dump and a page of plugin names. Within the guard that
// end becomes the program's own sentence on standard error and exit status 2 (bad use). Qt's
// messages meanwhile are held back, and passed on when the start works. The check before it, for no
// display named at all, is displayMissing (missing_display.h).
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

class WindowStartGuard {
public:
    // `sentence`: the whole line for standard error, without its line end.
    explicit WindowStartGuard(std::string sentence)
    {
        sentence_() = std::move(sentence);
        held_().clear();
        previous_() = qInstallMessageHandler(&WindowStartGuard::handle);
    }
    ~WindowStartGuard()
    {
        qInstallMessageHandler(previous_());
        for (const auto& [type, message] : held_()) {
            if (previous_())
                previous_()(type, QMessageLogContext(), message);
            else
                std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        }
        held_().clear();
    }
    WindowStartGuard(const WindowStartGuard&) = delete;
    WindowStartGuard& operator=(const WindowStartGuard&) = delete;

    // The display the environment names, for the sentence: "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0".
    static std::string namedDisplay()
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            if (const char* value = std::getenv(name); value && *value)
                return std::string(name) + "=" + value;
        }
        return "none";
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtFatalMsg) {
            held_().emplace_back(type, message);
            return;
        }
        std::fprintf(stderr, "%s\n", sentence_().c_str());
        std::fflush(stderr);
        ::_exit(2);
    }

    static std::string& sentence_()
    {
        static std::string sentence;
        return sentence;
    }
    static std::vector<std::pair<QtMsgType, QString>>& held_()
    {
        static std::vector<std::pair<QtMsgType, QString>> held;
        return held;
    }
    static QtMessageHandler& previous_()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
};
