// A page the player has left pauses the game as a desktop window that loses
// the focus does. The tab hidden stops the page's animation frames, so the
// game's loop stands still meanwhile, and by the time it runs again the focus
// and the visibility are back: the page notes that they went, and the next
// question about the focus hears it once. The pointer, locked while the game
// plays, is the browser's to take back (Escape, switching windows): that
// counts as leaving too, so the game is never left running without it.
#include <emscripten.h>

#include "platform/system.h"
#include "platform/web/page.h"

namespace {

// JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(void, installPageWatch, (), {
    if (Module.varnocleWatch) return;
    var watch = Module.varnocleWatch = { left: false, held: false, afterEscape: false };
    var canvas = Module.canvas;
    watch.lock = function () {
        if (!watch.held || watch.afterEscape || document.pointerLockElement === canvas || !canvas.requestPointerLock)
            return;
        var asked = canvas.requestPointerLock();
        if (asked && asked.catch) asked.catch(function () {});
    };
    document.addEventListener("visibilitychange", function () { if (document.hidden) watch.left = true; });
    document.addEventListener("pointerlockchange", function () {
        if (document.pointerLockElement !== canvas && watch.held) watch.left = true;
    });
    // The browser lets a page take the pointer at a click or a key; not at
    // Escape, with which the player takes it back. A lock asked for as the game
    // resumes at an Escape may be given and at once taken back by the browser,
    // which would pause the game again: after an Escape, the next click or
    // other key takes the pointer.
    var ask = function (event) {
        watch.afterEscape = event.key === "Escape";
        watch.lock();
    };
    window.addEventListener("mousedown", ask, true);
    window.addEventListener("keydown", ask, true);
});

EM_JS(int, takePageLeft, (), {
    var watch = Module.varnocleWatch;
    if (!watch) return 0;
    var left = watch.left || document.hidden;
    watch.left = false;
    return left ? 1 : 0;
});

// While the game does not hold the pointer, whatever left play before is past.
EM_JS(void, holdPointer, (int held), {
    var watch = Module.varnocleWatch;
    if (!watch || watch.held === (held !== 0)) return;
    watch.held = held !== 0;
    if (watch.held) {
        watch.lock();
    } else {
        watch.left = false;
        if (document.pointerLockElement === Module.canvas) document.exitPointerLock();
    }
});
// clang-format on

}  // namespace

void WatchPage()
{
    installPageWatch();
}

bool PageLeftPlay()
{
    return takePageLeft() != 0;
}

void LockPointer(SDL_Window*, bool locked)
{
    // Locked, the browser gives SDL the pointer's moves, and SDL adds them up
    // from where the game last put the pointer (MoveMouse), as the desktop's
    // pointer would have moved from there. SDL's relative mode is left off:
    // it asks for the lock only while the pointer is over the canvas.
    holdPointer(locked ? 1 : 0);
}
