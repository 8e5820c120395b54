// What the page tells the game besides SDL's events, inside the web room.
#pragma once

// Takes in files the player hands the page: chosen in the file picker, or
// dropped on the page (file_transfer.cpp).
void WatchFileArrivals();

// Watches for the tab hidden and the pointer's lock taken back by the browser
// (page_watch.cpp).
void WatchPage();

// Whether the page has left play since the game last held the pointer: the
// tab was hidden, or the browser took the pointer back (Escape, another
// window). The page's frames stop while it is hidden and the events come
// afterwards, by which time SDL's view of the focus is as it was.
bool PageLeftPlay();
