// Keeps what libraries write on stderr while the platform layer probes the
// display, so that a failure reaches the player as the game's one line and a
// library's complaint is not printed once per attempt.
#pragma once

#include <string>

// From here until EndStderrCapture, whatever is written to file descriptor 2 is
// kept instead of shown (up to the size of a pipe; the rest is dropped).
void BeginStderrCapture();

// Puts stderr back and returns what was written meanwhile; "" when no capture
// is running.
std::string EndStderrCapture();
