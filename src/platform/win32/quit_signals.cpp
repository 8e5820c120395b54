// Windows asks a program to end in two ways besides its window's close box:
// console control events (Ctrl+C, Ctrl+Break, the console closed, log-off and
// shut-down, for a game started from a console) and, for the windows of the
// session, WM_QUERYENDSESSION and WM_ENDSESSION. The first of any asks the game
// to end at its next frame, as a close request does.
#include "platform/quit_signals.h"

#include <SDL.h>
#include <windows.h>

#include <atomic>
#include <thread>

namespace {

std::atomic<int> quitRequests{0};

BOOL WINAPI onConsoleEvent(DWORD event)
{
    const int before = quitRequests.fetch_add(1);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        // The second ends the process at once, the system's own way.
        return before == 0 ? TRUE : FALSE;
    }
    // The console or the session is closing, and the process ends as soon as
    // this returns: it never does, so the game gets its next frame and ends
    // by itself (the system ends it after its own time-out otherwise).
    Sleep(INFINITE);
    return TRUE;
}

LRESULT CALLBACK onSessionMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUERYENDSESSION) return TRUE;
    if (message == WM_ENDSESSION && wParam != 0) {
        quitRequests.fetch_add(1);
        // The session ends once every window has answered, and the process
        // with it: this one answers never, and the game's own thread ends the
        // game at its next frame, keeping what it keeps, with status 0.
        Sleep(INFINITE);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden top-level window on a thread of its own hears of the session's end
// while the game's own thread carries on to its next frame.
void watchSession()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = onSessionMessage;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"VarnocleSessionWatch";
    if (RegisterClassW(&windowClass) == 0) return;
    // Never shown; a message-only window would hear nothing of the session.
    if (CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance,
                        nullptr) == nullptr)
        return;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

}  // namespace

void InstallQuitSignals()
{
    // SDL would make Ctrl+C a quit event of its own.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    std::thread(watchSession).detach();
}

bool QuitSignalReceived()
{
    return quitRequests.load() != 0;
}

void HoldQuitSignalsInThisThread()
{
    // The events come on threads of their own, never interrupting this one.
}
