#include "app/kept_files.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>

#include "core/key_value_text.h"
#include "core/quoted.h"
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

}  // namespace

void sayOnce(const std::string& message)
{
    // Never destroyed: the writer thread may still say something while a
    // fatal error ends the game.
    static auto& guard = *new std::mutex;
    static auto& said = *new std::set<std::string>;
    const std::lock_guard<std::mutex> hold(guard);
    if (!said.insert(message).second) return;
    std::fprintf(stderr, "varnocle: %s\n", printableLine(message).c_str());
    std::fflush(stderr);
}

namespace {

// Without a place for the files the game still plays: one line for both.
Kept sayNoPlace(const std::string& fault)
{
    sayOnce(fault + ": settings and records are not kept this run");
    return Kept::Unwritable;
}

// A file that cannot be kept where it is (a folder on the way that is no
// folder, a link that dangles): one line, the same for both files when they
// share the folder at fault.
void sayUnavailable(const std::string& fault)
{
    sayOnce(fault + "; the game keeps nothing there this run");
}

template <typename Target>
using ReadEntry = bool (*)(const KeyValueEntry&, Target&, std::string&);

// Reads one of the files into target, which holds the defaults: what can be
// read is taken, unknown keys included. damage gets the first fault, empty
// when none; unknown names the first unknown key.
template <typename Target>
SavedState readInto(SavedFile file, Target& target, ReadEntry<Target> readEntry, std::string& damage,
                    std::string& unknown)
{
    const SavedText read = ReadSavedFile(file);
    damage = read.fault;
    if (read.state != SavedState::Read) return read.state;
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
    return damage.empty() ? SavedState::Read : SavedState::Damaged;
}

template <typename Target>
Kept loadKept(SavedFile file, Target& target, DamageNote note, ReadEntry<Target> readEntry)
{
    std::string fault;
    const std::string path = SavedFilePath(file, fault);
    if (path.empty()) return sayNoPlace(fault);
    std::string damage;
    std::string unknown;
    switch (readInto(file, target, readEntry, damage, unknown)) {
    case SavedState::Missing:
        return Kept::Read;
    case SavedState::Unavailable:
        sayUnavailable(damage);
        return Kept::Unwritable;
    case SavedState::Read:
        if (!unknown.empty()) sayOnce(printableQuoted(path) + ": " + unknown + " ignored (kept in the file)");
        return Kept::Read;
    case SavedState::Damaged:
        break;
    }
    if (note == DamageNote::SaidNow)
        sayOnce(printableQuoted(path) + ": " + damage +
                "; defaults used for what could not be read (the game sets the file aside when it next starts)");
    return Kept::Damaged;
}

// The writer's look, under the folder's lock: reads the file into target and
// sets it aside when damaged, saying so in one line. False, with the lock let
// go and the reason said, when the file must not be written now.
template <typename Target>
bool lockAndRead(SavedFile file, const std::string& what, Target& target, ReadEntry<Target> readEntry, bool& damaged)
{
    std::string fault;
    const std::string path = SavedFilePath(file, fault);
    if (path.empty()) {
        sayNoPlace(fault);
        return false;
    }
    if (!LockSavedFile(file, fault)) {
        sayOnce(fault + "; the " + what + " are not kept");
        return false;
    }
    std::string damage;
    std::string unknown;
    const SavedState state = readInto(file, target, readEntry, damage, unknown);
    damaged = state == SavedState::Damaged;
    if (state == SavedState::Unavailable) {
        sayUnavailable(damage);
        UnlockSavedFile(file);
        return false;
    }
    if (!damaged) return true;
    const std::string said = printableQuoted(path) + ": " + damage + "; defaults used for what could not be read";
    std::string why;
    const std::string aside = SetSavedFileAside(file, why);
    if (aside.empty()) {
        sayOnce(said + "; the file is left as it is and not written over (it cannot be moved: " + why + ")");
        UnlockSavedFile(file);
        return false;
    }
    sayOnce(said + ", the file is kept as " + printableQuoted(aside));
    return true;
}

// The key of a kept line, as "key = value".
std::string keyOf(const std::string& line)
{
    return line.substr(0, line.find(" = "));
}

// Writes target whole, within what the reader takes: where unknown keys would
// make it too large, the oldest go, in one line. Needs the lock.
template <typename Target>
bool writeKept(SavedFile file, const std::string& what, Target& target, std::string (*textOf)(const Target&))
{
    std::string text = textOf(target);
    std::size_t leftOut = 0;
    std::size_t size = text.size();
    while (size > SAVED_FILE_LIMIT && leftOut < target.otherLines.size())
        size -= target.otherLines[leftOut++].size() + 1;
    std::string fault;
    const std::string path = SavedFilePath(file, fault);
    if (leftOut > 0) {
        const std::string first = keyOf(target.otherLines[0]);
        target.otherLines.erase(target.otherLines.begin(), target.otherLines.begin() + leftOut);
        text = textOf(target);
        sayOnce(printableQuoted(path) + ": " + std::to_string(leftOut) + " unknown key" + (leftOut > 1 ? "s" : "") +
                " left out, the oldest first (from " + shown(first) + "), to keep the file within 64 KiB");
    }
    if (WriteSavedFile(file, text, fault)) return true;
    sayOnce(fault + "; the " + what + " are not kept");
    return false;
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

Kept loadSettings(Settings& settings, DamageNote note)
{
    settings = Settings{};
    return loadKept(SavedFile::Settings, settings, note, readSetting);
}

Kept loadRecords(Records& records, DamageNote note)
{
    records = Records{};
    return loadKept(SavedFile::Records, records, note, readRecord);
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

bool saveSettings(const Settings& settings, SettingsChange changed)
{
    Settings kept;
    bool damaged = false;
    if (!lockAndRead(SavedFile::Settings, "settings", kept, readSetting, damaged)) return false;
    bool saved = true;
    if (damaged || changed.fullScreen || changed.muted || changed.rumble) {
        if (changed.fullScreen) kept.fullScreen = settings.fullScreen;
        if (changed.muted) kept.muted = settings.muted;
        if (changed.rumble) kept.rumble = settings.rumble;
        saved = writeKept(SavedFile::Settings, "settings", kept, settingsText);
    }
    UnlockSavedFile(SavedFile::Settings);
    return saved;
}

bool saveRecords(const Records& bests, std::int64_t newGames, std::int64_t newPoints, Records& merged)
{
    Records kept;
    bool damaged = false;
    if (!lockAndRead(SavedFile::Records, "records", kept, readRecord, damaged)) return false;
    Records now = kept;
    now.highestLevel = std::max(kept.highestLevel, bests.highestLevel);
    now.longestRally = std::max(kept.longestRally, bests.longestRally);
    // What this game has seen counted stays counted, whatever the file lost.
    now.gamesPlayed = std::max(sumOf(kept.gamesPlayed, newGames), bests.gamesPlayed);
    now.pointsWon = std::max(sumOf(kept.pointsWon, newPoints), bests.pointsWon);
    const bool saved = writeKept(SavedFile::Records, "records", now, recordsText);
    UnlockSavedFile(SavedFile::Records);
    if (saved) merged = now;
    return saved;
}
