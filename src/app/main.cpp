// Varnocle: a paddle game seen through a sheet of moulded glass.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/main_loop.h"
#include "app/pause_menu.h"
#include "app/player_files.h"
#include "app/records.h"
#include "app/replay_files.h"
#include "app/replay_viewer.h"
#include "app/startup.h"
#include "audio/sound_output.h"
#include "core/quoted.h"
#include "game/replay_tape.h"
#include "platform/process.h"
#include "platform/quit_signals.h"
#include "platform/sound.h"

namespace {

// Printed by fputs for --help and through %s after an error message, so a percent sign in it needs
// no doubling. It ends with its own newline because neither adds one.
const char usage[] =
    "Usage: varnocle [--mute]\n"
    "       varnocle --replay FILE [--check]\n"
    "       varnocle --help | --version | --records | --replays\n"
    "\n"
    "A paddle game seen through a sheet of moulded glass: return the ball against\n"
    "the computer's paddle; three points win a level, three for the computer send\n"
    "you back to level 0.\n"
    "\n"
    "  mouse         moves your paddle (the pointer is held at the paddle)\n"
    "  Up/Down, W/S  move it too; so do a game controller's left stick and d-pad\n"
    "  left button   held as the ball meets your paddle, returns it faster;\n"
    "                so does Space, or a controller's A or right trigger\n"
    "  P             pauses and resumes (leaving the window pauses too, and so\n"
    "                does unplugging the controller you play with); Start too.\n"
    "                Paused, a menu holds the records, the replays, the sound,\n"
    "                the rumble, full screen and the controls\n"
    "  A             moves up one level at once\n"
    "  M             mutes and unmutes the sound (--mute starts muted); Back too\n"
    "  F11           full screen and back (so does Alt+Enter)\n"
    "  Escape        quits, as closing the window does\n"
    "\n"
    "Whichever you moved last moves the paddle. A controller rumbles lightly on a\n"
    "hard return and a lost point; the pause menu (or 'rumble = off' in the\n"
    "settings) stops it.\n"
    "\n"
    "Full screen and the sound's mute are kept for the next start; --mute starts\n"
    "muted this once. The records (highest level, longest rally) show in the\n"
    "pause menu and with --records.\n"
    "\n"
    "Every run is kept as a replay that plays back to the bit: the last ten and\n"
    "the one that reached the highest level. --replays lists them.\n"
    "\n"
    "  --replay FILE          plays a replay in the window at real speed; P pauses,\n"
    "                         the right arrow or right button plays four times\n"
    "                         faster while held, Escape stops\n"
    "  --replay FILE --check  plays it with no window and no sound, as fast as it\n"
    "                         goes (no display needed where an off-screen OpenGL\n"
    "                         context can be had)\n"
    "Both end with 'replay matched: N frames' (exit status 0), or the frame and the\n"
    "field where the game first went another way (exit status 1).\n"
    "\n"
    "Needs a display and OpenGL 2.0 with GLSL 1.20 and EXT_framebuffer_object.\n"
    "Without a sound device it plays on silently.\n";

}  // namespace

// Settles the command line first, then plays. The options that print or replay return early,
// before main loads the player's files or starts a tape. A normal run keeps a fixed order: quit
// signals, player's files, mute, recording, start-up, main loop, then the files closed and the
// game shut down.
int main(int argc, char** argv)
{
    StartProcess();
    const auto argumentIs = [&](int index, const char* option) {
        // The count is tested before argv is read, so an absent argument compares as false: a
        // plain start has argc 1, and asking for argument 1 reads no string.
        return argc > index && std::strcmp(argv[index], option) == 0;
    };
    // The exact count matters: --help with anything after it falls through to the one-argument
    // message and status 2.
    if (argc == 2 && argumentIs(1, "--help")) {
        std::fputs(usage, stdout);
        return EXIT_SUCCESS;
    }
    if (argc == 2 && argumentIs(1, "--version")) {
        // The two literals join at compile time, so VARNOCLE_VERSION must be a quoted string; puts
        // adds the newline.
        std::puts("varnocle " VARNOCLE_VERSION);
        return EXIT_SUCCESS;
    }
    if (argc == 2 && argumentIs(1, "--records")) return printRecords();
    if (argc == 2 && argumentIs(1, "--replays")) return printReplays();
    // No count in this test, so --replay without a file gets its own message instead of the
    // unknown-argument one.
    if (argumentIs(1, "--replay")) {
        if (argc == 3 || (argc == 4 && argumentIs(3, "--check"))) {
            InstallQuitSignals();
            // Four arguments can only mean --check here, since the test above lets no other fourth
            // through. The replay's result becomes the exit status.
            return argc == 4 ? checkReplay(argv[2]) : watchReplay(argv[2]);
        }
        std::fprintf(stderr, "varnocle: --replay takes a file, and --check after it at most\n%s", usage);
        // Status 2 marks a wrong command line, apart from the 1 the help gives for a replay that
        // went another way.
        return 2;
    }
    if (argc > 2) {
        std::fprintf(stderr, "varnocle: takes one argument at most\n%s", usage);
        return 2;
    }
    const bool muteThisRun = argc == 2 && std::strcmp(argv[1], "--mute") == 0;
    if (argc == 2 && !muteThisRun) {
        std::fprintf(stderr, "varnocle: unknown argument %s\n%s", printableQuoted(argv[1]).c_str(), usage);
        return 2;
    }

    InstallQuitSignals();
    loadPlayerFiles();
    // On top of the stored mute, and for this run only: the settings keep what
    // the player chose with M, not what a launcher passed.
    if (muteThisRun) setSoundMuted(true);
    // Every run is recorded from its seed on; the writer of the player's files
    // keeps the replay.
    startTapeRecording();
    if (startGame()) {
        restorePlayerWindow();
        usePauseMenu(true);
        runMainLoop();
    }
    // Reached when startGame fails as well, so both calls also run after a start that did not
    // succeed.
    closePlayerFiles();
    shutdownGame();
    return EXIT_SUCCESS;
}
