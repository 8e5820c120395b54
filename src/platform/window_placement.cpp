#include "platform/window_placement.h"

#include <algorithm>
#include <cmath>

#include "platform/system.h"

namespace {

// A window smaller than this shows too little of the game to play it.
constexpr int SMALLEST_PLAYABLE_W = 160;
constexpr int SMALLEST_PLAYABLE_H = 120;

// How often the desktop is looked at: often while the window is on its way
// somewhere, seldom otherwise (a look is a handful of round trips to the server).
constexpr Uint32 LOOK_INTERVAL_MS = 250;
constexpr Uint32 SETTLING_LOOK_INTERVAL_MS = 40;
// How long a window manager gets to bring a window back from full screen.
constexpr Uint32 RESTORE_TIME_MS = 3000;

struct Extents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// What the last look found.
struct DesktopView {
    bool managed = false;  // a window manager runs
    SDL_Rect screen{};     // the monitor the window is on
    SDL_Rect work{};       // its part left free by panels
    Extents frame{};       // the manager's frame; zero without a manager or until it says
    bool frameKnown = false;
    SDL_Rect client{};  // the window's own pixels on the screen
    bool viewable = false;
};

int gameFrameWidth = 1;
int gameFrameHeight = 1;
DesktopView seen{};
DesktopView judged{};  // what the window was last fitted to
bool looked = false;
bool dirty = false;
Uint32 nextLook = 0;
Uint32 settleUntil = 0;  // until then the window is moving on our request: look often, judge nothing

bool fullScreen = false;  // as the window last stood
SDL_Rect windowed{};      // where the window was before full screen
Extents windowedFrame{};  // and its frame then: a manager draws none around full screen
bool windowedKnown = false;
SDL_Rect restoreTarget{};  // where the window goes back to after full screen
Uint32 restoreUntil = 0;   // 0: nothing to restore
SDL_Rect lastFit{};        // the place the window was last fitted to

bool sameRect(const SDL_Rect& a, const SDL_Rect& b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool sameExtents(const Extents& a, const Extents& b)
{
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

bool later(Uint32 now, Uint32 due)
{
    return static_cast<Sint32>(now - due) >= 0;
}

DesktopView lookAt(SDL_Window* window)
{
    DesktopView view;
    view.managed = WindowManagerRunning(window);
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    if (!DesktopScreenArea(window, &view.screen) && SDL_GetDisplayBounds(display, &view.screen) != 0)
        view.screen = SDL_Rect{0, 0, gameFrameWidth, gameFrameHeight};
    if (DesktopClientArea(window, &view.client)) {
        view.viewable = DesktopWindowViewable(window);
        // A manager that has left may leave its word on the frame and the panels behind.
        if (view.managed) {
            view.frameKnown =
                DesktopFrameExtents(window, &view.frame.left, &view.frame.right, &view.frame.top, &view.frame.bottom);
            // A manager that does not say (weston) still frames the window
            // in a window of its own: all of that is kept on the screen.
            if (!view.frameKnown)
                view.frameKnown = DesktopParentFrame(window, &view.frame.left, &view.frame.right, &view.frame.top,
                                                     &view.frame.bottom);
            if (!DesktopWorkArea(window, &view.work)) view.work = view.screen;
        } else {
            view.work = view.screen;
        }
    } else {
        SDL_GetWindowPosition(window, &view.client.x, &view.client.y);
        SDL_GetWindowSize(window, &view.client.w, &view.client.h);
        const Uint32 flags = SDL_GetWindowFlags(window);
        view.viewable = (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
        if (SDL_GetDisplayUsableBounds(display, &view.work) != 0) view.work = view.screen;
        view.frameKnown = SDL_GetWindowBordersSize(window, &view.frame.top, &view.frame.left, &view.frame.bottom,
                                                   &view.frame.right) == 0;
    }
    if (!view.frameKnown) view.frame = Extents{};
    // Panels lie on the screen; a work area reaching past it (an old one after
    // the screen shrank) counts only where the two meet.
    SDL_Rect both;
    view.work = SDL_IntersectRect(&view.work, &view.screen, &both) ? both : view.screen;
    return view;
}

// The largest size of the frame's shape that fits the area, at most the frame's own.
SDL_Point fittingSize(int areaWidth, int areaHeight)
{
    if (areaWidth >= gameFrameWidth && areaHeight >= gameFrameHeight) return SDL_Point{gameFrameWidth, gameFrameHeight};
    const double scale =
        std::min(static_cast<double>(areaWidth) / gameFrameWidth, static_cast<double>(areaHeight) / gameFrameHeight);
    return SDL_Point{std::max(1, static_cast<int>(std::lround(gameFrameWidth * scale))),
                     std::max(1, static_cast<int>(std::lround(gameFrameHeight * scale)))};
}

// The window's client area, frame included, centred on the usable area.
SDL_Rect fittedPlacement(const DesktopView& view)
{
    const Extents& f = view.frame;
    const SDL_Rect room{view.work.x + f.left, view.work.y + f.top, view.work.w - f.left - f.right,
                        view.work.h - f.top - f.bottom};
    const SDL_Point size = fittingSize(std::max(1, room.w), std::max(1, room.h));
    return SDL_Rect{room.x + (room.w - size.x) / 2, room.y + (room.h - size.y) / 2, size.x, size.y};
}

// Whether the window at this client area, with its frame, lies wholly on the usable area.
bool frameInside(const DesktopView& view, const SDL_Rect& client)
{
    const Extents& f = view.frame;
    const SDL_Rect& w = view.work;
    return client.x - f.left >= w.x && client.y - f.top >= w.y && client.x + client.w + f.right <= w.x + w.w &&
           client.y + client.h + f.bottom <= w.y + w.h;
}

bool coversScreen(const DesktopView& view)
{
    const SDL_Rect& c = view.client;
    const SDL_Rect& s = view.screen;
    return c.x <= s.x && c.y <= s.y && c.x + c.w >= s.x + s.w && c.y + c.h >= s.y + s.h;
}

// Waits a moment for the window to leave the client area it had: a window
// manager carries requests out in its own time.
void awaitChange(SDL_Window* window, const SDL_Rect& before)
{
    for (int i = 0; i < 25; ++i) {
        SDL_Rect now;
        if (!DesktopClientArea(window, &now) || !sameRect(now, before)) return;
        SDL_Delay(8);
    }
}

// Moves the window's client area to (x, y), frame or not.
void moveClientTo(SDL_Window* window, int x, int y)
{
    if (!DesktopKnowsWindow(window)) {
        SDL_SetWindowPosition(window, x, y);
        return;
    }
    // A manager places the frame where the window asks to be; where one reads
    // the request otherwise, the second try makes up the difference.
    int requestX = x - seen.frame.left;
    int requestY = y - seen.frame.top;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SDL_Rect before;
        DesktopClientArea(window, &before);
        if (before.x == x && before.y == y) return;
        DesktopMoveWindow(window, requestX, requestY);
        awaitChange(window, before);
        SDL_Rect after;
        DesktopClientArea(window, &after);
        requestX += x - after.x;
        requestY += y - after.y;
    }
}

// Gives the window this client area.
void placeClient(SDL_Window* window, const SDL_Rect& target)
{
    SDL_Rect now = seen.client;
    if (DesktopKnowsWindow(window)) DesktopClientArea(window, &now);
    if (now.w != target.w || now.h != target.h) {
        SDL_SetWindowSize(window, target.w, target.h);
        if (DesktopKnowsWindow(window)) awaitChange(window, now);
    }
    moveClientTo(window, target.x, target.y);
    dirty = true;
}

// The windowed game by the rule it opened with: the whole window on the usable
// area, the largest client area of the frame's shape that fits. A window that
// already lies there at that size stays where it is.
void fitWindowed(SDL_Window* window)
{
    const SDL_Rect target = fittedPlacement(seen);
    const SDL_Rect& now = seen.client;
    if (now.w == target.w && now.h == target.h && frameInside(seen, now)) return;
    // A manager that places windows itself (weston) is asked once for each
    // place, not again at every look.
    if (sameRect(target, lastFit) && now.w == target.w && now.h == target.h) return;
    lastFit = target;
    placeClient(window, target);
}

// The game's own full screen, where no window manager makes one.
void coverScreen(SDL_Window* window)
{
    SDL_SetWindowSize(window, seen.screen.w, seen.screen.h);
    SDL_Rect now = seen.client;
    if (DesktopKnowsWindow(window)) awaitChange(window, now);
    if (DesktopKnowsWindow(window))
        DesktopMoveWindow(window, seen.screen.x, seen.screen.y);
    else
        SDL_SetWindowPosition(window, seen.screen.x, seen.screen.y);
    dirty = true;
}

void look(SDL_Window* window)
{
    seen = lookAt(window);
    if (!looked) judged = seen;
    looked = true;
}

}  // namespace

SDL_Rect windowPlacementFor(int width, int height)
{
    gameFrameWidth = width;
    gameFrameHeight = height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || (usable.w >= width && usable.h >= height))
        return SDL_Rect{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), width,
                        height};
    const SDL_Point size = fittingSize(usable.w, usable.h);
    return SDL_Rect{usable.x + (usable.w - size.x) / 2, usable.y + (usable.h - size.y) / 2, size.x, size.y};
}

void showGameWindow(SDL_Window* window, int width, int height)
{
    gameFrameWidth = width;
    gameFrameHeight = height;
    fullScreen = false;
    windowedKnown = false;
    restoreUntil = 0;
    settleUntil = 0;
    lastFit = SDL_Rect{};
    look(window);
    // A window manager that knows the desktop conventions says before the
    // window is mapped what frame it will draw: then the window is mapped in
    // its place at once.
    if (seen.managed && DesktopKnowsWindow(window)) {
        RequestDesktopFrameExtents(window);
        for (int i = 0; i < 30 && !seen.frameKnown; ++i) {
            SDL_Delay(10);
            look(window);
        }
        if (seen.frameKnown) fitWindowed(window);
    }
    SDL_ShowWindow(window);
    if (!seen.managed) {
        look(window);
        return;
    }
    // Others draw the frame only once the window is mapped, and may put the
    // window somewhere of their own choosing: wait for the frame, then fit.
    // Only a window system the game asks directly (X) tells it later: a
    // Wayland compositor has configured the window by the time it is shown,
    // and tells no client its frame (waiting for it there held every start-up
    // half a second).
    for (int i = 0; i < 50; ++i) {
        look(window);
        if ((seen.frameKnown && seen.viewable) || !DesktopKnowsWindow(window)) break;
        SDL_Delay(10);
    }
    lastFit = SDL_Rect{};  // mapped now: the manager has had its say on the place
    fitWindowed(window);
    look(window);
}

void forgetGameWindow()
{
    looked = false;
    fullScreen = false;
    windowedKnown = false;
    restoreUntil = 0;
}

void noteWindowEvent()
{
    dirty = true;
}

void followDesktop(SDL_Window* window)
{
    if (window == nullptr) return;
    const Uint32 now = SDL_GetTicks();
    const bool settling = !later(now, settleUntil) || restoreUntil != 0;
    if (looked && !dirty && !later(now, nextLook)) return;
    dirty = false;
    nextLook = now + (settling ? SETTLING_LOOK_INTERVAL_MS : LOOK_INTERVAL_MS);
    look(window);
    if (settling && restoreUntil == 0) return;
    if (restoreUntil != 0) {
        // Back from full screen: once the manager has let go of the window, it
        // goes where it was (or was fitted to).
        if (later(now, restoreUntil) || sameRect(seen.client, restoreTarget)) {
            restoreUntil = 0;
        } else if (!coversScreen(seen)) {
            placeClient(window, restoreTarget);
            look(window);
            if (sameRect(seen.client, restoreTarget)) restoreUntil = 0;
        }
        return;
    }

    // Changes are judged against the desktop of the last judgement, so none is
    // missed while the window was on its way.
    const DesktopView before = judged;
    judged = seen;

    const bool desktopChanged = !sameRect(before.screen, seen.screen) || !sameRect(before.work, seen.work) ||
                                before.managed != seen.managed || before.frameKnown != seen.frameKnown ||
                                !sameExtents(before.frame, seen.frame);
    // Whether the window is full screen is what the window shows, not what the
    // game last asked for.
    const bool covers = coversScreen(seen);
    if (!seen.managed) {
        // A manager that left drops a full-screen window back to a window;
        // without one, full screen is the game's own and follows the screen.
        if (fullScreen && before.managed && !covers) fullScreen = false;
        if (fullScreen && !sameRect(seen.client, seen.screen)) coverScreen(window);
    } else if (fullScreen && desktopChanged) {
        // The manager brings full screen to the new screen in its own time.
        settleUntil = now + 1000;
        return;
    } else if (fullScreen != covers) {
        // The manager (or its user) put the window in or out of full screen.
        fullScreen = covers;
        if (fullScreen) {
            windowed = before.client;
            windowedFrame = before.frame;
            windowedKnown = true;
        }
    }
    if (!fullScreen && desktopChanged) fitWindowed(window);
}

SDL_Point windowPixels(SDL_Window* window)
{
    if (looked && DesktopKnowsWindow(window)) return SDL_Point{seen.client.w, seen.client.h};
    SDL_Point size{gameFrameWidth, gameFrameHeight};
    if (window != nullptr) SDL_GL_GetDrawableSize(window, &size.x, &size.y);
    return size;
}

bool windowFullScreen()
{
    return fullScreen;
}

void enterFullScreen(SDL_Window* window)
{
    look(window);
    windowed = seen.client;
    windowedFrame = seen.frame;
    windowedKnown = true;
    restoreUntil = 0;
    // A flag left from a window manager that has gone (or from the manager's
    // own undoing of full screen) would make SDL ignore the request.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window, 0);
    if (seen.managed) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Nobody acts on the request without a window manager: cover the
        // screen by hand.
        coverScreen(window);
    }
    fullScreen = true;
    settleUntil = SDL_GetTicks() + 1000;
    dirty = true;
}

void leaveFullScreen(SDL_Window* window)
{
    look(window);
    // The old place if the window, frame and all, still lies on the screen
    // there; after the screen changed under it, a place fitted afresh.
    DesktopView back = seen;
    if (windowedKnown) back.frame = windowedFrame;
    const SDL_Rect target = windowedKnown && frameInside(back, windowed) ? windowed : fittedPlacement(back);
    // The window now suits this desktop: a change after this, even one that
    // comes while the manager still lets go, is judged against it.
    judged = back;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) SDL_SetWindowFullscreen(window, 0);
    fullScreen = false;
    if (seen.managed) {
        restoreTarget = target;
        restoreUntil = SDL_GetTicks() + RESTORE_TIME_MS;
    } else {
        placeClient(window, target);
    }
    settleUntil = SDL_GetTicks() + 300;
    dirty = true;
}

bool windowInView(SDL_Window* window)
{
    if (window == nullptr) return false;
    if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) return false;
    if (!looked) return true;
    if (!seen.viewable) return false;
    const SDL_Rect& c = seen.client;
    if (c.w < SMALLEST_PLAYABLE_W || c.h < SMALLEST_PLAYABLE_H) return false;
    SDL_Rect shown;
    if (!SDL_IntersectRect(&c, &seen.screen, &shown)) return false;
    return 10LL * shown.w * shown.h >= 1LL * c.w * c.h;
}
