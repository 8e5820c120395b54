// SIGTERM, SIGINT and SIGHUP: the first asks the game to end at its next frame,
// as a close request does; a second ends the process at once, for when the game
// cannot reach its next frame (a display that does not answer).
#pragma once

// Takes over the three signals, except those the game was started with ignored
// (nohup). Call before the platform starts, so SDL installs no handlers of its own.
void InstallQuitSignals();

// True once one of the signals has arrived.
bool QuitSignalReceived();

// Keeps the three signals from the calling thread, so that only the game's
// own thread takes them (and system calls elsewhere are not interrupted).
void HoldQuitSignalsInThisThread();
