#include "platform/x11/x11_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/quoted.h"
#include "core/first_line.h"
#include "platform/stderr_capture.h"
#include "platform/window.h"

namespace {

// Request numbers of the GLX extension that create a context.
constexpr int GLX_CREATE_CONTEXT = 3;
constexpr int GLX_CREATE_NEW_CONTEXT = 24;
constexpr int GLX_CREATE_CONTEXT_ATTRIBS_ARB = 34;
// GLX's own errors for a drawable or window that is not there, counted from
// the extension's first error code.
constexpr int GLX_BAD_DRAWABLE = 2;
constexpr int GLX_BAD_WINDOW = 12;

Window gameWindow = 0;
// The probe's connection, held until SDL has its own so that the server never
// finds itself without clients in between (see OpenX11Probe).
Display* probe = nullptr;
// Major opcode and name of each extension the server offers, learnt while the
// probe is connected: the error handler may not ask the server anything.
std::vector<std::pair<int, std::string>> extensions;
// The first error code of GLX, or 0 where the server has none.
int glxFirstError = 0;

void rememberExtensions(Display* display)
{
    extensions.clear();
    glxFirstError = 0;
    int count = 0;
    char** names = XListExtensions(display, &count);
    for (int i = 0; i < count; ++i) {
        int major = 0, firstEvent = 0, firstError = 0;
        if (XQueryExtension(display, names[i], &major, &firstEvent, &firstError)) {
            extensions.emplace_back(major, names[i]);
            if (std::strcmp(names[i], "GLX") == 0) glxFirstError = firstError;
        }
    }
    if (names != nullptr) XFreeExtensionList(names);
}

const std::string* extensionName(int major)
{
    for (const auto& [opcode, name] : extensions)
        if (opcode == major) return &name;
    return nullptr;
}

// "X_ShmPutImage", as Xlib's own report names requests, from its error database.
std::string requestName(Display* display, int major, int minor)
{
    const std::string* extension = major >= 128 ? extensionName(major) : nullptr;
    const std::string key = extension ? *extension + "." + std::to_string(minor) : std::to_string(major);
    char name[128] = "";
    XGetErrorDatabaseText(display, "XRequest", key.c_str(), "", name, sizeof name);
    if (name[0] != '\0') return name;
    if (extension) return *extension + " request " + std::to_string(minor);
    return "request " + std::to_string(major);
}

// "BadValue", without Xlib's explanation in brackets.
std::string errorName(Display* display, int code)
{
    char text[256] = "";
    XGetErrorText(display, code, text, sizeof text);
    std::string name = text;
    const std::size_t bracket = name.find(" (");
    if (bracket != std::string::npos) name.resize(bracket);
    return name.empty() ? "error " + std::to_string(code) : name;
}

int onXError(Display* display, XErrorEvent* event)
{
    const std::string error = errorName(display, event->error_code);
    const std::string request = requestName(display, event->request_code, event->minor_code);
    // Which request meets the destroyed window first is a race: one of Xlib's
    // own (the picture put into it, its size asked for), or a swap that the
    // OpenGL driver sends as a GLX request, which GLX refuses with its own error.
    const int code = event->error_code;
    const bool glxMissing =
        glxFirstError != 0 && (code == glxFirstError + GLX_BAD_DRAWABLE || code == glxFirstError + GLX_BAD_WINDOW);
    const bool windowMissing = code == BadWindow || code == BadDrawable || glxMissing;
    if (windowMissing && gameWindow != 0 && event->resourceid == gameWindow)
        FatalError("the game window was destroyed by another program (%s in %s)", error.c_str(), request.c_str());
    const std::string* extension = extensionName(event->request_code);
    const bool makesContext = extension && *extension == "GLX" &&
                              (event->minor_code == GLX_CREATE_CONTEXT || event->minor_code == GLX_CREATE_NEW_CONTEXT ||
                               event->minor_code == GLX_CREATE_CONTEXT_ATTRIBS_ARB);
    if (makesContext && event->error_code == BadValue && event->resourceid == 0) {
        // The value refused is the request's "direct" flag: the server allows
        // no indirect rendering, and the client library fell back to it.
        const char* indirect = std::getenv("LIBGL_ALWAYS_INDIRECT");
        if (indirect != nullptr && indirect[0] != '\0' && std::string(indirect) != "0")
            FatalError(
                "the X server refused an indirect OpenGL context, which LIBGL_ALWAYS_INDIRECT asks for (%s in %s)",
                error.c_str(), request.c_str());
        FatalError(
            "the X server refused an indirect OpenGL context; no OpenGL driver for direct rendering was found "
            "(%s in %s)",
            error.c_str(), request.c_str());
    }
    if (makesContext) FatalError("the X server refused an OpenGL context (%s in %s)", error.c_str(), request.c_str());
    FatalError("the X server refused a request of the game (%s in %s)", error.c_str(), request.c_str());
}

int onXIOError(Display* display)
{
    FatalError("lost the connection to the X server %s", printableQuoted(DisplayString(display)).c_str());
}

}  // namespace

std::string OpenX11Probe()
{
    // SDL asks for Xlib's thread support, which older Xlibs grant only to a
    // program that asks before any other Xlib call.
    XInitThreads();
    char* host = nullptr;
    int number = 0, screen = 0;
    if (!xcb_parse_display(XDisplayName(nullptr), &host, &number, &screen)) return "that is not an X display name";
    const bool local = host[0] == '\0' || std::strcmp(host, "unix") == 0;
    std::free(host);
    // A local server keeps its socket here for as long as it runs.
    struct stat socketFile {};
    const std::string socketPath = "/tmp/.X11-unix/X" + std::to_string(number);
    // An X server whose last client has left resets itself, and turns away or
    // drops the connections that arrive meanwhile: those are worth a few
    // patient retries. Nothing listening, or a server that says no, is not.
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (attempt > 0) SDL_Delay(25u * static_cast<Uint32>(attempt));
        // libxcb writes a refusing server's reason straight to stderr; it belongs
        // in the game's line instead.
        BeginStderrCapture();
        errno = 0;
        probe = XOpenDisplay(nullptr);
        const int cause = errno;
        const std::string said = FirstLine(EndStderrCapture());
        if (probe != nullptr) {
            rememberExtensions(probe);
            return "";
        }
        if (!said.empty()) return "the X server refused the connection (" + said + ")";
        const bool dropped = cause == ECONNRESET || cause == EAGAIN || cause == EPIPE;
        // Turned away while its socket is still there: most likely the reset.
        const bool socketThere = local && stat(socketPath.c_str(), &socketFile) == 0;
        if (!dropped && (!socketThere || attempt == 7)) return "no X server is running there";
    }
    return "the X server keeps dropping the connection";
}

void CloseX11Probe()
{
    if (probe != nullptr) XCloseDisplay(probe);
    probe = nullptr;
}

void InstallX11ErrorHandlers()
{
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
}

void WatchX11Window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) gameWindow = info.info.x11.window;
}
