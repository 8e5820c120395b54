// The game's process set up the way its system expects, first thing in main.
#pragma once

// On Windows the game is a windowed program: what it prints (--help, a
// failure's line) goes to the console it was started from, where there is one
// and its output is not already going elsewhere, and the system timer ticks
// every millisecond until the process ends. Elsewhere nothing needs doing.
void StartProcess();

// Whether the game may start threads of its own: everywhere but a browser's
// page, which runs the game on the page's one thread (threads there need
// headers from the server that a plain static host does not send).
bool ProcessRunsThreads();
