/*
 * Finds out whether a Wayland compositor can hold the game's window, then follows the connection
 * of the window SDL opened there. The probe makes a short connection of its own, collects the
 * interfaces announced on it and compares them with a fixed list; it shares nothing with the rest.
 * WatchWaylandWindow sets the display, surface and queue that the later calls work on, and off
 * Wayland these stay null, so those calls do nothing. For each frame the ask comes before the
 * swap, and WaylandTakesFrame is then polled until the callback has arrived.
 */
#include "platform/wayland/wayland_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/stat.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "core/quoted.h"
#include "platform/stderr_capture.h"
#include "platform/window.h"

namespace {

wl_display* gameDisplay = nullptr;
wl_surface* gameSurface = nullptr;

// The compositor's word that it has shown the last frame and would take
// another (a frame callback), on a queue of the game's own so that neither
// SDL's dispatching nor the graphics driver's comes across it.
wl_event_queue* frameQueue = nullptr;
// Non-null exactly while an ask is unanswered; both the ask and the poll decide by this alone.
wl_callback* frameCallback = nullptr;

void onFrameDone(void*, wl_callback* callback, uint32_t)
{
    wl_callback_destroy(callback);
    frameCallback = nullptr;
}

const wl_callback_listener frameListener = {onFrameDone};

void forgetFrameCallback()
{
    // The callback is attached to the queue, so it goes first.
    if (frameCallback != nullptr) wl_callback_destroy(frameCallback);
    frameCallback = nullptr;
    if (frameQueue != nullptr) wl_event_queue_destroy(frameQueue);
    frameQueue = nullptr;
}

// What a window of the game needs from the compositor, and what it is for.
struct Need {
    const char* interface;
    const char* what;
};
// The first entry missing is the one reported, so the order here decides the message.
constexpr Need needs[] = {
    {"wl_compositor", "no surfaces (wl_compositor)"},
    {"wl_shm", "no shared memory (wl_shm) for the pointer's image"},
    {"xdg_wm_base", "no desktop windows (xdg_wm_base)"},
    // SDL's driver reads the pointer through the seat and crashes without one.
    {"wl_seat", "no seat (wl_seat) for a keyboard and a pointer"},
    {"wl_output", "no screen (wl_output)"},
};

void onGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t)
{
    // Stored as a std::string, since the event's text does not outlive this call. Several outputs
    // or seats collapse into one entry.
    static_cast<std::set<std::string>*>(data)->insert(interface);
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener = {onGlobal, onGlobalRemove};

}  // namespace

std::string WaylandSocketPath(const std::string& name)
{
    // With XDG_RUNTIME_DIR=/run/user/1000, "wayland-0" becomes /run/user/1000/wayland-0.
    if (!name.empty() && name[0] == '/') return name;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir == nullptr || runtimeDir[0] == '\0') return "";
    return std::string(runtimeDir) + "/" + name;
}

std::string ProbeWaylandDisplay(const std::string& name)
{
    const std::string socket = WaylandSocketPath(name);
    if (socket.empty()) return "XDG_RUNTIME_DIR is not set";
    struct stat socketFile {};
    if (stat(socket.c_str(), &socketFile) != 0)
        return "no Wayland compositor is running there (no socket " + socket + ")";
    if (!S_ISSOCK(socketFile.st_mode)) return socket + " is not a socket";

    // libwayland reports a failed connection on stderr too; the game's line says it.
    BeginStderrCapture();
    errno = 0;
    wl_display* display = wl_display_connect(socket.c_str());
    // Saved at once, as ending the capture may change errno. A zero here means the failure set
    // none, and ECONNREFUSED is reported instead.
    const int cause = errno;
    if (display == nullptr) {
        EndStderrCapture();
        return "the compositor at " + socket + " does not answer (" + std::strerror(cause ? cause : ECONNREFUSED) + ")";
    }
    std::set<std::string> offered;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &offered);
    // One round trip is enough: the compositor announces its globals before it answers the sync
    // that follows the registry request.
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    EndStderrCapture();
    // Tested before the list, because a connection cut short leaves the set incomplete and would
    // blame a missing interface.
    if (!answered) return "the compositor at " + socket + " closed the connection";
    for (const Need& need : needs)
        if (offered.count(need.interface) == 0) return std::string("the compositor offers ") + need.what;
    return "";
}

void WatchWaylandWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo refuses a structure whose version is not filled in.
    SDL_VERSION(&info.version);
    // Destroys objects of the previous connection, so that connection must still be open when the
    // window is changed or forgotten.
    forgetFrameCallback();
    gameDisplay = nullptr;
    gameSurface = nullptr;
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
    gameDisplay = info.info.wl.display;
    gameSurface = info.info.wl.surface;
    frameQueue = wl_display_create_queue(gameDisplay);
}

void AskWaylandForNextFrame()
{
    if (gameSurface == nullptr || frameCallback != nullptr) return;
    // A new callback inherits the queue of the proxy it is made from. The wrapper carries the
    // game's queue, leaving SDL's own surface proxy on its queue.
    auto* surface = static_cast<wl_surface*>(wl_proxy_create_wrapper(gameSurface));
    if (surface == nullptr) return;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface), frameQueue);
    // The request takes effect with the surface's next commit, which the swap makes; asked after
    // the swap, it would wait for the following frame.
    frameCallback = wl_surface_frame(surface);
    wl_proxy_wrapper_destroy(surface);
    if (frameCallback != nullptr) wl_callback_add_listener(frameCallback, &frameListener, nullptr);
}

bool WaylandTakesFrame()
{
    if (frameCallback == nullptr) return true;
    // What has come already, without waiting for more.
    if (wl_display_prepare_read_queue(gameDisplay, frameQueue) == 0) {
        wl_display_flush(gameDisplay);
        pollfd connection{wl_display_get_fd(gameDisplay), POLLIN, 0};
        // A prepared read must end in a read or a cancel, or other threads reading this display
        // could block. The zero timeout keeps this from waiting.
        if (poll(&connection, 1, 0) > 0)
            wl_display_read_events(gameDisplay);
        else
            wl_display_cancel_read(gameDisplay);
    }
    // Runs onFrameDone if its event is queued, which clears frameCallback for the test below.
    // Events read for other queues stay there for their owners.
    wl_display_dispatch_queue_pending(gameDisplay, frameQueue);
    return frameCallback == nullptr;
}

void CheckWaylandConnection()
{
    if (gameDisplay == nullptr) return;
    const int error = wl_display_get_error(gameDisplay);
    if (error == 0) return;
    // Cleared before FatalError, so another check while the game is ending returns early.
    gameDisplay = nullptr;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    FatalError("lost the connection to the Wayland compositor %s (%s)",
               printableQuoted(name && name[0] ? name : "wayland-0").c_str(), std::strerror(error));
}
