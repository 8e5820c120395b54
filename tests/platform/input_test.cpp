/*
 * Injects SDL events and reads them back through the input queries, with no frame run in between.
 * Reading a key's count or the close request uses it up, so the order of the expectations matters.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "support/gl_test.h"
#include "support/input_events.h"

using InputTest = GLTest;

TEST_F(InputTest, KeyHitCountsPressesSinceTheLastQueryOfThatKey)
{
    tapKey(SDLK_p);
    tapKey(SDLK_p);
    tapKey(SDLK_a);
    EXPECT_EQ(KeyHit('P'), 2);
    EXPECT_EQ(KeyHit('P'), 0);
    EXPECT_EQ(KeyHit('A'), 1);  // other keys keep their own count
    EXPECT_EQ(KeyHit('A'), 0);
}

TEST_F(InputTest, AHeldKeyCountsOnceWhateverTheRepeats)
{
    pushKey(SDLK_ESCAPE, true);
    pushKey(SDLK_ESCAPE, true, true);  // auto-repeat
    pushKey(SDLK_ESCAPE, true);        // a second down without an up in between
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 1);
    // The count was just read, but the key is still held, so a further repeat must add nothing.
    pushKey(SDLK_ESCAPE, true, true);
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 0);
    pushKey(SDLK_ESCAPE, false);
    pushKey(SDLK_ESCAPE, true);
    EXPECT_EQ(KeyHit(KEY_ESCAPE), 1);
}

TEST_F(InputTest, LettersAndDigitsUseTheirUpperCaseCodes)
{
    tapKey(SDLK_z);
    tapKey(SDLK_7);
    EXPECT_EQ(KeyHit('Z'), 1);
    EXPECT_EQ(KeyHit('7'), 1);
    // Codes outside the key range, negative ones included, must give 0.
    EXPECT_EQ(KeyHit(0), 0);
    EXPECT_EQ(KeyHit(256), 0);
    EXPECT_EQ(KeyHit(-5), 0);
}

TEST_F(InputTest, MouseReportsTheLastMovementAndTheButtonsByGameNumber)
{
    pushMouseMotion(100, 250);
    pushMouseMotion(100, -40);  // captured while a button is held: outside the window
    pushMouseButton(SDL_BUTTON_LEFT, true);
    pushMouseButton(SDL_BUTTON_MIDDLE, true);
    EXPECT_EQ(MouseY(), -40);
    EXPECT_TRUE(MouseButtonDown(1));
    // SDL numbers the middle button 2, but the game's number for it is 3, so 2 must stay up here.
    EXPECT_FALSE(MouseButtonDown(2));
    EXPECT_TRUE(MouseButtonDown(3));
    EXPECT_FALSE(MouseButtonDown(4));
    pushMouseButton(SDL_BUTTON_LEFT, false);
    EXPECT_FALSE(MouseButtonDown(1));
}

TEST_F(InputTest, LosingFocusClearsKeysAndButtonsButKeepsThePointer)
{
    pushMouseMotion(100, 300);
    pushKey(SDLK_a, true);
    pushMouseButton(SDL_BUTTON_LEFT, true);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    // The press was never queried, so 0 shows that losing focus drops waiting counts too.
    EXPECT_EQ(KeyHit('A'), 0);
    EXPECT_FALSE(MouseButtonDown(1));
    EXPECT_EQ(MouseY(), 300);
    // The key's release was lost with the focus; a new press must still count.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    // If the key were still marked as held, this down would pass for a repeat and count 0.
    pushKey(SDLK_a, true);
    EXPECT_EQ(KeyHit('A'), 1);
}

TEST_F(InputTest, ACloseRequestIsReportedOnce)
{
    EXPECT_FALSE(TerminateRequested());
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // Two requests before one query merge: the first read gives true, the second false.
    pushQuit();
    EXPECT_TRUE(TerminateRequested());
    EXPECT_FALSE(TerminateRequested());
}
