// Files between the player and the page. The page's storage is out of the
// player's reach, so a replay goes out as a download, and comes in through
// the browser's file picker or dropped on the page. A file that comes in is
// copied into the page's memory under a name of our own making and handed to
// the game as SDL hands over a file dropped on a desktop window; the game's
// reader judges it like any file from outside.
#include <SDL.h>
#include <emscripten.h>

#include <string>

#include "platform/file_transfer.h"
#include "platform/web/page.h"

namespace {

// Far above any replay's size: the reader names its own limit for what is
// larger, and no more than this is ever held in the page for it.
constexpr int ARRIVAL_LIMIT = 32 << 20;
constexpr int PATH_ROOM = 256;

// JavaScript, which clang-format would take for C++.
// clang-format off
EM_JS(void, installFileArrivals, (int limit), {
    if (Module.varnocleArrivals) return;
    Module.varnocleArrivals = [];
    var count = 0;
    // The file's own name, kept to letters, digits and a few signs, and short.
    var arrive = function (file) {
        var name = String(file.name).replace(/[^A-Za-z0-9._ -]/g, "_").slice(-80) || "file";
        file.slice(0, limit).arrayBuffer().then(function (bytes) {
            var folder = "/tmp/opened-" + (++count);
            FS.mkdirTree(folder);
            FS.writeFile(folder + "/" + name, new Uint8Array(bytes));
            Module.varnocleArrivals.push(folder + "/" + name);
            _varnocleFileArrived();
        }).catch(function (error) { console.warn("varnocle: cannot read the file", error); });
    };
    var picker = document.createElement("input");
    picker.type = "file";
    picker.style.display = "none";
    picker.addEventListener("change", function () {
        if (picker.files.length > 0) arrive(picker.files[0]);
        picker.value = "";
    });
    document.body.appendChild(picker);
    Module.varnoclePicker = picker;
    window.addEventListener("dragover", function (event) { event.preventDefault(); });
    window.addEventListener("drop", function (event) {
        event.preventDefault();
        var files = event.dataTransfer ? event.dataTransfer.files : [];
        if (files.length > 0) arrive(files[files.length - 1]);
    });
});

EM_JS(int, takeArrival, (char* path, int room), {
    var next = Module.varnocleArrivals && Module.varnocleArrivals.shift();
    if (!next || lengthBytesUTF8(next) >= room) return 0;
    stringToUTF8(next, path, room);
    return 1;
});

EM_JS(void, openPicker, (), {
    if (Module.varnoclePicker) Module.varnoclePicker.click();
});

EM_JS(void, download, (const char* path), {
    var file = UTF8ToString(path);
    var bytes;
    try { bytes = FS.readFile(file); } catch (error) { console.warn("varnocle: cannot read " + file); return; }
    var link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = file.slice(file.lastIndexOf("/") + 1);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
});
// clang-format on

}  // namespace

// The page calls this when a file has come in: it joins SDL's events as a drop.
extern "C" EMSCRIPTEN_KEEPALIVE void varnocleFileArrived()
{
    char path[PATH_ROOM];
    while (takeArrival(path, PATH_ROOM) != 0) {
        SDL_Event event{};
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(path);
        event.drop.windowID = 0;
        if (event.drop.file != nullptr && SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
    }
}

void WatchFileArrivals()
{
    installFileArrivals(ARRIVAL_LIMIT);
}

bool FileTransferOffered()
{
    return true;
}

void OfferDownload(const std::string& path)
{
    download(path.c_str());
}

void AskForFileToOpen()
{
    openPicker();
}
