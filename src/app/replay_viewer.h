// varnocle --replay FILE [--check]: plays a replay back through the game's own
// frames, and says on stdout whether every frame went as recorded: "replay
// matched: N frames", or where the game first went another way ("replay
// differed at frame F: ballX is ... here and ... in the recording").
#pragma once

#include <string>

#include "game/replay_tape.h"

// In the window at real speed, with the sound. P pauses the viewer (not the
// game, whose pauses are on the tape), F or the right button plays four times
// faster while held; Left and Right go back and forward by 10 seconds, Page Up
// and Page Down to the start of this level (of the one before, within 2 s of
// its start) and of the next, Home to the start; Escape or closing the window
// stops. A line under the score says the time, the level and where the run
// peaked. A replay dropped on the window takes the place of this one; a file
// that is no replay of ours is said in one line and the viewer goes on.
// The player's pointer, keys and controller do not reach the game; the
// pointer stays free. Returns the exit status: 0 when every frame played went
// as recorded, 1 when one did not or the file cannot be played.
int watchReplay(const std::string& path);
// The same for a replay already read.
int watchLoadedReplay(const Replay& replay);

// In each frame the viewer shows, before it is shown: the viewer's lines.
// Nothing outside the viewer.
void drawViewerLine();

// The viewer's own start, once the replay's playback has started and the game
// is up (watchReplay does both; the tests start the game their own way).
void beginViewing(const Replay& replay);

// One step of the viewer, once it has begun: the viewer's own keys, then a
// frame played (four while fast, a batch unseen while seeking), or the still
// picture shown again while paused. False once the tape is played out or the
// viewer stopped it.
bool watchReplayStep();
bool replayStoppedByViewer();
// True while a seek is on its way: a far one goes on over the next steps.
bool viewerSeeking();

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
