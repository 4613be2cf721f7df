// The Shortcuts page (the commands group by group with their keys; Set, Remove, Restore
// Default, Restore All) and the Edit Shortcut page that captures one combination. Neither
// changes a binding: each edit goes to the App (AppCore::apply_shortcut_edit), which reports back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/input/shortcut_bindings.h"
#include "app/model/key_combo.h"
#include "app/model/page.h"
#include "app/model/shortcut_registry.h"

namespace vexa::app {

inline constexpr std::uint8_t kShortcutPageTag = 8;

enum class ShortcutCode : std::uint8_t { Set = 0, Remove = 1, RestoreDefault = 2, RestoreAll = 3, Apply = 4 };

// How labels spell a keyboard style's combinations.
[[nodiscard]] KeyDisplayStyle shortcut_display_style(KeyboardStyle style);
// The combinations as labels joined with ", ", or "None".
[[nodiscard]] std::string shortcut_keys_text(const std::vector<KeyCombo>& combos, KeyboardStyle style);
// The keys of a command as menus and popovers show them; none without a binding or when the
// labels are not shown.
[[nodiscard]] std::optional<std::string> command_keys_label(const ShortcutBindings& bindings,
                                                            bool shown, CommandId command);
// "{binding} is already assigned to {command}".
[[nodiscard]] std::string shortcut_conflict_text(const KeyCombo& combo, KeyboardStyle style,
                                                 CommandId command);

class ShortcutsPage final : public Page {
 public:
  explicit ShortcutsPage(const ShortcutBindings& bindings);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] std::optional<Banner> banner() const override;
  [[nodiscard]] std::vector<std::string> tabs() const override;
  [[nodiscard]] std::size_t selected_tab() const override { return group_; }
  void select_tab(std::size_t index) override;
  [[nodiscard]] std::size_t tab_item_count() const override { return group_rows().size(); }
  [[nodiscard]] std::vector<ListItem> tab_items() const override { return list_items(); }
  [[nodiscard]] std::vector<ListItem> list_items() const override;
  [[nodiscard]] bool text_list_style() const override { return true; }
  [[nodiscard]] PageAction item_action(std::size_t row) const override;
  [[nodiscard]] std::vector<MenuEntry> item_menu(std::size_t row) const override;
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action,
                                        std::optional<std::size_t> selection) override;

  // The bindings after an edit, and the App's sentence about it.
  void refresh(const ShortcutBindings& bindings, std::string message);

 private:
  struct Row {
    CommandId command;
    ShortcutGroup group;
    std::string label;
    std::vector<KeyCombo> combos;
  };
  [[nodiscard]] std::vector<ShortcutGroup> groups() const;
  [[nodiscard]] std::vector<const Row*> group_rows() const;

  KeyboardStyle style_;
  std::vector<Row> rows_;
  std::size_t group_ = 0;
  std::optional<std::string> message_;
};

class EditShortcutPage final : public Page {
 public:
  EditShortcutPage(CommandId command, KeyboardStyle style);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] std::optional<std::string> subtitle() const override;
  [[nodiscard]] std::optional<Banner> banner() const override;
  [[nodiscard]] std::optional<std::string> description() const override { return prompt_; }
  [[nodiscard]] bool captures_keys() const override { return true; }
  void capture_key(const KeyCombo& key) override;
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action,
                                        std::optional<std::size_t> selection) override;

  [[nodiscard]] CommandId command() const { return command_; }
  void set_error(std::string error) { error_ = std::move(error); }

 private:
  CommandId command_;
  KeyboardStyle style_;
  std::string prompt_;
  std::optional<std::string> error_;
  std::optional<KeyCombo> captured_;
};

}  // namespace vexa::app
