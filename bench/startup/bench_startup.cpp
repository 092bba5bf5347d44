// Start-up benchmark under an X server (Xvfb): starts a program and measures the time
// until its first top-level window is mapped; with --return it then presses Down N
// times and Return (through XTEST, as a user's keyboard would) and measures the time
// until the next top-level window is mapped. Runs of the tool and of the anchor
// alternate in one process, so both see the same machine.
//
//   bench_startup [--runs N] [--modes] ANCHOR TOOL
//
// Prints, per measured figure, the median, lowest and highest time in milliseconds.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Waits for the next MapNotify of a top-level window other than `except`; the window
// or 0 after the time limit.
Window WaitForMap(Display* pDisplay, Window except, int nLimitMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(nLimitMs);
    while (Clock::now() < deadline) {
        while (XPending(pDisplay)) {
            XEvent event;
            XNextEvent(pDisplay, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect && event.xmap.window != except)
                return event.xmap.window;
        }
        usleep(200);
    }
    return 0;
}

void PressKey(Display* pDisplay, KeySym keysym)
{
    const KeyCode code = XKeysymToKeycode(pDisplay, keysym);
    XTestFakeKeyEvent(pDisplay, code, True, 0);
    XTestFakeKeyEvent(pDisplay, code, False, 0);
    XFlush(pDisplay);
}

struct Times
{
    double dFirstWindow = -1;
    double dNextWindow = -1;
};

// One run: start, wait for the first window, optionally choose entry nDown of the
// dialog and wait for the next window, then end the program.
Times Run(Display* pDisplay, const char* pszProgram, int nDown, bool bReturn)
{
    XSync(pDisplay, True); // drop events of earlier runs
    Times times;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(pszProgram, pszProgram, static_cast<char*>(nullptr));
        _exit(127);
    }
    const Window first = WaitForMap(pDisplay, 0, 20000);
    if (first) {
        times.dFirstWindow = Milliseconds(start, Clock::now());
        if (bReturn) {
            // Let the dialog take the keyboard focus before the keys arrive.
            usleep(300 * 1000);
            XSync(pDisplay, True);
            XSetInputFocus(pDisplay, first, RevertToParent, CurrentTime);
            for (int i = 0; i < nDown; ++i)
                PressKey(pDisplay, XK_Down);
            usleep(100 * 1000);
            XSync(pDisplay, True);
            const Clock::time_point pressed = Clock::now();
            PressKey(pDisplay, XK_Return);
            if (WaitForMap(pDisplay, first, 20000))
                times.dNextWindow = Milliseconds(pressed, Clock::now());
        }
    }
    kill(pid, SIGTERM);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return times;
}

struct Figure
{
    std::string name;
    std::vector<double> values;
};

void Print(const Figure& figure)
{
    std::vector<double> values = figure.values;
    values.erase(std::remove(values.begin(), values.end(), -1.0), values.end());
    if (values.empty()) {
        std::printf("| %s | failed | | |\n", figure.name.c_str());
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("| %s | %.1f | %.1f | %.1f |\n", figure.name.c_str(), values[values.size() / 2], values.front(),
                values.back());
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    int nRuns = 21;
    bool bModes = false;
    std::vector<const char*> programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            nRuns = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--modes") == 0)
            bModes = true;
        else
            programs.push_back(argv[i]);
    }
    if (programs.size() != 2 || nRuns < 1) {
        std::fprintf(stderr, "usage: bench_startup [--runs N] [--modes] ANCHOR TOOL\n");
        return 2;
    }
    Display* pDisplay = XOpenDisplay(nullptr);
    if (!pDisplay) {
        std::fprintf(stderr, "bench_startup: no X display (run it under xvfb-run)\n");
        return 1;
    }
    XSelectInput(pDisplay, DefaultRootWindow(pDisplay), SubstructureNotifyMask);

    Figure anchor{"anchor dialog shown", {}};
    Figure tool{"selection dialog shown", {}};
    static const char* const apszModes[] = {
        "main window after Return: editor, package", "main window after Return: reader, package",
        "main window after Return: editor, profile", "main window after Return: reader, profile"};
    std::vector<Figure> modes;
    for (const char* pszMode : apszModes)
        modes.push_back(Figure{pszMode, {}});

    for (int nRun = 0; nRun < nRuns; ++nRun) {
        anchor.values.push_back(Run(pDisplay, programs[0], 0, false).dFirstWindow);
        tool.values.push_back(Run(pDisplay, programs[1], 0, false).dFirstWindow);
        if (bModes) {
            for (int nMode = 0; nMode < 4; ++nMode)
                modes[nMode].values.push_back(Run(pDisplay, programs[1], nMode, true).dNextWindow);
        }
    }

    std::printf("| Figure (ms) | Median | Lowest | Highest |\n|---|---|---|---|\n");
    Print(anchor);
    Print(tool);
    for (const Figure& figure : modes) {
        if (bModes)
            Print(figure);
    }
    const double dAnchor = Median(anchor.values);
    if (dAnchor > 0)
        std::printf("\nselection dialog / anchor: %.2f x (target <= 1.3)\n", Median(tool.values) / dAnchor);
    XCloseDisplay(pDisplay);
    return 0;
}
