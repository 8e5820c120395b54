#include "platform/stderr_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

int savedStderr = -1;
int captureReadEnd = -1;

}  // namespace

void BeginStderrCapture()
{
    if (savedStderr != -1) return;
    int ends[2];
    // Non-blocking: a library that writes more than the pipe holds loses the
    // rest instead of stalling the game.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    std::fflush(stderr);
    savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedStderr == -1 || dup2(ends[1], STDERR_FILENO) == -1) {
        if (savedStderr != -1) close(savedStderr);
        savedStderr = -1;
        close(ends[0]);
        close(ends[1]);
        return;
    }
    close(ends[1]);
    captureReadEnd = ends[0];
}

std::string EndStderrCapture()
{
    if (savedStderr == -1) return "";
    std::fflush(stderr);
    // Restoring stderr closes the pipe's last write end, so the read below
    // meets its end instead of waiting.
    dup2(savedStderr, STDERR_FILENO);
    close(savedStderr);
    savedStderr = -1;
    std::string text;
    char chunk[512];
    for (ssize_t got; (got = read(captureReadEnd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(got));
    close(captureReadEnd);
    captureReadEnd = -1;
    return text;
}
