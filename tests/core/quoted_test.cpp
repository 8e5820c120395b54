// Paths and arguments in messages: one line, control bytes escaped, the quote
// escaped, and backslashes as the system's paths have them.
#include <gtest/gtest.h>

#include <string>

#include "core/quoted.h"

TEST(Quoted, EscapesControlsAndTheQuoteAndBackslashesWhereNamesHoldThem)
{
    const struct {
        const char* text;
        const char* escaped;  // a system whose names may hold a backslash
        const char* kept;     // Windows, where the backslash separates folders
    } cases[] = {
        {"C:\\users\\me\\AppData\\Roaming\\Varnocle\\records",
         "'C:\\\\users\\\\me\\\\AppData\\\\Roaming\\\\Varnocle\\\\records'",
         "'C:\\users\\me\\AppData\\Roaming\\Varnocle\\records'"},
        {"/home/me/it's", "'/home/me/it\\'s'", "'/home/me/it\\'s'"},
        {"a\nb\tc\rd\x01\x7f", "'a\\nb\\tc\\rd\\x01\\x7F'", "'a\\nb\\tc\\rd\\x01\\x7F'"},
        {"C:\\new\\x41", "'C:\\\\new\\\\x41'", "'C:\\new\\x41'"},
        {"caf\xc3\xa9 \xff", "'caf\xc3\xa9 \\xFF'", "'caf\xc3\xa9 \\xFF'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(printableQuoted(c.text, Backslashes::Escaped), c.escaped);
        EXPECT_EQ(printableQuoted(c.text, Backslashes::Kept), c.kept);
        // This build's own messages, as the system it is for reads paths.
#if defined(_WIN32)
        EXPECT_EQ(printableQuoted(c.text), c.kept);
#else
        EXPECT_EQ(printableQuoted(c.text), c.escaped);
#endif
    }
}
