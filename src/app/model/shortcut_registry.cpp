/*
 * Holds the fixed table of shortcut commands and the lookups over it. The row helper builds each
 * entry at compile time and works out its label from the command's number. Static assertions then
 * check that the table is complete and in CommandId order, which lets a lookup be plain indexing
 * with no search. Default keys stay as text in the table and are parsed into KeyCombo values each
 * time a caller asks for them. The table never changes, so references and spans into it stay valid
 * for the whole run.
 */
#include "app/model/shortcut_registry.h"

#include <utility>

#include "base/fatal.h"

namespace vexa::app {

namespace {

using G = ShortcutGroup;
using C = ShortcutContext;
using base::TextId;

// The command labels are consecutive in the text table, in CommandId order.
constexpr auto kFirstCommandLabel = std::to_underlying(TextId::CommandAddressFocus);
// Compares the distance between the first and last label with the command count, so a label added
// or removed in between stops the build. Two swapped labels keep the distance and pass, so their
// order has to be kept by hand.
static_assert(std::to_underlying(TextId::CommandRenameCancel) - kFirstCommandLabel + 1 ==
              kCommandCount);

// flags: A asks availability, R on release, P repeats.
constexpr ShortcutCommand row(std::string_view id, CommandId command, ShortcutGroup group,
                              ShortcutContext context, std::string_view flags,
                              std::array<std::string_view, 3> specs,
                              std::string_view former_id = {}) {
  ShortcutCommand entry;
  entry.id = id;
  entry.former_id = former_id;
  entry.default_specs = specs;
  // Only the presence of a letter counts: "ARP" and "PRA" mean the same, and an unknown letter is
  // ignored without an error.
  entry.asks_availability = flags.find('A') != std::string_view::npos;
  // No flag letter sets this, so it is false for every row.
  entry.passes_through = false;
  // The label's number is the first label's plus the command's index, so TabNew, index 23, gets
  // the 24th label. The sum is wider than 16 bits and braces refuse narrowing, hence the cast.
  entry.label = TextId{static_cast<std::uint16_t>(kFirstCommandLabel + command_index(command))};
  entry.command = command;
  entry.group = group;
  entry.context = context;
  entry.on_release = flags.find('R') != std::string_view::npos;
  entry.repeats = flags.find('P') != std::string_view::npos;
  return entry;
}

// Defaults per style (standard, meta, ctrl). Selection buffer home and end share their keys
// with scroll top and bottom: matching asks the selection commands first.
constexpr ShortcutCommand kRegistry[] = {
    row("browser.address.focus", CommandId::AddressFocus, G::Browser, C::Global, "A",
        {"ctrl+char:l", "ctrl+char:l", "ctrl+char:l"}, "edge.address.focus"),
    row("browser.navigation.back", CommandId::NavigationBack, G::Browser, C::Global, "A",
        {"alt+named:ArrowLeft", "alt+named:ArrowLeft", "alt+named:ArrowLeft"},
        "edge.navigation.back"),
    row("browser.navigation.forward", CommandId::NavigationForward, G::Browser, C::Global, "A",
        {"alt+named:ArrowRight", "alt+named:ArrowRight", "alt+named:ArrowRight"},
        "edge.navigation.forward"),
    row("browser.navigation.reload", CommandId::NavigationReload, G::Browser, C::Global, "AP",
        {"ctrl+char:r", "ctrl+char:r", "ctrl+char:r"}, "edge.navigation.reload"),
    row("browser.navigation.stop", CommandId::NavigationStop, G::Browser, C::Global, "AP",
        {"named:Escape", "named:Escape", "named:Escape"}, "edge.navigation.stop"),
    row("browser.zoom.in", CommandId::BrowserZoomIn, G::Browser, C::Global, "AP",
        {"ctrl+shift?+char:+", "ctrl+shift?+char:+", "ctrl+shift?+char:+"}, "edge.zoom.in"),
    row("browser.zoom.out", CommandId::BrowserZoomOut, G::Browser, C::Global, "AP",
        {"ctrl+char:-", "ctrl+char:-", "ctrl+char:-"}, "edge.zoom.out"),
    row("browser.zoom.reset", CommandId::BrowserZoomReset, G::Browser, C::Global, "AP",
        {"ctrl+char:0", "ctrl+char:0", "ctrl+char:0"}, "edge.zoom.reset"),
    row("host.selection.word_left", CommandId::SelectionWordLeft, G::Selection, C::Global, "ARP",
        {"ctrl+shift+named:ArrowLeft", "ctrl+shift+named:ArrowLeft", "ctrl+shift+named:ArrowLeft"}),
    row("host.selection.word_right", CommandId::SelectionWordRight, G::Selection, C::Global, "ARP",
        {"ctrl+shift+named:ArrowRight", "ctrl+shift+named:ArrowRight", "ctrl+shift+named:ArrowRight"}),
    row("host.selection.buffer_home", CommandId::SelectionBufferHome, G::Selection, C::Global, "ARP",
        {"ctrl+shift+named:Home", "ctrl+shift+named:Home", "ctrl+shift+named:Home"}),
    row("host.selection.buffer_end", CommandId::SelectionBufferEnd, G::Selection, C::Global, "ARP",
        {"ctrl+shift+named:End", "ctrl+shift+named:End", "ctrl+shift+named:End"}),
    row("host.selection.left", CommandId::SelectionLeft, G::Selection, C::Global, "ARP",
        {"shift+named:ArrowLeft", "shift+named:ArrowLeft", "shift+named:ArrowLeft"}),
    row("host.selection.right", CommandId::SelectionRight, G::Selection, C::Global, "ARP",
        {"shift+named:ArrowRight", "shift+named:ArrowRight", "shift+named:ArrowRight"}),
    row("host.selection.up", CommandId::SelectionUp, G::Selection, C::Global, "ARP",
        {"shift+named:ArrowUp", "shift+named:ArrowUp", "shift+named:ArrowUp"}),
    row("host.selection.down", CommandId::SelectionDown, G::Selection, C::Global, "ARP",
        {"shift+named:ArrowDown", "shift+named:ArrowDown", "shift+named:ArrowDown"}),
    row("host.selection.home", CommandId::SelectionHome, G::Selection, C::Global, "ARP",
        {"shift+named:Home", "shift+named:Home", "shift+named:Home"}),
    row("host.selection.end", CommandId::SelectionEnd, G::Selection, C::Global, "ARP",
        {"shift+named:End", "shift+named:End", "shift+named:End"}),
    row("host.selection.page_up", CommandId::SelectionPageUp, G::Selection, C::Global, "ARP",
        {"shift+named:PageUp", "shift+named:PageUp", "shift+named:PageUp"}),
    row("host.selection.page_down", CommandId::SelectionPageDown, G::Selection, C::Global, "ARP",
        {"shift+named:PageDown", "shift+named:PageDown", "shift+named:PageDown"}),
    row("host.search.find", CommandId::SearchFind, G::Search, C::Global, "P",
        {"ctrl+shift+char:f", "meta+char:f", "ctrl+shift+char:f"}),
    row("host.search.next", CommandId::SearchNext, G::Search, C::SearchBar, "AP",
        {"named:Enter", "named:Enter", "named:Enter"}),
    row("host.search.previous", CommandId::SearchPrevious, G::Search, C::SearchBar, "AP",
        {"shift+named:Enter", "shift+named:Enter", "shift+named:Enter"}),
    row("host.tab.new", CommandId::TabNew, G::Tabs, C::Global, "",
        {"ctrl+shift+char:t", "shift+meta+char:t", "ctrl+shift+char:t"}),
    row("host.pin.toggle-only", CommandId::PinToggleOnly, G::Tabs, C::Global, "A",
        {"ctrl+shift+char:m", "shift+meta+char:m", "ctrl+shift+char:m"}),
    row("host.session.go-to", CommandId::SessionGoTo, G::Tabs, C::Global, "A",
        {"ctrl+shift+char:o", "shift+meta+char:o", "ctrl+shift+char:o"}),
    row("host.pin.toggle-tab", CommandId::PinToggleTab, G::Tabs, C::Global, "A",
        {"ctrl+shift+char:b", "shift+meta+char:b", "ctrl+shift+char:b"}),
    row("host.tab.toggle-mute", CommandId::TabToggleMute, G::Tabs, C::Global, "A",
        {"", "", ""}),
    row("host.palette.open", CommandId::PaletteOpen, G::Tabs, C::Global, "",
        {"ctrl+shift+char:p", "shift+meta+char:p", "ctrl+shift+char:p"}),
    row("host.focus.next-waiting", CommandId::FocusNextWaiting, G::Tabs, C::Global, "A",
        {"ctrl+shift+char:j", "shift+meta+char:j", "ctrl+shift+char:j"}),
    row("host.tab.close", CommandId::TabClose, G::Tabs, C::Global, "",
        {"ctrl+shift+char:w", "shift+meta+char:w", "ctrl+shift+char:w"}),
    row("host.tab.next", CommandId::TabNext, G::Tabs, C::Global, "A",
        {"ctrl+named:Tab", "ctrl+named:Tab", "ctrl+named:Tab"}),
    row("host.tab.previous", CommandId::TabPrevious, G::Tabs, C::Global, "A",
        {"ctrl+shift+named:Tab", "ctrl+shift+named:Tab", "ctrl+shift+named:Tab"}),
    row("host.copy", CommandId::Copy, G::Clipboard, C::Global, "AP",
        {"ctrl+shift+char:c", "ctrl?+alt?+shift?+meta?+named:Copy, shift?+meta+char:c", "ctrl?+alt?+shift?+meta?+named:Copy, ctrl+shift?+char:c"}),
    row("host.paste", CommandId::Paste, G::Clipboard, C::Global, "AP",
        {"ctrl?+alt?+shift?+meta?+named:Paste, ctrl+shift?+char:v", "ctrl?+alt?+shift?+meta?+named:Paste, shift?+meta+char:v", "ctrl?+alt?+shift?+meta?+named:Paste, ctrl+shift?+char:v"}),
    row("host.zoom.in", CommandId::ZoomIn, G::Zoom, C::Global, "P",
        {"ctrl+shift?+char:+", "shift?+meta+code:Equal", "ctrl+shift?+code:Equal"}),
    row("host.zoom.out", CommandId::ZoomOut, G::Zoom, C::Global, "P",
        {"ctrl+char:-", "shift?+meta+code:Minus", "ctrl+shift?+code:Minus"}),
    row("host.zoom.reset", CommandId::ZoomReset, G::Zoom, C::Global, "P",
        {"ctrl+char:0", "shift?+meta+code:Digit0", "ctrl+shift?+code:Digit0"}),
    row("host.scroll.page_up", CommandId::ScrollPageUp, G::Scroll, C::Global, "AP",
        {"ctrl+shift+named:PageUp", "ctrl+shift+named:PageUp", "ctrl+shift+named:PageUp"}),
    row("host.scroll.page_down", CommandId::ScrollPageDown, G::Scroll, C::Global, "AP",
        {"ctrl+shift+named:PageDown", "ctrl+shift+named:PageDown", "ctrl+shift+named:PageDown"}),
    row("host.scroll.top", CommandId::ScrollTop, G::Scroll, C::Global, "AP",
        {"ctrl+shift+named:Home", "ctrl+shift+named:Home", "ctrl+shift+named:Home"}),
    row("host.scroll.bottom", CommandId::ScrollBottom, G::Scroll, C::Global, "AP",
        {"ctrl+shift+named:End", "ctrl+shift+named:End", "ctrl+shift+named:End"}),
    row("host.scroll.prompt_up", CommandId::ScrollPromptUp, G::Scroll, C::Global, "AP",
        {"ctrl+shift+named:ArrowUp", "ctrl+shift+named:ArrowUp", "ctrl+shift+named:ArrowUp"}),
    row("host.scroll.prompt_down", CommandId::ScrollPromptDown, G::Scroll, C::Global, "AP",
        {"ctrl+shift+named:ArrowDown", "ctrl+shift+named:ArrowDown", "ctrl+shift+named:ArrowDown"}),
    row("panel.search.close", CommandId::SearchClose, G::Search, C::SearchBar, "",
        {"named:Escape", "named:Escape", "named:Escape"}),
    row("panel.list.choose", CommandId::ListChoose, G::Lists, C::FocusList, "",
        {"named:Enter", "named:Enter", "named:Enter"}),
    row("panel.list.pin", CommandId::ListPin, G::Lists, C::FocusList, "P",
        {"shift?+named:Tab", "shift?+named:Tab", "shift?+named:Tab"}),
    row("panel.list.rename", CommandId::ListRename, G::Lists, C::FocusList, "",
        {"named:F2", "named:F2", "named:F2"}),
    row("panel.list.close-tab", CommandId::ListCloseTab, G::Lists, C::FocusList, "",
        {"named:Delete", "named:Delete", "named:Delete"}),
    row("panel.list.close", CommandId::ListClose, G::Lists, C::FocusList, "",
        {"named:Escape", "named:Escape", "named:Escape"}),
    row("panel.rename.save", CommandId::RenameSave, G::Rename, C::RenameField, "",
        {"named:Enter", "named:Enter", "named:Enter"}),
    row("panel.rename.cancel", CommandId::RenameCancel, G::Rename, C::RenameField, "",
        {"named:Escape", "named:Escape", "named:Escape"}),
};
// The array's size comes from the number of rows, so a forgotten or extra row is caught here.
// Adding a command means extending CommandId, kCommandCount, the label texts and this table
// together. Several rows share a default key, for example Escape for stopping navigation and for
// closing the search bar, and differ by context.
static_assert(std::size(kRegistry) == kCommandCount);

// Tells whether each row sits at the index of its own command. With Copy (33) and Paste (34)
// swapped, the loop would meet index 34 at i = 33 and return false.
constexpr bool ordered() {
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    if (command_index(kRegistry[i].command) != i) return false;
  }
  return true;
}
// shortcut_command relies on this: rows out of order would hand out another command's keys and
// label without any error.
static_assert(ordered());

}  // namespace

// Takes the style's text, cuts it at each ", " and parses the pieces in order. For Copy in the
// Meta style the separator is found at 34, so the first piece is characters 0 to 33 and the next
// starts at 36, giving two combinations.
std::vector<KeyCombo> ShortcutCommand::default_bindings(KeyboardStyle style) const {
  const auto index = static_cast<std::size_t>(style);
  // A style value beyond the three sets falls back to set 0, the standard one, instead of reading
  // past the array.
  std::string_view specs = default_specs[index < default_specs.size() ? index : 0];
  std::vector<KeyCombo> combos;
  // An empty text, as TabToggleMute has for each style, skips the loop and yields no combinations,
  // so the command has no default key.
  while (!specs.empty()) {
    const std::size_t comma = specs.find(", ");
    const std::string_view spec = specs.substr(0, comma);
    // Skips both separator characters, or empties the text after the last piece, which ends the
    // loop.
    specs = comma == std::string_view::npos ? std::string_view{} : specs.substr(comma + 2);
    const auto combo = parse_key_spec(spec);
    // The specs are not parsed at compile time, so a misspelt default shows up only when its
    // command and style are asked for. The dereference below depends on fatal not returning.
    if (!combo) base::fatal("shortcut default unreadable");
    combos.push_back(*combo);
  }
  return combos;
}

// Maps each group to its text by name, not by arithmetic as the command labels do, so neither the
// group numbers nor the order of the texts matter.
base::TextId shortcut_group_label(ShortcutGroup group) {
  // Without a default branch, compilers that check enum switches can warn when a new group has no
  // case.
  switch (group) {
    case ShortcutGroup::Selection: return TextId::ShortcutGroupSelection;
    case ShortcutGroup::Tabs: return TextId::ShortcutGroupTabs;
    case ShortcutGroup::Lists: return TextId::ShortcutGroupLists;
    case ShortcutGroup::Rename: return TextId::ShortcutGroupRename;
    case ShortcutGroup::Clipboard: return TextId::ShortcutGroupClipboard;
    case ShortcutGroup::Search: return TextId::ShortcutGroupSearch;
    case ShortcutGroup::Zoom: return TextId::ShortcutGroupZoom;
    case ShortcutGroup::Browser: return TextId::ShortcutGroupBrowser;
    case ShortcutGroup::Scroll: return TextId::ShortcutGroupScroll;
  }
  // Reached only with a value outside the listed groups, which a cast can produce. Nothing is
  // returned after this call, so it must not come back.
  base::fatal("shortcut group missing");
}

// Hands out a view of the static table without copying; position i holds the command with index i.
std::span<const ShortcutCommand> shortcut_registry() { return kRegistry; }

// Indexing is enough here because ordered() has proved that row and command number agree.
const ShortcutCommand& shortcut_command(CommandId id) {
  const std::size_t index = command_index(id);
  // CommandId is a one-byte enum, so a cast can give it 52 to 255; such values must be stopped
  // before indexing.
  if (index >= kCommandCount) base::fatal("shortcut command missing");
  return kRegistry[index];
}

}  // namespace vexa::app
