#include "support/game_invariants.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every field of the record, for the checks that walk all of them.
template <typename Visit>
void forEachField(const GameState& a, const GameState& b, Visit&& visit)
{
    visit("screenWidth", a.screenWidth, b.screenWidth);
    visit("screenHeight", a.screenHeight, b.screenHeight);
    visit("centerX", a.centerX, b.centerX);
    visit("centerY", a.centerY, b.centerY);
    visit("ballX", a.ballX, b.ballX);
    visit("ballY", a.ballY, b.ballY);
    visit("ballVX", a.ballVX, b.ballVX);
    visit("ballVY", a.ballVY, b.ballVY);
    visit("serveCountdown", a.serveCountdown, b.serveCountdown);
    visit("ballPulse", a.ballPulse, b.ballPulse);
    visit("cpuPaddleY", a.cpuPaddleY, b.cpuPaddleY);
    visit("cpuPaddleVY", a.cpuPaddleVY, b.cpuPaddleVY);
    visit("cpuMaxSpeed", a.cpuMaxSpeed, b.cpuMaxSpeed);
    visit("cpuDamping", a.cpuDamping, b.cpuDamping);
    visit("playerPaddleY", a.playerPaddleY, b.playerPaddleY);
    visit("playerScore", a.playerScore, b.playerScore);
    visit("cpuScore", a.cpuScore, b.cpuScore);
    visit("level", a.level, b.level);
    visit("backgroundZoom", a.backgroundZoom, b.backgroundZoom);
    visit("targetSize", a.targetSize, b.targetSize);
    visit("rallyHits", int{a.rallyHits}, int{b.rallyHits});
    visit("bonusState", int{a.bonusState}, int{b.bonusState});
    visit("bonusFade", a.bonusFade, b.bonusFade);
    visit("ballGravity", a.ballGravity, b.ballGravity);
    visit("paused", int{a.paused}, int{b.paused});
    visit("tintA.r", a.tintA.r, b.tintA.r);
    visit("tintA.g", a.tintA.g, b.tintA.g);
    visit("tintA.b", a.tintA.b, b.tintA.b);
    visit("tintB.r", a.tintB.r, b.tintB.r);
    visit("tintB.g", a.tintB.g, b.tintB.g);
    visit("tintB.b", a.tintB.b, b.tintB.b);
}

}  // namespace

::testing::AssertionResult gameInvariantsHold(const GameState& s)
{
    std::ostringstream breaches;
    auto require = [&breaches](bool holds, const char* what) {
        if (!holds) breaches << " " << what << ";";
    };
    require(s.serveCountdown >= 16 && s.serveCountdown <= 128, "16 <= serveCountdown <= 128");
    require(s.level >= 0, "level >= 0");
    require(s.cpuMaxSpeed == 10 + 4 * s.level, "cpuMaxSpeed == 10 + 4 * level");
    require(s.playerScore >= 0 && s.playerScore <= 2, "0 <= playerScore <= 2");
    require(s.cpuScore >= 0 && s.cpuScore <= 2, "0 <= cpuScore <= 2");
    require(s.cpuPaddleY >= 0.0f && s.cpuPaddleY <= static_cast<float>(s.screenHeight),
            "0 <= cpuPaddleY <= screenHeight");
    require(s.targetSize >= 16.0f && s.targetSize < 768.1f, "16 <= targetSize < 768.1");
    require(s.bonusState <= 2, "bonusState in 0..2");
    require(s.paused <= 1, "paused is 0 or 1");
    forEachField(s, s, [&breaches](const char* name, auto value, auto) {
        if constexpr (std::is_same_v<decltype(value), float>) {
            if (!std::isfinite(value)) breaches << " " << name << " not finite;";
        }
    });

    const std::string text = breaches.str();
    if (text.empty()) return ::testing::AssertionSuccess();
    std::ostringstream state;
    forEachField(s, s, [&state](const char* name, auto value, auto) { state << " " << name << "=" << value; });
    return ::testing::AssertionFailure() << "broken:" << text << "\nstate:" << state.str();
}

std::uint64_t addToStateDigest(std::uint64_t digest, const GameState& s)
{
    forEachField(s, s, [&digest](const char*, auto value, auto) {
        std::uint32_t bits;
        if constexpr (std::is_same_v<decltype(value), float>)
            std::memcpy(&bits, &value, sizeof bits);
        else
            bits = static_cast<std::uint32_t>(value);
        for (int byte = 0; byte < 4; ++byte) {
            digest ^= (bits >> (8 * byte)) & 0xFFu;
            digest *= 0x100000001b3ull;
        }
    });
    return digest;
}

::testing::AssertionResult sameGameState(const GameState& expected, const GameState& actual)
{
    std::ostringstream differences;
    forEachField(expected, actual, [&differences](const char* name, auto a, auto b) {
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
