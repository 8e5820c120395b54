/*
 * Holds the one global game record, sets its start-up values and turns it into bits and digests.
 * computeScreenCentre has to run before setStartingState, which places ball and paddle by the
 * centre. The digest goes through gameFieldBits, so both follow the order of forEachGameField.
 */
#include "game/game_state.h"

#include <cstring>
#include <type_traits>

#include "core/random.h"

GameState game;

void resetGameState()
{
    game = GameState{};
}

void computeScreenCentre()
{
    game.centerX = static_cast<int>(static_cast<float>(game.screenWidth) * 0.5f);
    game.centerY = static_cast<int>(static_cast<float>(game.screenHeight) * 0.5f);
}

void setStartingState()
{
    game.ballX = static_cast<float>(game.centerX);
    game.ballY = static_cast<float>(game.centerY);
    game.cpuPaddleY = static_cast<float>(game.centerY);
    game.cpuDamping = RandomFloat() * 0.48f;
    game.tintA = START_TINT_A;
    game.tintB = START_TINT_B;
}

void gameFieldBits(const GameState& state, std::uint32_t (&bits)[GAME_FIELD_COUNT])
{
    // Counts up unchecked through the array: a field added to forEachGameField needs
    // GAME_FIELD_COUNT raised with it.
    int field = 0;
    forEachGameField(state, state, [&bits, &field](const char*, auto value, auto) {
        if constexpr (std::is_same_v<decltype(value), float>)
            std::memcpy(&bits[field], &value, sizeof bits[field]);
        else
            bits[field] = static_cast<std::uint32_t>(value);
        ++field;
    });
}

std::uint64_t addToStateDigest(std::uint64_t digest, const GameState& state)
{
    std::uint32_t bits[GAME_FIELD_COUNT];
    gameFieldBits(state, bits);
    for (const std::uint32_t field : bits) {
        for (int byte = 0; byte < 4; ++byte) {
            // Bytes are taken by shifting, not from memory, so the machine's byte order does not
            // matter.
            digest ^= (field >> (8 * byte)) & 0xFFu;
            digest *= 0x100000001b3ull;
        }
    }
    return digest;
}
