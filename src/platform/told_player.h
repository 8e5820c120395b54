// What the game tells the player about the player's files, the sound device or
// a controller. Such a line goes to stderr, where a terminal shows it, and is
// also kept for the game to show on its own screen: a player who started the
// game from an icon never sees stderr.
#pragma once

#include <string>

// Writes "varnocle: " and message as one line on stderr (control bytes and
// bytes that are not UTF-8 escaped, as printableLine does) and keeps that line
// for the screen, from any thread. At most TOLD_KEPT lines are kept a run;
// later ones still go to stderr.
void TellPlayer(const std::string& message);
inline constexpr int TOLD_KEPT = 64;

// The lines kept so far, oldest first, without the "varnocle: ". A line once
// kept stays, at the same address, until the game ends.
int ToldCount();
const char* ToldText(int index);
