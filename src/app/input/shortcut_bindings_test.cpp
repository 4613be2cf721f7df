/*
 * Checks the registry's flags and defaults first, then the binding map built from them: browser
 * filtering, settings text in and out, and the conflict rules. Expected keys are written as
 * specification strings and parsed by parse_key_spec, the parser the settings loader uses. List
 * comparisons are sensitive to order throughout. Several tests run edits in sequence on one map,
 * so later expectations depend on the lists that earlier calls left behind.
 */
#include "app/input/shortcut_bindings.h"

#include <gtest/gtest.h>

#include <set>

#include "base/text.h"

namespace vexa::app {
namespace {

// Uses EXPECT because gtest's ASSERT macros need a void function. Unreadable text is reported with
// the string itself, and the test goes on with a default KeyCombo.
KeyCombo spec(const char* text) {
  const auto combo = parse_key_spec(text);
  EXPECT_TRUE(combo) << text;
  return combo.value_or(KeyCombo{});
}

std::vector<KeyCombo> specs(std::initializer_list<const char*> texts) {
  std::vector<KeyCombo> out;
  for (const char* text : texts) out.push_back(spec(text));
  return out;
}

TEST(ShortcutRegistry, HoldsTheFiftyTwoCommandsWithLabelsAndUniqueIds) {
  const auto registry = shortcut_registry();
  // Compared with kCommandCount because that constant also sizes the array of lists in
  // ShortcutBindings.
  ASSERT_EQ(registry.size(), kCommandCount);
  std::set<std::string_view> ids;
  for (std::size_t i = 0; i < registry.size(); ++i) {
    const ShortcutCommand& command = registry[i];
    // Registry position and command index must agree, since walks go by position while lists are
    // stored by index.
    EXPECT_EQ(command_index(command.command), i);
    // insert reports false for an id already seen. Ids are the keys of the settings section, so
    // two commands with one id would overwrite or shadow each other there.
    EXPECT_TRUE(ids.insert(command.id).second) << command.id;
    EXPECT_FALSE(command.passes_through);
    EXPECT_FALSE(base::text(command.label).empty());
    for (KeyboardStyle style : {KeyboardStyle::Standard, KeyboardStyle::Meta, KeyboardStyle::Ctrl}) {
      const auto defaults = command.default_bindings(style);
      // Comparing two booleans checks both directions: mute has no default key in any style, and
      // every other command has at least one in each style.
      EXPECT_EQ(defaults.empty(), command.command == CommandId::TabToggleMute) << command.id;
    }
  }
  EXPECT_EQ(shortcut_command(CommandId::TabNew).id, "host.tab.new");
  EXPECT_EQ(base::text(shortcut_command(CommandId::TabNew).label), "New Tab");
  EXPECT_EQ(base::text(shortcut_command(CommandId::RenameCancel).label), "Cancel Rename");
  EXPECT_EQ(base::text(shortcut_group_label(ShortcutGroup::Rename)), "Rename");
  EXPECT_EQ(base::text(shortcut_group_label(ShortcutGroup::Scroll)), "Scroll");

  // The flags the commands are run by.
  const ShortcutCommand& left = shortcut_command(CommandId::SelectionLeft);
  // Selection commands pass the event filter on press, repeat and release, while TabNew below,
  // with none of the flags, passes on the first press only.
  EXPECT_TRUE(left.asks_availability && left.on_release && left.repeats);
  const ShortcutCommand& next = shortcut_command(CommandId::SearchNext);
  EXPECT_EQ(next.context, ShortcutContext::SearchBar);
  EXPECT_TRUE(next.asks_availability && next.repeats && !next.on_release);
  EXPECT_EQ(shortcut_command(CommandId::ListPin).context, ShortcutContext::FocusList);
  EXPECT_EQ(shortcut_command(CommandId::RenameSave).context, ShortcutContext::RenameField);
  const ShortcutCommand& tab_new = shortcut_command(CommandId::TabNew);
  EXPECT_FALSE(tab_new.asks_availability || tab_new.repeats || tab_new.on_release);
}

TEST(ShortcutRegistry, DefaultsFollowTheKeyboardStyle) {
  using S = KeyboardStyle;
  // One command in one style with its full default list; the order of the strings matters because
  // whole vectors are compared.
  struct Case {
    CommandId command;
    S style;
    std::vector<const char*> expected;
  };
  const Case cases[] = {
      {CommandId::TabNew, S::Standard, {"ctrl+shift+char:t"}},
      {CommandId::TabNew, S::Meta, {"shift+meta+char:t"}},
      {CommandId::TabNew, S::Ctrl, {"ctrl+shift+char:t"}},
      {CommandId::SearchFind, S::Meta, {"meta+char:f"}},
      {CommandId::Copy, S::Standard, {"ctrl+shift+char:c"}},
      {CommandId::Copy, S::Ctrl, {"ctrl?+alt?+shift?+meta?+named:Copy", "ctrl+shift?+char:c"}},
      {CommandId::Paste, S::Standard,
       {"ctrl?+alt?+shift?+meta?+named:Paste", "ctrl+shift?+char:v"}},
      {CommandId::Paste, S::Meta, {"ctrl?+alt?+shift?+meta?+named:Paste", "shift?+meta+char:v"}},
      {CommandId::ZoomIn, S::Standard, {"ctrl+shift?+char:+"}},
      {CommandId::ZoomReset, S::Ctrl, {"ctrl+shift?+code:Digit0"}},
      {CommandId::ZoomOut, S::Meta, {"shift?+meta+code:Minus"}},
      {CommandId::ScrollTop, S::Meta, {"ctrl+shift+named:Home"}},
      {CommandId::ListPin, S::Standard, {"shift?+named:Tab"}},
  };
  // The message names the id and style, as a failing vector comparison alone would not tell which
  // row it came from.
  for (const Case& c : cases) {
    std::vector<KeyCombo> expected;
    for (const char* text : c.expected) expected.push_back(spec(text));
    EXPECT_EQ(shortcut_command(c.command).default_bindings(c.style), expected)
        << shortcut_command(c.command).id << " style " << static_cast<int>(c.style);
  }
}

TEST(ShortcutBindings, BrowserCommandsExistOnlyWithBrowserPanes) {
  const ShortcutBindings without = new_shortcut_bindings(KeyboardStyle::Standard, false);
  const ShortcutBindings with = new_shortcut_bindings(KeyboardStyle::Standard, true);
  EXPECT_FALSE(without.has_entry(CommandId::NavigationBack));
  EXPECT_TRUE(bindings_of_command(without, CommandId::NavigationBack).empty());
  EXPECT_EQ(bindings_of_command(with, CommandId::NavigationBack),
            specs({"alt+named:ArrowLeft"}));
  // Mute has an entry with an empty list, whereas NavigationBack above has no entry. bindings_of
  // gives an empty list for both, so only has_entry tells them apart.
  EXPECT_TRUE(without.has_entry(CommandId::TabToggleMute));
  EXPECT_TRUE(bindings_of_command(without, CommandId::TabToggleMute).empty());

  // Browser panes let through the global Tabs keys, and the Browser keys when they exist.
  const auto effective = build_effective_bindings(with);
  // ASSERT stops the test here, since front and back on an empty vector are undefined.
  ASSERT_FALSE(effective.empty());
  // The first and last pairs pin the registry order: the Browser commands come before the Tabs
  // ones, and combinations keep that order in the result.
  EXPECT_EQ(effective.front(), std::make_pair(spec("ctrl+char:l"), CommandId::AddressFocus));
  EXPECT_EQ(effective.back(), std::make_pair(spec("ctrl+shift+named:Tab"), CommandId::TabPrevious));
  for (const auto& [combo, command] : build_effective_bindings(without)) {
    EXPECT_EQ(shortcut_command(command).group, ShortcutGroup::Tabs);
  }
  EXPECT_EQ(build_effective_bindings(without).size(), 9u);  // 23-32 without the unbound mute
}

TEST(ShortcutOverrides, ApplyPerCommandAllOrNothing) {
  ShortcutBindings bindings = new_shortcut_bindings(KeyboardStyle::Standard, false);
  // Each row is one case of the loader. The bad second piece of host.tab.close discards its good
  // first piece. host.copy has no space after its comma, so it is a single unreadable piece.
  // host.paste splits into four pieces, of which one is blank and one a duplicate, leaving two.
  // host.search.find holds only blanks and so unbinds, just like the empty host.tab.new.
  const ShortcutSection section = {
      {"host.tab.new", ""},
      {"host.tab.close", "ctrl+char:n, bogus"},
      {"host.copy", "ctrl+char:c,ctrl+char:x"},
      {"host.paste", "  ctrl+char:v ,  , ctrl+char:v, shift+named:Insert\t"},
      {"host.search.find", " , "},
      {"host.zoom.in", "ctrl+char:=, ctrl+shift?+char:+"},
      {"browser.navigation.back", "alt+char:b"},
      {"no.such.command", "ctrl+char:q"},
  };
  load_shortcut_overrides(bindings, section);
  EXPECT_TRUE(bindings_of_command(bindings, CommandId::TabNew).empty());
  EXPECT_EQ(bindings_of_command(bindings, CommandId::TabClose), specs({"ctrl+shift+char:w"}));
  EXPECT_EQ(bindings_of_command(bindings, CommandId::Copy), specs({"ctrl+shift+char:c"}));
  EXPECT_EQ(bindings_of_command(bindings, CommandId::Paste),
            specs({"ctrl+char:v", "shift+named:Insert"}));
  EXPECT_TRUE(bindings_of_command(bindings, CommandId::SearchFind).empty());
  EXPECT_EQ(bindings_of_command(bindings, CommandId::ZoomIn),
            specs({"ctrl+char:=", "ctrl+shift?+char:+"}));
  // The section names this command, but the loader skips it before replace, which would be fatal
  // for a command without an entry.
  EXPECT_FALSE(bindings.has_entry(CommandId::NavigationBack));

  // The same section takes effect for the Browser command once the map is built with browser
  // panes.
  ShortcutBindings browser = new_shortcut_bindings(KeyboardStyle::Standard, true);
  load_shortcut_overrides(browser, section);
  EXPECT_EQ(bindings_of_command(browser, CommandId::NavigationBack), specs({"alt+char:b"}));

  reset_shortcut_bindings(bindings);
  // The unbound command gets its keys back, and with every list equal to its defaults the section
  // has nothing to keep.
  EXPECT_EQ(bindings_of_command(bindings, CommandId::TabNew), specs({"ctrl+shift+char:t"}));
  EXPECT_TRUE(shortcut_overrides_section(bindings).empty());
}

TEST(ShortcutOverrides, SectionHoldsChangedCommandsAndReadsBack) {
  ShortcutBindings bindings = new_shortcut_bindings(KeyboardStyle::Ctrl, true);
  // Clearing a command that has default keys is a change, so it reports Set and later appears in
  // the section as an empty value.
  ASSERT_EQ(set_command_bindings(bindings, CommandId::TabNew, {}).kind,
            BindingChange::Kind::Set);
  ASSERT_EQ(set_command_bindings(bindings, CommandId::ZoomIn,
                                 specs({"ctrl+shift?+char:+", "ctrl+code:NumpadAdd"}))
                .kind,
            BindingChange::Kind::Set);
  // Built by hand because this key has no specification text for spec to parse, which is what the
  // empty value expected below depends on.
  KeyCombo back{KeyComboKind::Named, static_cast<std::uint16_t>(NamedKey::BrowserBack)};
  ASSERT_EQ(set_command_bindings(bindings, CommandId::NavigationBack, {back}).kind,
            BindingChange::Kind::Set);
  // Mute starts out empty, so any key differs from its defaults.
  ASSERT_EQ(set_command_bindings(bindings, CommandId::TabToggleMute, specs({"ctrl+alt+char:m"}))
                .kind,
            BindingChange::Kind::Set);
  // The same keys in another order differ from the defaults.
  ASSERT_EQ(set_command_bindings(bindings, CommandId::Copy,
                                 specs({"ctrl+shift?+char:c", "ctrl?+alt?+shift?+meta?+named:Copy"}))
                .kind,
            BindingChange::Kind::Set);

  const ShortcutSection section = shortcut_overrides_section(bindings);
  // The plus key goes in as "char:+" and comes out as "char:u+2b", its code point in hex; the
  // reread below shows that the written form parses to the same combination. Rows may stand in any
  // order, since the section is a map sorted by id.
  const ShortcutSection expected = {
      {"host.tab.new", ""},
      {"host.zoom.in", "ctrl+shift?+char:u+2b, ctrl+code:NumpadAdd"},
      {"browser.navigation.back", ""},
      {"host.tab.toggle-mute", "ctrl+alt+char:m"},
      {"host.copy", "ctrl+shift?+char:c, ctrl?+alt?+shift?+meta?+named:Copy"},
  };
  EXPECT_EQ(section, expected);

  // Same style and browser flag as the source map: commands missing from the section take the
  // defaults of the new map, so another style would give other keys.
  ShortcutBindings reread = new_shortcut_bindings(KeyboardStyle::Ctrl, true);
  load_shortcut_overrides(reread, section);
  for (const ShortcutCommand& command : shortcut_registry()) {
    // Left out because its only key is lost in writing; its own check follows the loop.
    if (command.command == CommandId::NavigationBack) continue;
    EXPECT_EQ(bindings_of_command(reread, command.command),
              bindings_of_command(bindings, command.command))
        << command.id;
  }
  // A key without specification text is lost on the way: the command reads back unbound.
  EXPECT_TRUE(bindings_of_command(reread, CommandId::NavigationBack).empty());
}

TEST(SetCommandBindings, ReportsConflictsWithinOneContext) {
  using K = BindingChange::Kind;
  ShortcutBindings browser = new_shortcut_bindings(KeyboardStyle::Standard, true);
  ShortcutBindings plain = new_shortcut_bindings(KeyboardStyle::Standard, false);

  // The key is SearchFind's default in this style, and the result carries both the refused
  // combination and its holder.
  EXPECT_EQ(set_command_bindings(browser, CommandId::TabNew, specs({"ctrl+shift+char:f"})),
            (BindingChange{K::Conflict, spec("ctrl+shift+char:f"), CommandId::SearchFind}));
  EXPECT_EQ(set_command_bindings(browser, CommandId::TabNew, specs({"named:Escape"})),
            (BindingChange{K::Conflict, spec("named:Escape"), CommandId::NavigationStop}));
  // Without browser panes NavigationStop is not walked, so the key refused just above is free.
  // This edit stays in the plain map.
  EXPECT_EQ(set_command_bindings(plain, CommandId::TabNew, specs({"named:Escape"})).kind, K::Set);
  EXPECT_EQ(set_command_bindings(browser, CommandId::TabNew, specs({"ctrl+char:-"})),
            (BindingChange{K::Conflict, spec("ctrl+char:-"), CommandId::BrowserZoomOut}));
  // A conflict changes nothing.
  EXPECT_EQ(bindings_of_command(browser, CommandId::TabNew), specs({"ctrl+shift+char:t"}));

  // Panel contexts are apart from each other and from the global one.
  EXPECT_EQ(set_command_bindings(plain, CommandId::SearchClose, specs({"named:F2"})).kind, K::Set);
  // ListRename holds F2 in the same context as ListChoose, so here the key is refused, although
  // SearchClose could take it from another context.
  EXPECT_EQ(set_command_bindings(plain, CommandId::ListChoose, specs({"named:F2"})),
            (BindingChange{K::Conflict, spec("named:F2"), CommandId::ListRename}));

  // Browser and terminal zoom share keys.
  EXPECT_EQ(set_command_bindings(browser, CommandId::BrowserZoomOut,
                                 specs({"ctrl+char:-", "ctrl+char:9"}))
                .kind,
            K::Set);
  // BrowserZoomOut was given this key one call earlier; may_share skips the comparison for the
  // pair, so its current list does not matter.
  EXPECT_EQ(set_command_bindings(browser, CommandId::ZoomOut, specs({"ctrl+char:9"})).kind,
            K::Set);

  // Setting the keys a command already has is reported apart from a change.
  EXPECT_EQ(set_command_bindings(plain, CommandId::TabClose, specs({"ctrl+shift+char:w"})).kind,
            K::Unchanged);
  // The default keys in reverse order count as a new list.
  EXPECT_EQ(set_command_bindings(plain, CommandId::Paste,
                                 specs({"ctrl+shift?+char:v", "ctrl?+alt?+shift?+meta?+named:Paste"}))
                .kind,
            K::Set);
  // Once the repeated key is dropped, the list equals the one set just before, so nothing changes.
  EXPECT_EQ(set_command_bindings(plain, CommandId::Paste,
                                 specs({"ctrl+shift?+char:v", "ctrl+shift?+char:v",
                                        "ctrl?+alt?+shift?+meta?+named:Paste"}))
                .kind,
            K::Unchanged);
}

// Selection to either end of the buffer shares its default keys with scrolling there; editing
// one of them must not be refused because of the other.
TEST(SetCommandBindings, CommandsSharingDefaultsStayEditable) {
  using K = BindingChange::Kind;
  ShortcutBindings bindings = new_shortcut_bindings(KeyboardStyle::Standard, false);
  EXPECT_EQ(set_command_bindings(bindings, CommandId::SelectionBufferHome,
                                 specs({"ctrl+shift+named:Home", "alt+shift+named:Home"}))
                .kind,
            K::Set);
  // Moves ScrollBottom off its default so that the next call can test getting it back.
  EXPECT_EQ(set_command_bindings(bindings, CommandId::ScrollBottom, specs({"named:F8"})).kind,
            K::Set);
  // SelectionBufferEnd still holds this key. The edit passes because may_share looks at the
  // defaults of both commands, not at ScrollBottom's current F8.
  EXPECT_EQ(set_command_bindings(bindings, CommandId::ScrollBottom,
                                 specs({"ctrl+shift+named:End"}))
                .kind,
            K::Set);
  // Sharing is granted to the pair of commands, not to single keys: ScrollTop may also take the
  // extra key SelectionBufferHome received above.
  EXPECT_EQ(set_command_bindings(bindings, CommandId::ScrollTop, specs({"alt+shift+named:Home"}))
                .kind,
            K::Set);
  // Other commands still may not take those keys.
  EXPECT_EQ(set_command_bindings(bindings, CommandId::TabNew, specs({"ctrl+shift+named:End"})),
            (BindingChange{K::Conflict, spec("ctrl+shift+named:End"),
                           CommandId::SelectionBufferEnd}));
  // Both SelectionBufferHome and ScrollTop hold this key by now. The conflict names the one that
  // comes first in the registry walk.
  EXPECT_EQ(set_command_bindings(bindings, CommandId::SelectionHome,
                                 specs({"alt+shift+named:Home"})),
            (BindingChange{K::Conflict, spec("alt+shift+named:Home"),
                           CommandId::SelectionBufferHome}));
}

}  // namespace
}  // namespace vexa::app
