// Replays to and from the player where the game's own files are out of the
// player's reach: a browser's page keeps them in the browser's storage. There
// a replay is handed over as a download, and one is asked for through the
// browser's file picker. On the desktop the player has the folder itself, and
// drops a file on the window: neither is offered.
#pragma once

#include <string>

// Whether the two below do anything here.
bool FileTransferOffered();

// Hands the file over as a download under its own name.
void OfferDownload(const std::string& path);

// Shows the file picker. A file chosen arrives as a file dropped on the window
// does (TakeDroppedFile), and so does one dropped on the page.
void AskForFileToOpen();
