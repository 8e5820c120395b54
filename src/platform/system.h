// The contract of the system rooms, inside the platform layer only. Each
// system has its rooms under src/platform/ (cmake/rooms.cmake picks them): on
// Linux posix/ (what any POSIX system shares), linux/ (the XDG folders, the
// choice between X11 and Wayland), x11/, wayland/ and egl/; on Windows win32/.
// The portable platform code beside them (window, input, presentation, sound,
// the player's files' policy) is the same on every system.
//
// What a room provides, every one of it an UpperCamel verb:
//   the process        StartProcess                           (process.h)
//   quitting           InstallQuitSignals, QuitSignalReceived,
//                      HoldQuitSignalsInThisThread            (quit_signals.h)
//   time               SystemMilliseconds (below), LocalDateTime (local_time.h)
//   library noise      BeginStderrCapture, EndStderrCapture   (stderr_capture.h)
//   the display        StartVideo, WatchDisplay, CheckDisplayConnection,
//                      ShowFatalMessage, AskDisplayForNextFrame,
//                      DisplayTakesFrame, EscapePauses, LockPointer,
//                      OpenDisplaylessContext,
//                      CloseDisplaylessContext                (below)
//   the desktop        WindowHasInputFocus, WindowManagerRunning,
//                      DesktopKnowsWindow, DesktopClientArea,
//                      DesktopFrameExtents, RequestDesktopFrameExtents,
//                      DesktopWorkArea, DesktopScreenArea,
//                      DesktopWindowViewable, DesktopMoveWindow,
//                      DesktopParentFrame                     (below)
//   the player's files SavedFolder, PathSeparator, MakeFolders, LookAtPath,
//                      LinkText, LinkEnd, FileAttributes, OpenFolderLock,
//                      TakeFolderLock, ReleaseFolderLock, OpenToRead,
//                      OpenFileKind, ReadSome, CloseFile, WriteAndReplaceFile,
//                      RenameWithoutReplacing, RemoveFile, FolderNames (below)
// A new system is a new folder that gives all of these, and a line in
// cmake/rooms.cmake. SDL's own headers stay out of this one: the portable code
// shares its SDL state through the sdl_*.h headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Rect;

// The system's millisecond counter, 32 bits, wrapping: what Milliseconds
// returns while no test drives the clock.
std::uint32_t SystemMilliseconds();

// Brings SDL's video up on a driver that shows windows, or ends the game with
// its line naming the display and why it cannot be used.
void StartVideo();

// The game window, so that the display's errors about it say the window has
// gone and a lost connection to the display is noticed; null forgets it.
void WatchDisplay(SDL_Window* window);

// Ends the game with its line when the connection to the display has failed.
void CheckDisplayConnection();

// Shows the message of a failure that ends the game (stderr has had its line)
// where a player without a console sees it.
void ShowFatalMessage(const std::string& message);

// Asks the display to say when it has shown the frame about to be presented
// and would take another (a Wayland compositor's frame callback); nothing
// where it need not be asked.
void AskDisplayForNextFrame();

// Whether the display has said so since the last ask; true where nothing was
// asked or nothing need be. Never waits. Start-up's unpaced frames wait for it:
// a swap made sooner may wait in the graphics driver until the display gives a
// buffer back, once a repaint.
bool DisplayTakesFrame();

// Whether Escape is the pause key instead of the quit key: in a browser's
// page, which a game cannot close and where the browser takes Escape to give
// the pointer back. The game sees P, and a replay keeps P.
bool EscapePauses();

// Holds the pointer in the window while the game hides it, where the game
// cannot move it to the paddle (a browser's page: the pointer is locked, as
// the browser allows after the player's next click or key); elsewhere nothing,
// as MoveMouse holds it. Released by false.
void LockPointer(SDL_Window* window, bool locked);

// Makes current an OpenGL context that needs no display at all (no window, no
// surface: the game draws into framebuffer objects), where the system offers
// one; else false with the reason in fault.
bool OpenDisplaylessContext(std::string& fault);
void CloseDisplaylessContext();

// The desktop: what SDL does not tell about the desktop the window is on. x11/
// asks the X server; where the window is no X window (Wayland) and on other
// systems, the answers fall back to SDL's view.

// Whether the window holds the keyboard focus right now. SDL reports a lost
// focus a fifth of a second late on X; the server is asked instead.
bool WindowHasInputFocus(SDL_Window* window);

// Whether a window manager runs on the window's display. Without one nobody
// acts on a request for full screen, and the game must size the window itself.
bool WindowManagerRunning(SDL_Window* window);

// Where things are on the desktop, asked of the window system each time (SDL
// keeps its own copies, which go stale when the screen or the window manager
// changes). Each returns false where the window system cannot be asked
// directly (the window is no X window), and the caller goes by SDL's view.

// Whether the window system can be asked about the window directly (no round
// trip).
bool DesktopKnowsWindow(SDL_Window* window);

// The window's client area on the screen, as the server has it now.
bool DesktopClientArea(SDL_Window* window, SDL_Rect* area);

// The title bar and borders a window manager draws around the window
// (_NET_FRAME_EXTENTS); false until the manager has said.
bool DesktopFrameExtents(SDL_Window* window, int* left, int* right, int* top, int* bottom);

// Asks the window manager to say what frame it will give the window before the
// window is mapped (_NET_REQUEST_FRAME_EXTENTS).
void RequestDesktopFrameExtents(SDL_Window* window);

// The part of the screen that panels leave to windows (_NET_WORKAREA of the
// current desktop); false when no window manager publishes one.
bool DesktopWorkArea(SDL_Window* window, SDL_Rect* area);

// The monitor that holds the centre of the window (else the first one), or the
// whole screen where the server does not tell monitors apart.
bool DesktopScreenArea(SDL_Window* window, SDL_Rect* area);

// Whether the window is mapped and viewable: not minimised, not withdrawn.
bool DesktopWindowViewable(SDL_Window* window);

// Asks for the window to be moved to (x, y): the window itself without a window
// manager, else (as managers read the request) the top-left of its frame.
void DesktopMoveWindow(SDL_Window* window, int x, int y);

// The room a reparenting window manager's frame window takes around the
// window (its shadows too), for a manager that does not say what frame it
// draws; false when the window has no frame window.
bool DesktopParentFrame(SDL_Window* window, int* left, int* right, int* top, int* bottom);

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

// The outcome of WriteAndReplaceFile.
enum class Replaced { Done, NotWritten, NotPlaced };

// The game's own folder for a file (the replays' is in that of the records),
// or empty with the whole fault (no home, no application data folder).
std::string SavedFolder(SavedFile file, std::string& fault);

// The character between a folder's name and a name inside it.
char PathSeparator();

// Makes every missing folder of path, private to the player where the system
// has such a thing; false with the folder at fault in at.
bool MakeFolders(const std::string& path, std::string& at, SystemFault& why);

// What stands at path; for Unreachable the whole fault, naming the one folder
// at fault.
PathLook LookAtPath(const std::string& path, std::string& fault);

// What a link says it leads to, as the player would read it; empty where the
// system does not tell.
std::string LinkText(const std::string& path);

// The final path of what the link at path leads to, and whether that is a
// regular file; empty when it leads to nothing that can be reached.
std::string LinkEnd(const std::string& path, bool& regular, SystemFault& why);

// The attributes of the regular file at path (a link is not followed).
KeptAttributes FileAttributes(const std::string& path);

// A folder's lock: opened once, then taken without waiting (Busy while another
// program holds it). slot tells the locks in one folder apart (Windows locks
// a byte of a file; POSIX the whole folder, once a process). A system whose
// filesystem keeps no locks takes it without one: writing whole still holds.
bool OpenFolderLock(const std::string& folder, SystemHandle& lock, SystemFault& why);
bool TakeFolderLock(SystemHandle lock, unsigned slot, SystemFault& why);
void ReleaseFolderLock(SystemHandle lock, unsigned slot);

// Reading a whole file: open, without ever blocking (a FIFO or a device is
// not waited on), and following links; a folder opens too. Then its kind and
// size, then reads until ReadSome gives 0 (the end) or -1 (a fault).
SystemHandle OpenToRead(const std::string& path, SystemFault& why);
OpenKind OpenFileKind(SystemHandle file, std::uint64_t& size, SystemFault& why);
long long ReadSome(SystemHandle file, char* into, std::size_t room, SystemFault& why);
void CloseFile(SystemHandle file);

// Replaces the file at path by bytes, whole or not at all: a temporary file
// beside it, given attributes where they are known, flushed to disk, put in
// its place and the move itself flushed. In the game's own folder (ownFolder)
// the temporary file has a name of its own and whatever holds it goes (a link
// itself, never what it leads to); in another folder each write takes a fresh
// name and removes nothing.
Replaced WriteAndReplaceFile(const std::string& path, const std::string& bytes, bool ownFolder,
                             KeptAttributes attributes, SystemFault& why);

// Renames from to to, never over anything standing there (Exists), and
// flushes the rename to disk.
bool RenameWithoutReplacing(const std::string& from, const std::string& to, SystemFault& why);

bool RemoveFile(const std::string& path, SystemFault& why);

// Every name in a folder; none when it cannot be listed.
std::vector<std::string> FolderNames(const std::string& folder);
