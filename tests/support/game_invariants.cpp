/*
 * Judges game states for tests by walking their fields and gathering each problem as text in a
 * string stream. An empty text means success, so one failure lists all the breaches or differences
 * rather than just the first.
 */
#include "support/game_invariants.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Compares representations, not values: 0.0f and -0.0f differ here though == calls them equal, and
// a NaN matches a NaN with the same bits.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

::testing::AssertionResult gameInvariantsHold(const GameState& s)
{
    std::ostringstream breaches;
    // Notes a broken rule and carries on, so later rules are still checked.
    auto require = [&breaches](bool holds, const char* what) {
        if (!holds) breaches << " " << what << ";";
    };
    require(s.serveCountdown >= 16 && s.serveCountdown <= 128, "16 <= serveCountdown <= 128");
    require(s.level >= 0, "level >= 0");
    // The limit is tied exactly to the level: level 3 must give 10 + 4 * 3 = 22.
    require(s.cpuMaxSpeed == 10 + 4 * s.level, "cpuMaxSpeed == 10 + 4 * level");
    require(s.playerScore >= 0 && s.playerScore <= 2, "0 <= playerScore <= 2");
    require(s.cpuScore >= 0 && s.cpuScore <= 2, "0 <= cpuScore <= 2");
    require(s.cpuPaddleY >= 0.0f && s.cpuPaddleY <= static_cast<float>(s.screenHeight),
            "0 <= cpuPaddleY <= screenHeight");
    require(s.targetSize >= 16.0f && s.targetSize < 768.1f, "16 <= targetSize < 768.1");
    require(s.bonusState <= 2, "bonusState in 0..2");
    require(s.paused <= 1, "paused is 0 or 1");
    // The visitor takes a pair of values, so the same state is passed twice and the second value
    // is ignored. Taking the value by copy leaves a plain type, which lets the float test match.
    forEachGameField(s, s, [&breaches](const char* name, auto value, auto) {
        if constexpr (std::is_same_v<decltype(value), float>) {
            if (!std::isfinite(value)) breaches << " " << name << " not finite;";
        }
    });

    const std::string text = breaches.str();
    if (text.empty()) return ::testing::AssertionSuccess();
    std::ostringstream state;
    forEachGameField(s, s, [&state](const char* name, auto value, auto) { state << " " << name << "=" << value; });
    return ::testing::AssertionFailure() << "broken:" << text << "\nstate:" << state.str();
}

::testing::AssertionResult sameGameState(const GameState& expected, const GameState& actual)
{
    std::ostringstream differences;
    forEachGameField(expected, actual, [&differences](const char* name, auto a, auto b) {
        bool same;
        if constexpr (std::is_same_v<decltype(a), float>)
            same = sameBits(a, b);
        else
            same = a == b;
        if (!same) differences << " " << name << " " << a << " vs " << b << ";";
    });
    const std::string text = differences.str();
    if (text.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "differs:" << text;
}
