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

// Back to the values the record holds before start-up runs.
void resetGameState();

// Centre of the screen, computed once before the window opens.
void computeScreenCentre();

// The start-up values set once the off-screen target exists: ball and computer
// paddle at the centre, the computer's random damping share, the two tints.
void setStartingState();
