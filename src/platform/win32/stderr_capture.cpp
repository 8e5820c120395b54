// The C runtime's stderr (file descriptor 2) into a pipe that a thread of its
// own drains, so that a library that writes much never waits on a full pipe.
#include "platform/stderr_capture.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// More than any library's complaint; the rest is read and dropped.
constexpr std::size_t KEPT = 64 * 1024;

int savedStderr = -1;
int captureReadEnd = -1;
std::thread reader;
std::string captured;

void drain()
{
    char chunk[512];
    for (int got; (got = _read(captureReadEnd, chunk, sizeof chunk)) > 0;) {
        const std::size_t room = KEPT - captured.size();
        captured.append(chunk, std::min(room, static_cast<std::size_t>(got)));
    }
}

}  // namespace

void BeginStderrCapture()
{
    if (savedStderr != -1) return;
    int ends[2];
    if (_pipe(ends, 4096, _O_BINARY | _O_NOINHERIT) != 0) return;
    std::fflush(stderr);
    savedStderr = _dup(2);
    if (savedStderr == -1 || _dup2(ends[1], 2) != 0) {
        if (savedStderr != -1) _close(savedStderr);
        savedStderr = -1;
        _close(ends[0]);
        _close(ends[1]);
        return;
    }
    _close(ends[1]);
    captureReadEnd = ends[0];
    captured.clear();
    reader = std::thread(drain);
}

std::string EndStderrCapture()
{
    if (savedStderr == -1) return "";
    std::fflush(stderr);
    // Restoring stderr closes the pipe's last write end, so the reader meets
    // its end instead of waiting.
    _dup2(savedStderr, 2);
    _close(savedStderr);
    savedStderr = -1;
    reader.join();
    _close(captureReadEnd);
    captureReadEnd = -1;
    return std::move(captured);
}
