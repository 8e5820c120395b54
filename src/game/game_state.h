// The one record of everything the game remembers from one frame to the next.
// Speeds are in pixels per frame and decay factors apply once per frame: there
// is no frame timer.
#pragma once

#include <cstdint>

struct Rgb {
    float r, g, b;
};

struct GameState {
    int screenWidth = 1024;
    int screenHeight = 768;
    int centerX = 512;  // trunc(screenWidth * 0.5), set once before the window opens
    int centerY = 384;
    float ballX = 512.0f;
    float ballY = 384.0f;
    float ballVX = -10.0f;
    float ballVY = 1.0f;
    int serveCountdown = 128;  // 16 means the ball is in play
    float ballPulse = 0.8f;
    float cpuPaddleY = 384.0f;
    float cpuPaddleVY = 0.0f;
    int cpuMaxSpeed = 10;
    float cpuDamping = 0.0f;  // random share in [0, 0.48), drawn at start-up
    float playerPaddleY = 0.0f;
    int playerScore = 0;
    int cpuScore = 0;
    int level = 0;
    float backgroundZoom = 0.5f;
    float targetSize = 16.0f;
    std::uint8_t rallyHits = 0;   // counts modulo 256
    std::uint8_t bonusState = 0;  // 0 idle, 1 appearing, 2 collectable
    float bonusFade = 0.0f;
    float ballGravity = 0.0f;
    std::uint8_t paused = 0;
    Rgb tintA = {0.0f, 0.5f, 0.2f};
    Rgb tintB = {0.0f, 0.4f, 0.4f};
};

extern GameState game;

inline constexpr Rgb START_TINT_A = {0.0f, 0.5f, 0.2f};
inline constexpr Rgb START_TINT_B = {0.0f, 0.4f, 0.4f};

// Every field of the record with its name, in the record's order, each taken
// from two records at once (pass one twice to walk it alone): for the digest
// below, the replays' reports of the first field that differs, and the tests.
template <typename Visit>
void forEachGameField(const GameState& a, const GameState& b, Visit&& visit)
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

inline constexpr int GAME_FIELD_COUNT = 31;

// Each field's 32 bits (a float's as they are, an integer's as an unsigned
// number), in the order above.
void gameFieldBits(const GameState& state, std::uint32_t (&bits)[GAME_FIELD_COUNT]);

// FNV-1a over every field's 32 bits, low byte first, fed one record at a time
// from STATE_DIGEST_START: one state, or a whole game's after each frame, in
// one number that the same game gives on every build and system.
inline constexpr std::uint64_t STATE_DIGEST_START = 0xcbf29ce484222325ull;
std::uint64_t addToStateDigest(std::uint64_t digest, const GameState& state);

// Back to the values the record holds before start-up runs.
void resetGameState();

// Centre of the screen, computed once before the window opens.
void computeScreenCentre();

// The start-up values set once the off-screen target exists: ball and computer
// paddle at the centre, the computer's random damping share, the two tints.
void setStartingState();
