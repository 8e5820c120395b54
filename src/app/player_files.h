// The player's settings and records while the game runs: read at start,
// watched after each frame, and written by a thread of their own so that no
// frame ever waits on the disk. Nothing here changes the game's state.
#pragma once

#include <cstdint>

// Before the window opens: reads both files (saying in one line each what is
// wrong with them), applies the stored mute and starts the writer. A one-run
// override of the mute (--mute) goes after this call with setSoundMuted: it is
// not written unless the player toggles the sound.
void loadPlayerFiles();

// Once the window is open: full screen as the player left it. From here on
// the player's changes and the game's records are watched.
void restorePlayerWindow();

// After each frame: hands changed settings and records worth saving to the
// writer, which writes them when it can, and the replay recorded so far (see
// game/replay_tape.h) every minute and when the game pauses. Never waits on
// the disk.
void watchForPlayerFiles();

// How often, at most, a crash can lose the replay's newest frames.
inline constexpr std::uint32_t REPLAY_CHECKPOINT_MILLISECONDS = 60000;

// A controller's rumble as the settings keep it, and the player's change of
// it (the pause menu's), kept for the next start.
bool playerRumble();
void setPlayerRumble(bool on);

// At the end: the last news and the whole replay to the writer, then waits for
// it to finish.
void closePlayerFiles();
