// varnocle --replay FILE [--check]: plays a replay back through the game's own
// frames, and says on stdout whether every frame went as recorded: "replay
// matched: N frames", or where the game first went another way ("replay
// differed at frame F: ballX is ... here and ... in the recording").
#pragma once

#include <string>

#include "game/replay_tape.h"

// In the window at real speed, with the sound. P pauses the viewer (not the
// game, whose pauses are on the tape), the right arrow or the right button
// plays four times faster while held, Escape or closing the window stops.
// The player's pointer, keys and controller do not reach the game; the
// pointer stays free. Returns the exit status: 0 when every frame played went
// as recorded, 1 when one did not or the file cannot be played.
int watchReplay(const std::string& path);

// One step of the viewer, once the replay's playback has started and the game
// is up: the viewer's own keys, then a frame played (four while fast), or the
// still picture shown again while paused. False once the tape is played out or
// the viewer stopped it.
bool watchReplayStep();
bool replayStoppedByViewer();

// The line said once a replay has played (tapeDifference and the replay's
// records watch as they stand): "replay matched: N frames"; "replay matched,
// but the header's records differ: N frames (...)" when the play went as
// recorded but the highest level, longest rally or frames the header claims
// are not the play's (from format 2 on); "replay differed at ..."; or, stopped
// early, how far it
// went. asRecorded is true only for the first (and for the stop). What comes
// from the file (the version) is escaped: the line goes to a terminal.
std::string replayVerdict(const Replay& replay, bool stoppedEarly, bool& asRecorded);

// From the pause menu of a run being played: the run is set aside between
// two of its frames (state, generator, landscape and the tape's recording),
// the replay is watched as watchReplay shows it, in the same window, and the
// run is put back exactly where it was, its recording going on as if nothing
// had come between. Returns the line that says how the replay went (also on
// stdout), or why the file cannot be played (also on stderr). closed says the
// window was closed or a quit signal came while the replay played: the run
// is to end too.
std::string watchReplayDuringRun(const std::string& path, bool& closed);

// With no window shown and no sound, as fast as the machine goes; without a
// display where the system offers an OpenGL context without one. Every frame
// is still drawn, through a one-pixel scissor box, so that the drawing's
// random draws and clock reads are the recording's. Returns as watchReplay.
int checkReplay(const std::string& path);
