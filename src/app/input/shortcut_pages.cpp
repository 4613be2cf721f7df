/*
 * Builds the pages that list shortcuts and capture a new one, plus the label texts they share with
 * other callers. ShortcutsPage copies the bindings into sorted rows; its tabs, list items and
 * selection lookup are all derived from those rows, so a list index means the same row in each.
 * Buttons and menus carry a PageAction, which handle_action turns into a settings edit or a pushed
 * EditShortcutPage. The rows change only when refresh is called with the new bindings, not when an
 * edit is returned.
 */
#include "app/input/shortcut_pages.h"

#include <algorithm>

#include "app/model/app_action.h"
#include "base/text.h"

namespace vexa::app {

namespace {

// The action names only the operation. The row it applies to is not encoded here;
// ShortcutsPage::handle_action takes it from the selection passed beside the action.
PageAction shortcut_action(ShortcutCode code, std::uint64_t value = 0) {
  return PageAction{kShortcutPageTag, static_cast<std::uint8_t>(code), 0, 0, value};
}

std::string command_label(CommandId command) {
  return base::text_string(shortcut_command(command).label);
}

// Groups are listed by use: tabs first, the browser's last.
int group_rank(ShortcutGroup group) {
  switch (group) {
    case ShortcutGroup::Tabs: return 0;
    case ShortcutGroup::Lists: return 1;
    case ShortcutGroup::Search: return 2;
    case ShortcutGroup::Rename: return 3;
    case ShortcutGroup::Clipboard: return 4;
    case ShortcutGroup::Zoom: return 5;
    case ShortcutGroup::Scroll: return 6;
    case ShortcutGroup::Selection: return 7;
    case ShortcutGroup::Browser: return 8;
  }
  // Reached only by a value outside the cases above, which then sorts after every listed group.
  return 9;
}

AppAction edit(SettingsAction::Value value) {
  return AppAction::ChangeSettings{SettingsAction{std::move(value)}};
}

}  // namespace

KeyDisplayStyle shortcut_display_style(KeyboardStyle style) {
  return style == KeyboardStyle::Meta ? KeyDisplayStyle::Meta : KeyDisplayStyle::Super;
}

std::optional<std::string> command_keys_label(const ShortcutBindings& bindings, bool shown,
                                              CommandId command) {
  if (!shown) return std::nullopt;
  const std::vector<KeyCombo>& combos = bindings.bindings_of(command);
  // Tested here because shortcut_keys_text would turn an empty list into the NoShortcut text,
  // while callers of this function expect no label at all.
  if (combos.empty()) return std::nullopt;
  return shortcut_keys_text(combos, bindings.style());
}

std::string shortcut_keys_text(const std::vector<KeyCombo>& combos, KeyboardStyle style) {
  if (combos.empty()) return base::text_string(base::TextId::NoShortcut);
  std::string out;
  for (const KeyCombo& combo : combos) {
    if (!out.empty()) out += ", ";
    out += key_combo_text(combo, shortcut_display_style(style));
  }
  return out;
}

std::string shortcut_conflict_text(const KeyCombo& combo, KeyboardStyle style, CommandId command) {
  return base::text_format(base::TextId::ShortcutBindingTaken,
                           {{"binding", key_combo_text(combo, shortcut_display_style(style))},
                            {"command", command_label(command)}});
}

ShortcutsPage::ShortcutsPage(const ShortcutBindings& bindings) : style_(bindings.style()) {
  // refresh stores the empty text as a message that is set, so the next line clears it again. The
  // keyboard style is taken once, above, and refresh does not update it.
  refresh(bindings, {});
  message_.reset();
}

void ShortcutsPage::refresh(const ShortcutBindings& bindings, std::string message) {
  rows_.clear();
  for (const ShortcutCommand& c : shortcut_registry()) {
    // A command the bindings hold no entry for gets no row, so it cannot be selected or edited.
    // One with an entry but no keys still gets a row.
    if (!bindings.has_entry(c.command)) continue;
    rows_.push_back(
        {c.command, c.group, base::text_string(c.label), bindings.bindings_of(c.command)});
  }
  // Sorts by group rank, then by label compared byte by byte, so capitals come before small
  // letters. Rows equal in both keep their registry order.
  std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
    const int ra = group_rank(a.group);
    const int rb = group_rank(b.group);
    return ra != rb ? ra < rb : a.label < b.label;
  });
  message_ = std::move(message);
  // Must follow the rebuilding of rows_, because groups() reads them. Keeps the selected tab where
  // it can: index 5 with three groups left becomes 2, and with no groups it becomes 0.
  group_ = std::min(group_, groups().empty() ? 0 : groups().size() - 1);
}

std::string ShortcutsPage::title() const { return base::text_string(base::TextId::ShortcutsTitle); }

std::optional<Banner> ShortcutsPage::banner() const {
  if (!message_ || message_->empty()) return std::nullopt;
  return Banner{*message_, Banner::kInfo};
}

// In the order of the rows.
std::vector<ShortcutGroup> ShortcutsPage::groups() const {
  std::vector<ShortcutGroup> out;
  for (const Row& row : rows_) {
    // Rows are already sorted by group, so the first sight of each group gives the tab order. A
    // group without rows gets no tab.
    if (std::find(out.begin(), out.end(), row.group) == out.end()) out.push_back(row.group);
  }
  return out;
}

std::vector<std::string> ShortcutsPage::tabs() const {
  std::vector<std::string> out;
  for (const ShortcutGroup g : groups()) out.emplace_back(base::text(shortcut_group_label(g)));
  return out;
}

void ShortcutsPage::select_tab(std::size_t index) {
  // An index past the last tab is ignored and the present tab stays selected.
  if (index < groups().size()) group_ = index;
}

// The pointers lead into rows_, so they must not be kept across a refresh, which clears it. The
// order here is the one list_items shows and handle_action indexes.
std::vector<const ShortcutsPage::Row*> ShortcutsPage::group_rows() const {
  std::vector<const Row*> out;
  const std::vector<ShortcutGroup> all = groups();
  if (group_ >= all.size()) return out;
  for (const Row& row : rows_) {
    if (row.group == all[group_]) out.push_back(&row);
  }
  return out;
}

std::vector<ListItem> ShortcutsPage::list_items() const {
  std::vector<ListItem> out;
  for (const Row* row : group_rows()) {
    ListItem item;
    item.title = row->label;
    item.detail = shortcut_keys_text(row->combos, style_);
    item.style[0] = row->combos.empty() ? 2 : 0;
    out.push_back(std::move(item));
  }
  return out;
}

PageAction ShortcutsPage::item_action(std::size_t) const { return shortcut_action(ShortcutCode::Set); }

std::vector<MenuEntry> ShortcutsPage::item_menu(std::size_t) const {
  return {{base::text_string(base::TextId::ShortcutSetAction), shortcut_action(ShortcutCode::Set)},
          {base::text_string(base::TextId::ShortcutRemoveAction),
           shortcut_action(ShortcutCode::Remove)},
          {base::text_string(base::TextId::RestoreDefault),
           shortcut_action(ShortcutCode::RestoreDefault)}};
}

std::vector<FooterButton> ShortcutsPage::buttons() const {
  return {{shortcut_action(ShortcutCode::RestoreAll), base::text_string(base::TextId::RestoreAll)}};
}

AppAction ShortcutsPage::handle_action(const PageAction& action, std::optional<std::size_t> selection) {
  if (action.tag != kShortcutPageTag) return AppAction::None{};
  const auto code = static_cast<ShortcutCode>(action.code);
  // Handled before the selection is looked at, since the footer button applies to all commands and
  // must work with no row selected.
  if (code == ShortcutCode::RestoreAll) return edit(SettingsAction::RestoreAllShortcuts{});
  const std::vector<const Row*> rows = group_rows();
  // Covers a missing selection and an index that no longer fits the selected tab's rows.
  if (!selection || *selection >= rows.size()) return AppAction::None{};
  const CommandId command = rows[*selection]->command;
  switch (code) {
    case ShortcutCode::Set: return AppAction::PushPage{std::make_unique<EditShortcutPage>(command, style_)};
    case ShortcutCode::Remove: return edit(SettingsAction::RemoveShortcut{command});
    case ShortcutCode::RestoreDefault: return edit(SettingsAction::RestoreShortcut{command});
    default: return AppAction::None{};
  }
}

EditShortcutPage::EditShortcutPage(CommandId command, KeyboardStyle style)
    : command_(command), style_(style), prompt_(base::text(base::TextId::PressAShortcut)) {}

std::string EditShortcutPage::title() const {
  return base::text_string(base::TextId::EditShortcutTitle);
}

std::optional<std::string> EditShortcutPage::subtitle() const { return command_label(command_); }

std::optional<Banner> EditShortcutPage::banner() const {
  if (!error_) return std::nullopt;
  return Banner{*error_, Banner::kWarning};
}

// A key the settings file cannot spell would read back unbound after a restart: refused here.
void EditShortcutPage::capture_key(const KeyCombo& key) {
  if (!key_combo_spec_text(key)) {
    prompt_ = base::text(base::TextId::PressAShortcut);
    error_ = base::text_string(base::TextId::ShortcutKeyNotAssignable);
    // Drops an earlier accepted key too; otherwise Apply would submit a combination the page no
    // longer shows.
    captured_.reset();
    return;
  }
  captured_ = key;
  prompt_ = key_combo_text(key, shortcut_display_style(style_));
  // Also clears an error put there through set_error, so the banner goes away with the next
  // accepted key.
  error_.reset();
}

// Apply is offered even before a key was captured; handle_action then answers with None.
std::vector<FooterButton> EditShortcutPage::buttons() const {
  return {{shortcut_action(ShortcutCode::Apply), base::text_string(base::TextId::ApplyShortcut),
           FooterButton::kPrimary}};
}

AppAction EditShortcutPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  if (action.tag != kShortcutPageTag || action.code != static_cast<std::uint8_t>(ShortcutCode::Apply) ||
      !captured_) {
    return AppAction::None{};
  }
  // captured_ stays set, so Apply can be pressed again with the same key if the page remains open.
  return edit(SettingsAction::SetShortcut{command_, *captured_});
}

}  // namespace vexa::app
