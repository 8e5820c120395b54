#include "app/pause_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/pause_menu_seams.h"
#include "app/player_files.h"
#include "app/records.h"
#include "app/replay_files.h"
#include "app/replay_viewer.h"
#include "audio/sound_output.h"
#include "core/quoted.h"
#include "game/game_state.h"
#include "platform/file_transfer.h"
#include "platform/input.h"
#include "platform/local_time.h"
#include "platform/presentation.h"
#include "render/menu.h"

namespace {

constexpr int KEY_P = 'P';
constexpr int KEY_D = 'D';             // the page's Replays: downloads the selected one
constexpr int FRAMES_PER_SECOND = 60;  // what the game asks the display for: a run's length from its frames
constexpr int RUNS_ON_RECORDS = 5;     // the last runs the records screen lists
constexpr int NOTES_SHOWN = 3;

enum class Action {
    None,
    Resume,
    Records,
    Replays,
    Sound,
    Rumble,
    FullScreen,
    Controls,
    Quit,
    Back,
    Watch,
    Volume,
    Mute,
    OpenFile,
};

struct Item {
    std::string text;
    Action action = Action::None;
    int replay = -1;  // for Watch: which of the listed replays
};

// The menu's state, apart from the game's.
struct PauseMenu {
    bool inUse = false;
    bool open = false;
    MenuScreen screen = MenuScreen::Main;
    int selected = 0;  // among the screen's items
    int scroll = 0;    // the first item shown
    std::vector<ListedReplay> replays;
    std::string replaysFault;
    std::string message;
    int pointerX = -1;
    int pointerY = -1;
    bool buttonKept = false;
    std::string fileToWatch;  // waits for the pause that watchFromPauseMenu asked for
};

PauseMenu menu;

std::string onOff(bool on)
{
    return on ? "on" : "off";
}

std::string fitted(std::string text)
{
    if (static_cast<int>(text.size()) > MENU_ROW_CHARACTERS) {
        text.resize(static_cast<std::size_t>(MENU_ROW_CHARACTERS - 3));
        text += "...";
    }
    return text;
}

// A run's length from its frames, as m:ss or h:mm:ss.
std::string runLength(std::uint32_t frames)
{
    const std::uint32_t seconds = frames / FRAMES_PER_SECOND;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%u:%02u", seconds / 60, seconds % 60);
    return text;
}

// Date, highest level, longest rally and length, in the columns of runsHeader.
std::string runRow(const ListedReplay& run)
{
    char text[96];
    std::snprintf(text, sizeof text, "%-16.16s %6lld %6lld %8s%s", LocalDateTime(run.header.startTime).c_str(),
                  static_cast<long long>(run.header.highestLevel), static_cast<long long>(run.header.longestRally),
                  runLength(run.header.frames).c_str(), run.record ? "  best" : "");
    return text;
}

const char* runsHeader = "date              level  rally   length";

void listReplays()
{
    menu.replaysFault.clear();
    menu.replays = listKeptReplays(menu.replaysFault);
}

void addLine(std::vector<Item>& items, const std::string& text)
{
    items.push_back({fitted(text), Action::None, -1});
}

void addChoice(std::vector<Item>& items, const std::string& text, Action action, int replay = -1)
{
    items.push_back({fitted(text), action, replay});
}

std::string recordLine(const char* what, long long value, const char* unit = "")
{
    char text[64];
    std::snprintf(text, sizeof text, "%-16s %lld%s", what, value, unit);
    return text;
}

std::vector<Item> itemsOf(MenuScreen screen)
{
    std::vector<Item> items;
    switch (screen) {
    case MenuScreen::Main:
        addChoice(items, "Resume", Action::Resume);
        addChoice(items, "Records", Action::Records);
        addChoice(items, "Replays", Action::Replays);
        addChoice(items, "Sound", Action::Sound);
        addChoice(items, "Controller rumble: " + onOff(playerRumble()), Action::Rumble);
        addChoice(items, "Full screen: " + onOff(FullScreen()), Action::FullScreen);
        addChoice(items, "Controls", Action::Controls);
        // A page cannot close itself: there the game ends with its tab.
        if (EscapeQuits()) addChoice(items, "Quit", Action::Quit);
        break;
    case MenuScreen::Records: {
        const Records records = shownRecords();
        addLine(items, recordLine("Highest level", static_cast<long long>(records.highestLevel)));
        addLine(items, recordLine("Longest rally", static_cast<long long>(records.longestRally), " hits"));
        addLine(items, recordLine("Games played", static_cast<long long>(records.gamesPlayed)));
        addLine(items, recordLine("Points won", static_cast<long long>(records.pointsWon)));
        addLine(items, "");
        int shown = 0;
        for (const ListedReplay& run : menu.replays) {
            if (!run.readable || shown == RUNS_ON_RECORDS) continue;
            if (shown++ == 0) addLine(items, runsHeader);
            addLine(items, runRow(run));
        }
        if (shown == 0) addLine(items, menu.replaysFault.empty() ? "No runs kept yet." : menu.replaysFault);
        addChoice(items, "Back", Action::Back);
        break;
    }
    case MenuScreen::Replays: {
        if (!menu.replaysFault.empty()) addLine(items, menu.replaysFault);
        if (menu.replays.empty() && menu.replaysFault.empty()) addLine(items, "No replays kept yet.");
        if (!menu.replays.empty()) addLine(items, runsHeader);
        for (int i = 0; i < static_cast<int>(menu.replays.size()); ++i) {
            const ListedReplay& run = menu.replays[static_cast<std::size_t>(i)];
            if (run.readable)
                addChoice(items, runRow(run), Action::Watch, i);
            else
                addLine(items, printableQuoted(run.name) + " cannot be read");
        }
        // The page's files are out of the player's reach: a replay comes in through the file picker.
        if (FileTransferOffered()) addChoice(items, "Open a replay file...", Action::OpenFile);
        addChoice(items, "Back", Action::Back);
        break;
    }
    case MenuScreen::Sound: {
        char volume[64];
        std::snprintf(volume, sizeof volume, "Volume   < %2d >  of %d", menuVolume(), MENU_VOLUME_STEPS);
        addChoice(items, volume, Action::Volume);
        addChoice(items, std::string("Sound: ") + (soundMuted() ? "muted" : "on"), Action::Mute);
        addChoice(items, "Back", Action::Back);
        break;
    }
    case MenuScreen::Controls:
        addLine(items, "Mouse           moves your paddle");
        addLine(items, "Left button     boost: held as the ball comes");
        addLine(items, "Up/Down, W/S    move the paddle too");
        addLine(items, "Space           boost too");
        addLine(items, "P               pause, and resume");
        addLine(items, "A key           up one level at once");
        addLine(items, "M               sound off and on");
        addLine(items, "F11, Alt+Enter  full screen");
        addLine(items,
                EscapeQuits() ? "Escape          quit (even here)" : "Escape          pause too, and free the mouse");
        addLine(items, "Pad: stick, d-pad move; A button, RT boost");
        addLine(items, "Pad: Start pauses, Back mutes");
        addChoice(items, "Back", Action::Back);
        break;
    }
    return items;
}

const char* titleOf(MenuScreen screen)
{
    switch (screen) {
    case MenuScreen::Records:
        return "Records";
    case MenuScreen::Replays:
        return "Replays";
    case MenuScreen::Sound:
        return "Sound";
    case MenuScreen::Controls:
        return "Controls";
    default:
        return "Paused";
    }
}

const char* hintOf(MenuScreen screen)
{
    switch (screen) {
    case MenuScreen::Main:
        return EscapeQuits()
                   ? "Up/Down and Enter, the mouse, or a pad's d-pad and A - P or Backspace or B resumes - Esc quits"
                   : "Up/Down and Enter, the mouse, or a pad's d-pad and A - P, Esc, Backspace or B resumes";
    case MenuScreen::Replays:
        return FileTransferOffered()
                   ? "Enter, a click or A watches (P pauses, F fast, Backspace stops) - D downloads - Backspace: back"
                   : "Enter, a click or A watches (then P pauses, F plays fast, Backspace stops) - Backspace or B: "
                     "back";
    case MenuScreen::Sound:
        return "Left/Right or a click on < > sets the volume - Enter or A chooses - Backspace or B: back";
    default:
        return EscapeQuits() ? "Enter, a click or A chooses - Backspace or B goes back - P resumes - Esc quits"
                             : "Enter, a click or A chooses - Backspace or B goes back - P or Esc resumes";
    }
}

bool choosable(const std::vector<Item>& items, int index)
{
    return index >= 0 && index < static_cast<int>(items.size()) &&
           items[static_cast<std::size_t>(index)].action != Action::None;
}

int firstChoosable(const std::vector<Item>& items)
{
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        if (choosable(items, i)) return i;
    return -1;
}

// The next choosable item from the selected one, going round.
int stepSelection(const std::vector<Item>& items, int from, int direction)
{
    const int count = static_cast<int>(items.size());
    for (int step = 1; step <= count; ++step) {
        const int index = ((from + direction * step) % count + count) % count;
        if (choosable(items, index)) return index;
    }
    return from;
}

void keepSelectionShown(const std::vector<Item>& items)
{
    const int count = static_cast<int>(items.size());
    menu.scroll = std::clamp(menu.scroll, 0, std::max(0, count - MENU_ROWS_SHOWN));
    if (menu.selected < menu.scroll) menu.scroll = menu.selected;
    if (menu.selected >= menu.scroll + MENU_ROWS_SHOWN) menu.scroll = menu.selected - MENU_ROWS_SHOWN + 1;
    // The heading of a list stays in view with its first row.
    if (menu.selected >= 0 && menu.selected <= MENU_ROWS_SHOWN - 1 && menu.scroll <= 1) menu.scroll = 0;
}

MenuView viewOf(const std::vector<Item>& items)
{
    MenuView view;
    view.title = titleOf(menu.screen);
    const int count = static_cast<int>(items.size());
    for (int i = menu.scroll; i < count && i < menu.scroll + MENU_ROWS_SHOWN; ++i) {
        const Item& item = items[static_cast<std::size_t>(i)];
        view.rows.push_back({item.text, item.action != Action::None});
    }
    view.selected = menu.selected - menu.scroll;
    // The newest of what the game has said, then the menu's own last line.
    const int notices = menuNoticeCount();
    for (int i = std::max(0, notices - NOTES_SHOWN); i < notices; ++i) view.notes.push_back(menuNoticeText(i));
    if (!menu.message.empty()) view.notes.push_back(menu.message);
    view.hint = hintOf(menu.screen);
    return view;
}

void show(MenuScreen screen, Action selecting = Action::None)
{
    menu.screen = screen;
    menu.scroll = 0;
    const std::vector<Item> items = itemsOf(screen);
    menu.selected = firstChoosable(items);
    for (int i = 0; i < static_cast<int>(items.size()) && selecting != Action::None; ++i)
        if (items[static_cast<std::size_t>(i)].action == selecting) menu.selected = i;
    keepSelectionShown(items);
}

// Back from a screen to the main one, on the row that opened it.
void goBack()
{
    switch (menu.screen) {
    case MenuScreen::Main:
        // Backing out of the menu resumes, as P does.
        PressKey(KEY_P);
        break;
    case MenuScreen::Records:
        show(MenuScreen::Main, Action::Records);
        break;
    case MenuScreen::Replays:
        show(MenuScreen::Main, Action::Replays);
        break;
    case MenuScreen::Sound:
        show(MenuScreen::Main, Action::Sound);
        break;
    case MenuScreen::Controls:
        show(MenuScreen::Main, Action::Controls);
        break;
    }
}

void changeVolume(int steps)
{
    setMenuVolume(std::clamp(menuVolume() + steps, 0, MENU_VOLUME_STEPS));
}

void dropMenuInput()
{
    for (int press = 0; press < MENU_PRESSES; ++press) MenuPressHit(press);
    MouseClicks();
    KeyHit(KEY_D);
}

void watchFile(const std::string& path)
{
    bool closed = false;
    // The replay's own pauses show its plain pause screen, not this menu.
    menu.inUse = false;
    menu.message = watchReplayDuringRun(path, closed);
    menu.inUse = true;
    // Backspace stops a replay, and must not also take the menu back a screen.
    dropMenuInput();
    // The window closed while the replay played: the run ends as Escape ends it.
    if (closed) PressKey(KEY_ESCAPE);
}

void watch(int replay)
{
    if (replay < 0 || replay >= static_cast<int>(menu.replays.size())) return;
    // Copied: the list is read again afterwards.
    watchFile(menu.replays[static_cast<std::size_t>(replay)].path);
    // The run's own checkpoint may have been written meanwhile.
    const int selected = menu.selected;
    listReplays();
    const std::vector<Item> items = itemsOf(menu.screen);
    menu.selected = choosable(items, selected) ? selected : firstChoosable(items);
    keepSelectionShown(items);
}

// Hands the replay to the player where the kept files are out of reach.
void download(int replay)
{
    if (!FileTransferOffered() || replay < 0 || replay >= static_cast<int>(menu.replays.size())) return;
    const ListedReplay& run = menu.replays[static_cast<std::size_t>(replay)];
    OfferDownload(run.path);
    menu.message = "Downloading " + printableQuoted(run.name);
}

void act(const Item& item)
{
    switch (item.action) {
    case Action::Resume:
        PressKey(KEY_P);
        break;
    case Action::Quit:
        PressKey(KEY_ESCAPE);
        break;
    case Action::Records:
        listReplays();
        show(MenuScreen::Records, Action::Back);
        break;
    case Action::Replays:
        listReplays();
        show(MenuScreen::Replays);
        break;
    case Action::Sound:
        show(MenuScreen::Sound);
        break;
    case Action::Controls:
        show(MenuScreen::Controls, Action::Back);
        break;
    case Action::Rumble:
        setPlayerRumble(!playerRumble());
        break;
    case Action::FullScreen:
        SetFullScreen(!FullScreen());
        break;
    case Action::Mute:
        setSoundMuted(!soundMuted());
        break;
    case Action::Volume:
        // Round from the loudest to silence: Enter alone reaches every step.
        setMenuVolume(menuVolume() == MENU_VOLUME_STEPS ? 0 : menuVolume() + 1);
        break;
    case Action::Back:
        goBack();
        break;
    case Action::Watch:
        watch(item.replay);
        break;
    case Action::OpenFile:
        // The file chosen comes back as a dropped file, and is watched as one.
        AskForFileToOpen();
        break;
    case Action::None:
        break;
    }
}

// The first paused frame opens the menu afresh, on Resume.
void openIfPaused()
{
    if (!menu.inUse || !game.paused || menu.open) return;
    menu.open = true;
    show(MenuScreen::Main);
    PointerInFrame(menu.pointerX, menu.pointerY);
}

}  // namespace

void usePauseMenu(bool on)
{
    menu = PauseMenu{};
    menu.inUse = on;
}

void watchFromPauseMenu(const std::string& path)
{
    if (!menu.inUse || path.empty()) return;
    // One pause asked for, however many files come before it.
    if (!game.paused && menu.fileToWatch.empty()) PressKey(KEY_P);
    menu.fileToWatch = path;
}

void updatePauseMenu()
{
    if (!menu.inUse) return;
    if (!game.paused) {
        menu.open = false;
        dropMenuInput();
        return;
    }
    openIfPaused();
    if (!menu.fileToWatch.empty()) {
        const std::string path = std::move(menu.fileToWatch);
        menu.fileToWatch.clear();
        dropMenuInput();
        watchFile(path);
        return;
    }
    // Presses that fall into one frame are taken in the order a player makes
    // them: back out first, then move, then choose.
    if (MenuPressHit(MENU_BACK) > 0) goBack();
    std::vector<Item> items = itemsOf(menu.screen);
    const int moves = MenuPressHit(MENU_DOWN) - MenuPressHit(MENU_UP);
    for (int i = 0; i < std::abs(moves); ++i) menu.selected = stepSelection(items, menu.selected, moves > 0 ? 1 : -1);
    const int sideways = MenuPressHit(MENU_RIGHT) - MenuPressHit(MENU_LEFT);
    if (KeyHit(KEY_D) > 0 && menu.screen == MenuScreen::Replays && choosable(items, menu.selected) &&
        items[static_cast<std::size_t>(menu.selected)].action == Action::Watch)
        download(items[static_cast<std::size_t>(menu.selected)].replay);
    if (sideways != 0 && choosable(items, menu.selected) &&
        items[static_cast<std::size_t>(menu.selected)].action == Action::Volume)
        changeVolume(sideways);
    keepSelectionShown(items);

    // The pointer selects what it moves over, and a click chooses what it is on.
    int x = 0;
    int y = 0;
    PointerInFrame(x, y);
    const MenuView view = viewOf(items);
    const int under = menuRowAt(view, x, y);
    if ((x != menu.pointerX || y != menu.pointerY) && under >= 0) menu.selected = menu.scroll + under;
    menu.pointerX = x;
    menu.pointerY = y;
    const bool clicked = MouseClicks() > 0 && under >= 0;
    const bool chosen = MenuPressHit(MENU_CHOOSE) > 0;
    if (clicked) {
        menu.selected = menu.scroll + under;
        const Item& item = items[static_cast<std::size_t>(menu.selected)];
        // The volume row: a click left of the middle lowers, right of it raises.
        if (item.action == Action::Volume)
            changeVolume(x < game.centerX ? -1 : 1);
        else
            act(item);
    } else if (chosen && choosable(items, menu.selected)) {
        act(items[static_cast<std::size_t>(menu.selected)]);
    }
}

bool drawPauseMenu()
{
    if (!menu.inUse || !game.paused) return false;
    openIfPaused();
    drawMenu(viewOf(itemsOf(menu.screen)));
    return true;
}

bool pauseMenuKeepsButton(int button, bool down)
{
    if (!menu.inUse || button != 1) return false;
    if (game.paused) {
        menu.buttonKept = true;
        return true;
    }
    if (menu.buttonKept && !down) menu.buttonKept = false;
    return menu.buttonKept;
}

MenuScreen pauseMenuScreen()
{
    return menu.screen;
}

int pauseMenuSelected()
{
    return menu.selected;
}

std::string pauseMenuRowText(int row)
{
    const std::vector<Item> items = itemsOf(menu.screen);
    if (row < 0 || row >= static_cast<int>(items.size())) return "";
    return items[static_cast<std::size_t>(row)].text;
}

int pauseMenuRowCount()
{
    return static_cast<int>(itemsOf(menu.screen).size());
}

std::string pauseMenuMessage()
{
    return menu.message;
}

int pauseMenuRowUnder(int x, int y)
{
    const int row = menuRowAt(viewOf(itemsOf(menu.screen)), x, y);
    return row < 0 ? -1 : menu.scroll + row;
}
