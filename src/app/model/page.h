// Page: the interface of every screen that is not a terminal or a browser pane (settings, server
// and key lists, forms, remote folders, containers, the about texts). The App never looks inside
// a page: it asks for content through these operations, builds the drawing model from the
// answers, and hands the user's actions back as PageActions; the page answers with an AppAction
// that the App carries out. Every operation has a default, so a page implements only what it
// shows. Pages live on the UI thread; workers reach one only through its task results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/model/key_combo.h"
#include "app/model/text_document.h"
#include "base/text_field.h"
#include "terminal/image_placement.h"

namespace vexa::app {

struct AppAction;

// A page's own action: a family tag and a payload whose meaning belongs to the family. Tag 0 is
// Back (never handed to handle_action: running it goes back on the page), 255 is no action.
struct PageAction {
  static constexpr std::uint8_t kBack = 0;
  static constexpr std::uint8_t kNone = 255;

  std::uint8_t tag = kNone;
  std::uint8_t code = 0;
  std::uint8_t arg = 0;
  std::uint8_t flag = 0;
  std::uint64_t value = 0;

  [[nodiscard]] bool is_none() const { return tag == kNone; }
  [[nodiscard]] static PageAction back() { return PageAction{kBack}; }
  friend bool operator==(const PageAction&, const PageAction&) = default;
};

// One row of a list page. The decoration words and style bytes are read by the row drawing.
struct ListItem {
  std::string title;
  std::string detail;
  std::optional<std::string> subtitle;
  std::uint32_t icon = 0;
  std::uint32_t flags = 0;
  std::uint8_t style[5] = {0, 0, 0, 0, 0};
  // What the row stands for across reloads, where its title may change or repeat; empty: the
  // title names it.
  std::string key = {};
};

// One field of a form page. A text input lends the page's TextField; the other kinds carry their
// shown value. Pickers (Dropdown, Stepper) offer their choices through field_choices.
struct FormField {
  enum class Kind : std::uint8_t { TextInput = 0, Dropdown = 1, Stepper = 2, PlainValue = 3 };
  static constexpr std::uint8_t kMasked = 1;  // a flag: the input shows a secret

  Kind kind = Kind::PlainValue;
  std::uint8_t sub_kind = 0;
  std::uint8_t flags = 0;
  const base::TextField* input = nullptr;  // TextInput only
  std::optional<std::string> value;        // the other kinds
  std::string label;
  std::string hint;  // shown in an empty input
  std::optional<std::string> section;  // a section heading starts here
};

// A choice of a picker field, an entry of a row's menu or a breadcrumb segment.
struct FieldChoice {
  std::string label;
  PageAction action;
  std::uint64_t extra = 0;
};
using MenuEntry = FieldChoice;

struct FooterButton {
  static constexpr std::uint8_t kPlain = 0;
  static constexpr std::uint8_t kPrimary = 1;  // the default button: Enter at the end of a form

  PageAction action;
  std::string label;
  std::uint8_t style = kPlain;
  // Shown in its place but not pressable: a button that comes and goes would move the others.
  bool disabled = false;
};

// A message strip over the body, or the header's state badge.
struct Banner {
  static constexpr std::uint8_t kInfo = 0;
  static constexpr std::uint8_t kWarning = 1;
  static constexpr std::uint8_t kNeutral = 2;  // drawn faint

  std::string text;
  std::uint8_t tone = kInfo;
};

// A picture a page shows.
using PreviewImage = std::shared_ptr<const terminal::RgbaImage>;

// A finished background task or another result addressed to pages (page_event.h). Named here
// without its alternatives: their transport, container and catalog types reach only the pages
// and the code that make or take them.
struct PageTaskResult;
struct RemoteFilesTaskResult;
struct TransferUpdate;
struct LocalPickResult;
struct PickerOutcome;
struct ContainerJobResult;
struct ServerListResult;
struct PasswordKeptResult;
using PageEvent =
    std::variant<PageTaskResult, RemoteFilesTaskResult, TransferUpdate, LocalPickResult,
                 PickerOutcome, ContainerJobResult, ServerListResult, PasswordKeptResult>;

class Page {
 public:
  virtual ~Page() = default;

  // Header.
  [[nodiscard]] virtual std::string title() const = 0;
  [[nodiscard]] virtual std::optional<std::string> subtitle() const { return std::nullopt; }
  // Breadcrumbs of a hierarchical page, offered in the header's menu.
  [[nodiscard]] virtual std::vector<MenuEntry> path_segments() const { return {}; }
  [[nodiscard]] virtual PageAction refresh_action() const { return {}; }
  [[nodiscard]] virtual std::optional<Banner> banner() const { return std::nullopt; }
  // While present the header offers no refresh entry.
  [[nodiscard]] virtual std::optional<Banner> status_badge() const { return std::nullopt; }
  [[nodiscard]] virtual bool action_flag(const PageAction&) const { return false; }
  [[nodiscard]] virtual bool file_list_style() const { return false; }
  [[nodiscard]] virtual bool is_refreshing() const { return false; }

  // Body.
  [[nodiscard]] virtual std::vector<ListItem> list_items() const { return {}; }
  [[nodiscard]] virtual std::string empty_message() const { return {}; }
  [[nodiscard]] virtual std::optional<std::string> description() const { return std::nullopt; }
  [[nodiscard]] virtual PreviewImage preview_image() const { return nullptr; }
  [[nodiscard]] virtual std::optional<std::string> preview_placeholder() const {
    return std::nullopt;
  }
  [[nodiscard]] virtual const TextDocument* text_document() const { return nullptr; }
  [[nodiscard]] virtual std::vector<FormField> form_fields() const { return {}; }
  // The field that has the focus when the page opens.
  [[nodiscard]] virtual std::size_t first_focused_field() const { return 0; }
  [[nodiscard]] virtual std::optional<std::vector<FieldChoice>> field_choices(
      std::size_t /*field*/) const {
    return std::nullopt;
  }
  [[nodiscard]] virtual base::TextField* text_field_mut(std::size_t /*field*/) { return nullptr; }
  [[nodiscard]] virtual std::vector<FooterButton> buttons() const { return {}; }
  [[nodiscard]] virtual bool buttons_enabled() const { return true; }
  [[nodiscard]] virtual PageAction item_action(std::size_t /*row*/) const { return {}; }
  [[nodiscard]] virtual std::vector<MenuEntry> item_menu(std::size_t /*row*/) const { return {}; }
  // The selected row, or the field whose picker produced the action.
  [[nodiscard]] virtual AppAction handle_action(const PageAction& action,
                                                std::optional<std::size_t> selection);

  // Keys and tabs.
  [[nodiscard]] virtual bool captures_keys() const { return false; }
  [[nodiscard]] virtual bool text_list_style() const { return false; }
  [[nodiscard]] virtual std::vector<std::string> tabs() const { return {}; }
  [[nodiscard]] virtual std::size_t selected_tab() const { return 0; }
  virtual void select_tab(std::size_t /*index*/) {}
  [[nodiscard]] virtual std::size_t tab_item_count() const { return 0; }
  [[nodiscard]] virtual std::vector<ListItem> tab_items() const { return {}; }
  // Typed characters find rows by their names (otherwise they press the footer buttons' keys):
  // the first row whose name starts with the typed text, none when no name does.
  [[nodiscard]] virtual bool finds_typed_rows() const { return false; }
  [[nodiscard]] virtual std::optional<std::size_t> typed_row(std::string_view /*typed*/) const {
    return std::nullopt;
  }
  // A mouse click activates a row at once (otherwise the first click selects it).
  [[nodiscard]] virtual bool click_activates_row() const { return false; }
  // The rows are being marked and unmarked (a multi-select): a click (with Ctrl too) or Space
  // on a row runs its action, the toggle, at once.
  [[nodiscard]] virtual bool marks_rows() const { return false; }
  // The page has an inner state to go back from (its context menu then offers "Back").
  [[nodiscard]] virtual bool can_navigate_back() const { return false; }
  // The page's action for a generic command key (0 up, 1 rename, 2 delete, 3 refresh, 4 new
  // folder, 5 copy).
  [[nodiscard]] virtual PageAction command_action(std::uint8_t /*command*/) const { return {}; }
  // Where items dropped over a row go.
  [[nodiscard]] virtual std::optional<std::string> drop_target(std::size_t /*row*/) const {
    return std::nullopt;
  }
  virtual void prepare_item_menu(std::size_t /*row*/) {}
  // A row the page asks to have focused once, such as one it has just made; asked after each
  // task result it takes.
  [[nodiscard]] virtual std::optional<std::size_t> take_row_focus() { return std::nullopt; }
  // In touch use a tap activates the row at once (otherwise the first tap selects it and a
  // second opens its menu).
  [[nodiscard]] virtual bool tap_activates_row(std::size_t /*row*/) const { return true; }
  // Run when the banner is clicked; the banner is drawn as a button when this is not none.
  [[nodiscard]] virtual PageAction banner_action() const { return {}; }
  [[nodiscard]] virtual bool has_footer() const { return false; }
  virtual void capture_key(const KeyCombo& /*key*/) {}
  // Pasted or dropped text.
  virtual void accept_text(std::string /*text*/) {}

  // Life.
  // Back on the page: go back inside it, or close it.
  [[nodiscard]] virtual AppAction navigate_back();
  virtual void on_event(PageEvent event);
  // Carried out right after the page is pushed (or first shown in its session's pane).
  [[nodiscard]] virtual AppAction open_action();
  // The page became the top page again after the page above it closed.
  virtual void on_resume() {}
  [[nodiscard]] virtual AppAction close_action();
  [[nodiscard]] virtual AppAction resume_action();
  // What the page shows changed elsewhere (the SSH forwards' states): the page reloads, and may
  // answer with a question for the user.
  [[nodiscard]] virtual AppAction pending_effect();
  // A finished background task; a page that takes it moves it out of `event`.
  [[nodiscard]] virtual AppAction on_task_result(std::optional<PageEvent>& event);
};

}  // namespace vexa::app
