#include "app/kept_files.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/key_value_text.h"
#include "platform/quoted.h"
#include "platform/saved_files.h"

namespace {

constexpr std::int64_t LEVEL_LIMIT = std::numeric_limits<std::int32_t>::max();  // the game's level is an int
constexpr std::int64_t COUNT_LIMIT = std::numeric_limits<std::int64_t>::max();

// A value as it may appear in a message: a line of 60 KB is not repeated whole.
std::string shown(std::string_view value)
{
    constexpr std::size_t MOST = 40;
    if (value.size() <= MOST) return printableQuoted(value);
    return printableQuoted(value.substr(0, MOST)) + "...";
}

std::string lineOf(const KeyValueEntry& entry)
{
    return "line " + std::to_string(entry.line) + ": ";
}

bool readSwitch(const KeyValueEntry& entry, bool& on, std::string& damage)
{
    std::string word;
    for (const char c : entry.value) word += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (word == "on" || word == "yes" || word == "true" || word == "1") {
        on = true;
        return true;
    }
    if (word == "off" || word == "no" || word == "false" || word == "0") {
        on = false;
        return true;
    }
    damage = lineOf(entry) + printableQuoted(entry.key) + " must be on or off, not " + shown(entry.value);
    return false;
}

// Decimal digits only: no sign, no spaces, nothing after; at most limit.
bool readCount(const KeyValueEntry& entry, std::int64_t limit, std::int64_t& count, std::string& damage)
{
    const std::string& value = entry.value;
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    const bool digitsOnly = !value.empty() && value[0] >= '0' && value[0] <= '9' && end == value.data() + value.size();
    if (digitsOnly && error == std::errc() && number <= static_cast<std::uint64_t>(limit)) {
        count = static_cast<std::int64_t>(number);
        return true;
    }
    damage = lineOf(entry) + printableQuoted(entry.key) + " must be a whole number from 0 to " + std::to_string(limit) +
             ", not " + shown(value);
    return false;
}

// One entry of each file: false for a key the game does not know.
bool readSetting(const KeyValueEntry& entry, Settings& settings, std::string& damage)
{
    if (entry.key == "fullscreen") {
        readSwitch(entry, settings.fullScreen, damage);
        return true;
    }
    if (entry.key == "muted") {
        readSwitch(entry, settings.muted, damage);
        return true;
    }
    if (entry.key == "rumble") {
        readSwitch(entry, settings.rumble, damage);
        return true;
    }
    return false;
}

bool readRecord(const KeyValueEntry& entry, Records& records, std::string& damage)
{
    if (entry.key == "highest_level") {
        readCount(entry, LEVEL_LIMIT, records.highestLevel, damage);
        return true;
    }
    if (entry.key == "longest_rally") {
        readCount(entry, COUNT_LIMIT, records.longestRally, damage);
        return true;
    }
    if (entry.key == "games_played") {
        readCount(entry, COUNT_LIMIT, records.gamesPlayed, damage);
        return true;
    }
    if (entry.key == "points_won") {
        readCount(entry, COUNT_LIMIT, records.pointsWon, damage);
        return true;
    }
    return false;
}

// Without a place for the files the game still plays: one line for both.
Kept sayNoPlace(const std::string& fault)
{
    SayOnce(fault + ": settings and records are not kept this run");
    return Kept::Unwritable;
}

// Reads one of the files into target, which holds the defaults. Says what is
// wrong in one line. Call with the folder locked where the file may be set
// aside.
template <typename Target>
Kept readKept(SavedFile file, Target& target, bool setAside,
              bool (*readEntry)(const KeyValueEntry&, Target&, std::string&))
{
    std::string fault;
    const std::string path = SavedFilePath(file, fault);
    if (path.empty()) return sayNoPlace(fault);
    const SavedText read = ReadSavedFile(file);
    if (read.state == SavedState::Missing) return Kept::Read;
    if (read.state == SavedState::Unavailable) {
        SayOnce(read.fault + "; it is not kept this run");
        return Kept::Unwritable;
    }

    std::string damage = read.fault;
    std::string unknown;
    if (read.state == SavedState::Read) {
        const KeyValueText parsed = parseKeyValueText(read.text);
        damage = parsed.fault;
        // The game never writes an empty file: something else emptied it.
        if (read.text.find_first_not_of(" \t\r\n") == std::string::npos) damage = "empty";
        for (const KeyValueEntry& entry : parsed.entries) {
            std::string wrongValue;
            if (readEntry(entry, target, wrongValue)) {
                if (damage.empty()) damage = wrongValue;
                continue;
            }
            if (unknown.empty()) unknown = lineOf(entry) + "unknown key " + shown(entry.key);
            target.otherLines.push_back(entry.key + " = " + entry.value);
        }
    }
    const std::string named = printableQuoted(path) + ": ";
    if (damage.empty()) {
        if (!unknown.empty()) SayOnce(named + unknown + " ignored (kept in the file)");
        return Kept::Read;
    }
    const std::string defaults = "; defaults used for what could not be read";
    if (!setAside) {
        SayOnce(named + damage + defaults + " (the game sets the file aside when it next starts)");
        return Kept::Unwritable;
    }
    std::string why;
    const std::string aside = SetSavedFileAside(file, why);
    if (aside.empty()) {
        SayOnce(named + damage + defaults +
                "; the file is left as it is and not written over (it cannot be moved: " + why + ")");
        return Kept::Unwritable;
    }
    SayOnce(named + damage + defaults + ", the file is kept as " + printableQuoted(aside));
    return Kept::Repaired;
}

template <typename Target>
Kept loadKept(SavedFile file, Target& target, bool setAside,
              bool (*readEntry)(const KeyValueEntry&, Target&, std::string&))
{
    std::string fault;
    if (SavedFilePath(file, fault).empty()) return sayNoPlace(fault);
    if (!LockSavedFile(file, false, fault)) {
        // Still worth a look; nothing is moved without the lock.
        SayOnce(fault);
        setAside = false;
    }
    const Kept kept = readKept(file, target, setAside, readEntry);
    UnlockSavedFile(file);
    return kept;
}

std::string switchWord(bool on)
{
    return on ? "on" : "off";
}

void appendOtherLines(std::string& text, const std::vector<std::string>& lines)
{
    if (lines.empty()) return;
    text += "# Not known to this version of the game, kept as they were:\n";
    for (const std::string& line : lines) text += line + "\n";
}

std::int64_t sumOf(std::int64_t a, std::int64_t b)
{
    return a > COUNT_LIMIT - b ? COUNT_LIMIT : a + b;
}

}  // namespace

Kept loadSettings(Settings& settings, bool setAside)
{
    settings = Settings{};
    return loadKept(SavedFile::Settings, settings, setAside, readSetting);
}

Kept loadRecords(Records& records, bool setAside)
{
    records = Records{};
    return loadKept(SavedFile::Records, records, setAside, readRecord);
}

std::string settingsText(const Settings& settings)
{
    std::string text =
        "# Varnocle's settings, kept as the player leaves them. Values are on or off;\n"
        "# edit while the game is not running.\n";
    text += "fullscreen = " + switchWord(settings.fullScreen) + "\n";
    text += "muted = " + switchWord(settings.muted) + "\n";
    text += "rumble = " + switchWord(settings.rumble) + "\n";
    appendOtherLines(text, settings.otherLines);
    return text;
}

std::string recordsText(const Records& records)
{
    std::string text = "# Varnocle's records, kept by the game. They only ever go up.\n";
    text += "highest_level = " + std::to_string(records.highestLevel) + "\n";
    text += "longest_rally = " + std::to_string(records.longestRally) + "\n";
    text += "games_played = " + std::to_string(records.gamesPlayed) + "\n";
    text += "points_won = " + std::to_string(records.pointsWon) + "\n";
    appendOtherLines(text, records.otherLines);
    return text;
}

bool saveSettings(const Settings& settings)
{
    std::string fault;
    if (SavedFilePath(SavedFile::Settings, fault).empty()) {
        sayNoPlace(fault);
        return false;
    }
    bool saved = LockSavedFile(SavedFile::Settings, true, fault) &&
                 WriteSavedFile(SavedFile::Settings, settingsText(settings), fault);
    UnlockSavedFile(SavedFile::Settings);
    if (!saved) SayOnce(fault + "; the settings are not kept");
    return saved;
}

bool saveRecords(const Records& bests, std::int64_t newGames, std::int64_t newPoints, Records& merged)
{
    std::string fault;
    if (SavedFilePath(SavedFile::Records, fault).empty()) {
        sayNoPlace(fault);
        return false;
    }
    if (!LockSavedFile(SavedFile::Records, true, fault)) {
        SayOnce(fault + "; the records are not kept");
        return false;
    }
    Records kept;
    bool saved = readKept(SavedFile::Records, kept, true, readRecord) != Kept::Unwritable;
    if (saved) {
        merged = kept;
        merged.highestLevel = std::max(kept.highestLevel, bests.highestLevel);
        merged.longestRally = std::max(kept.longestRally, bests.longestRally);
        merged.gamesPlayed = sumOf(kept.gamesPlayed, newGames);
        merged.pointsWon = sumOf(kept.pointsWon, newPoints);
        saved = WriteSavedFile(SavedFile::Records, recordsText(merged), fault);
        if (!saved) SayOnce(fault + "; the records are not kept");
    }
    UnlockSavedFile(SavedFile::Records);
    return saved;
}
