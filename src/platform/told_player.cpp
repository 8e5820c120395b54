#include "platform/told_player.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "core/quoted.h"

namespace {

// Never destroyed: the writer of the player's files may still tell something
// while a fatal error ends the game. A deque keeps its lines where they are as
// it grows, so a text handed out stays valid.
std::mutex& toldMutex = *new std::mutex;
std::deque<std::string>& told = *new std::deque<std::string>;

}  // namespace

void TellPlayer(const std::string& message)
{
    const std::string line = printableLine(message);
    const std::lock_guard<std::mutex> hold(toldMutex);
    std::fprintf(stderr, "varnocle: %s\n", line.c_str());
    std::fflush(stderr);
    if (told.size() < static_cast<std::size_t>(TOLD_KEPT)) told.push_back(line);
}

int ToldCount()
{
    const std::lock_guard<std::mutex> hold(toldMutex);
    return static_cast<int>(told.size());
}

const char* ToldText(int index)
{
    const std::lock_guard<std::mutex> hold(toldMutex);
    if (index < 0 || index >= static_cast<int>(told.size())) return "";
    return told[static_cast<std::size_t>(index)].c_str();
}
