// Each test process draws on an X server of its own.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/gl_test.h"

namespace {

pid_t privateServer = 0;
std::string screenGeometry = "1280x1024x24";

void stopPrivateDisplay()
{
    if (privateServer <= 0) return;
    kill(privateServer, SIGTERM);
    waitpid(privateServer, nullptr, 0);
    privateServer = 0;
}

// Each test process draws on an X server of its own. The pointer and the
// keyboard focus belong to a whole display: windows of tests running side by
// side on one display would take them from each other, and a window that loses
// the focus rightly forgets its keys. VARNOCLE_TEST_DISPLAY=shared uses
// $DISPLAY instead, to watch the tests on a real screen.
void usePrivateDisplay()
{
    if (privateServer > 0) return;
    const char* mode = std::getenv("VARNOCLE_TEST_DISPLAY");
    if (mode != nullptr && std::string(mode) == "shared") return;
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    // The server is told to end when this process does, however it ends: a
    // test that crashes leaves no X server behind. -noreset: a test may change
    // the screen's modes before its window opens, with no client connected in
    // between.
    const char* argv[] = {"setpriv",    "--pdeathsig", "TERM",     "--",   "Xvfb",
                          "-displayfd", fd.c_str(),    "-screen",  "0",    screenGeometry.c_str(),
                          "-nolisten",  "tcp",         "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&privateServer, "setpriv", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    char c;
    while (spawned == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (spawned != 0 || number.empty()) {
        std::fprintf(stderr, "tests: cannot start a private Xvfb; using DISPLAY as it is\n");
        stopPrivateDisplay();
        return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    // SDL asks the session bus about the screen saver and input methods. With
    // no bus named, the D-Bus library starts a bus daemon for every new display,
    // which costs a test more than its drawing; nothing tested goes through it.
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    std::atexit(stopPrivateDisplay);
}

}  // namespace

void useTestScreen(int width, int height)
{
    screenGeometry = std::to_string(width) + "x" + std::to_string(height) + "x24";
}

void startTestDisplay()
{
    usePrivateDisplay();
}

int referencePictureTolerance()
{
    // Mesa's rasterisers differ from one another by this much.
    return 6;
}

int referenceFramePixelsAstray()
{
    // One in a hundred: none on the Mesa that drew it.
    return 7864;
}
