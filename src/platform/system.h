// Inside the platform layer only: what each operating system's folder gives
// the portable code, beside the interfaces the game calls itself
// (quit_signals.h, saved_files.h) and the desktop's answers (desktop.h).
// On Linux posix/ and linux/ provide them, with x11/ and wayland/ behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

// The system's millisecond counter, 32 bits, wrapping: what Milliseconds
// returns while no test drives the clock.
std::uint32_t systemMilliseconds();

// Brings SDL's video up on a driver that shows windows, or ends the game with
// its line naming the display and why it cannot be used.
void startVideo();

// The game window, so that the display's errors about it say the window has
// gone and a lost connection to the display is noticed; null forgets it.
void watchDisplay(SDL_Window* window);

// Ends the game with its line when the connection to the display has failed.
void checkDisplayConnection();

// Shows the message of a failure that ends the game (stderr has had its line)
// where a player without a console sees it.
void showFatalMessage(const std::string& message);

// Asks the display to say when it has shown the frame about to be presented
// and would take another (a Wayland compositor's frame callback); nothing
// where it need not be asked.
void askDisplayForNextFrame();

// Whether the display has said so since the last ask; true where nothing was
// asked or nothing need be. Never waits. Start-up's unpaced frames wait for it:
// a swap made sooner may wait in the graphics driver until the display gives a
// buffer back, once a repaint.
bool displayTakesFrame();

// Whether Escape is the pause key instead of the quit key: in a browser's
// page, which a game cannot close and where the browser takes Escape to give
// the pointer back. The game sees P, and a replay keeps P.
bool escapePauses();

// Makes current an OpenGL context that needs no display at all (no window, no
// surface: the game draws into framebuffer objects), where the system offers
// one; else false with the reason in fault.
bool openDisplaylessContext(std::string& fault);
void closeDisplaylessContext();

// The player's files. What they mean, where a damaged one goes, how links and
// the player's attributes are kept and every message are the same on every
// system (saved_files.cpp); a system gives the calls below and nothing more.
// Each keeps its own reasons in the system's words; the policy tells apart
// only the few failures it acts on.

enum class SavedFile;

// A file, a folder's lock: a file descriptor, or a Windows HANDLE.
using SystemHandle = std::intptr_t;
inline constexpr SystemHandle NO_SYSTEM_HANDLE = -1;

struct SystemFault {
    enum class Kind {
        Other,
        Missing,    // nothing by that name (or no folder on the way)
        Exists,     // the name is taken: a rename that would replace it did not
        NotFolder,  // a name on the way is no folder
        Busy,       // another program holds the lock
    };
    Kind kind = Kind::Other;
    std::string reason;  // the system's own words, for the end of a message
};

// The bits of a file the player may have set and its replacement keeps: the
// permission bits, or Windows' read-only and hidden attributes. Known for a
// regular file only.
struct KeptAttributes {
    bool known = false;
    std::uint32_t bits = 0;
};

// What stands at a path, a link not followed.
enum class PathLook {
    Nothing,      // no such name: nothing kept there so far
    Unreachable,  // a folder on the way is no folder, or cannot be entered
    Link,
    Directory,  // a folder (Windows' headers take the word for a type of their own)
    Something,  // a file, a device, a FIFO
};

// What an open file is.
enum class OpenKind { Regular, Directory, Other, Failed };

// The outcome of replaceFile.
enum class Replaced { Done, NotWritten, NotPlaced };

// The game's own folder for a file (the replays' is in that of the records),
// or empty with the whole fault (no home, no application data folder).
std::string savedFolder(SavedFile file, std::string& fault);

// The character between a folder's name and a name inside it.
char pathSeparator();

// Makes every missing folder of path, private to the player where the system
// has such a thing; false with the folder at fault in at.
bool makeFolders(const std::string& path, std::string& at, SystemFault& why);

// What stands at path; for Unreachable the whole fault, naming the one folder
// at fault.
PathLook lookAtPath(const std::string& path, std::string& fault);

// What a link says it leads to, as the player would read it; empty where the
// system does not tell.
std::string linkText(const std::string& path);

// The final path of what the link at path leads to, and whether that is a
// regular file; empty when it leads to nothing that can be reached.
std::string linkEnd(const std::string& path, bool& regular, SystemFault& why);

// The attributes of the regular file at path (a link is not followed).
KeptAttributes fileAttributes(const std::string& path);

// A folder's lock: opened once, then taken without waiting (Busy while another
// program holds it). slot tells the locks in one folder apart (Windows locks
// a byte of a file; POSIX the whole folder, once a process). A system whose
// filesystem keeps no locks takes it without one: writing whole still holds.
bool openFolderLock(const std::string& folder, SystemHandle& lock, SystemFault& why);
bool takeFolderLock(SystemHandle lock, unsigned slot, SystemFault& why);
void releaseFolderLock(SystemHandle lock, unsigned slot);

// Reading a whole file: open, without ever blocking (a FIFO or a device is
// not waited on), and following links; a folder opens too. Then its kind and
// size, then reads until readSome gives 0 (the end) or -1 (a fault).
SystemHandle openToRead(const std::string& path, SystemFault& why);
OpenKind openFileKind(SystemHandle file, std::uint64_t& size, SystemFault& why);
long long readSome(SystemHandle file, char* into, std::size_t room, SystemFault& why);
void closeFile(SystemHandle file);

// Replaces the file at path by bytes, whole or not at all: a temporary file
// beside it, given attributes where they are known, flushed to disk, put in
// its place and the move itself flushed. In the game's own folder (ownFolder)
// the temporary file has a name of its own and whatever holds it goes (a link
// itself, never what it leads to); in another folder each write takes a fresh
// name and removes nothing.
Replaced replaceFile(const std::string& path, const std::string& bytes, bool ownFolder, KeptAttributes attributes,
                     SystemFault& why);

// Renames from to to, never over anything standing there (Exists), and
// flushes the rename to disk.
bool renameWithoutReplacing(const std::string& from, const std::string& to, SystemFault& why);

bool removeFile(const std::string& path, SystemFault& why);

// Every name in a folder; none when it cannot be listed.
std::vector<std::string> folderNames(const std::string& folder);
