// Pages, prompts and menus in an App drawn through a recording backend: the page keys, presses
// on rows, closing pages, background results, queued prompts, pastes into fields, the menu keys,
// the terminal's context menu and the buttons of a status card.
#include "app/app_core.h"

#include <gtest/gtest.h>

#include "render/selection_handles.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_clipboard.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/input/shortcut_pages.h"
#include "app/model/page_record.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "app/model/settings_action.h"
#include "app/model/testing/key_events.h"
#include "app/pages/hand_off_page.h"
#include "app/pages/menu_model.h"
#include "app/pages/press_feedback.h"
#include "app/pages/prompt_dialog.h"
#include "app/pages/read_only_selection.h"
#include "app/pages/status_buttons.h"
#include "app/pages/status_cards.h"
#include "app/terminal_view/text_selection.h"
#include "app/testing/terminal_sessions.h"
#include "app/testing/test_page.h"
#include "base/fake_time_source.h"
#include "base/testing/temp_dir.h"
#include "render/chrome_text.h"
#include "render/session_status_overlay.h"
#include "render/testing/recording_backend.h"

namespace vexa::app {
namespace {

using testing::char_key;
using testing::named_key;
using testing::TestPage;
using testing::TestPageOptions;

// A form with one text field, for pastes.
class FieldPage final : public Page {
 public:
  std::string title() const override { return "Field"; }
  std::vector<FormField> form_fields() const override {
    FormField f;
    f.kind = FormField::Kind::TextInput;
    f.input = &field;
    f.label = "Name";
    return {f};
  }
  base::TextField* text_field_mut(std::size_t index) override {
    return index == 0 ? &field : nullptr;
  }
  base::TextField field;
};

class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto platform = std::make_unique<FakePlatformServices>();
    serve_fake_shells(*platform, shells_);
    platform->clipboard = [this] {
      return std::make_unique<FakeClipboard>(clipboard_writes_, clipboard_text_);
    };
    char pattern[] = "/tmp/vexa-pages-XXXXXX";
    dir_ = mkdtemp(pattern);
    platform->preferences_file = dir_ / "vexa.ini";
    platform_ = platform.get();
    time_->set_monotonic(base::Instant{100, 0});
    const render::UiPalette palette =
        render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    auto recording = std::make_unique<render::testing::RecordingBackend>();
    backend_ = recording.get();
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    parts.renderer = std::make_unique<render::Renderer>(std::move(recording), window_->size.width,
                                                        window_->size.height, 1.0,
                                                        base::clock_new(time_), palette);
    parts.palette = palette;
    parts.fonts = FontSizes{16.0f, 16.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    app_.emplace(std::move(parts));
    app_->window_state().client_width = window_->size.width;
    app_->window_state().client_height = window_->size.height;
    app_->open_initial_session(fake_shell_request());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  TestPage& push_test_page(std::size_t rows = 10) {
    auto page = std::make_unique<TestPage>(TestPageOptions{rows, 30, 5, std::nullopt});
    TestPage& shown = *page;
    app_->push_page(std::move(page));
    frame();
    return shown;
  }
  void frame() { app_->render(); }
  void key(KeyEvent event) {
    app_->dispatch_key(event);
    frame();
  }
  void key(NamedKey k) { key(named_key(k)); }
  // One left-button sample, as the input tracker hands it on.
  void left(double x, double y, bool pressed) {
    PointerSample::Pointer pointer;
    pointer.position = PointPx{x, y};
    pointer.action = pressed ? PointerAction::Pressed : PointerAction::Released;
    pointer.button = PointerButton{0, 0};
    app_->on_pointer_sample({pointer});
  }
  void press(double x, double y) {
    left(x, y, true);
    left(x, y, false);
    frame();
  }
  // The middle of a page row as drawn.
  std::pair<double, double> row_centre(std::size_t row) {
    const PageRecord& record = *app_->current_page();
    const render::PixelRect r = record.layout->rect_a(row, record.scroll).value();
    return {r.x + r.width / 2.0, r.y + r.height / 2.0};
  }
  PageRecord& page() { return *app_->current_page(); }
  // The first shell exits: its pane shows the exit's status card.
  void end_first_shell() {
    shells_[0].exit.send({std::nullopt, std::nullopt, session::NoticeTone::Normal,
                          session::ExitReason::ShellExited, 0});
    shells_[0].notifier.notify();
    time_->advance(base::Duration::from_millis(50));
    app_->handle_events({AppEvent::RequestFrame{}});
    frame();
  }
  // A page with one text field holding the text; the field's box.
  std::pair<FieldPage*, render::PixelRect> open_field(const std::string& text) {
    auto form = std::make_unique<FieldPage>();
    FieldPage* shown = form.get();
    base::text_field_set_text(shown->field, text);
    app_->push_page(std::move(form));
    frame();
    return {shown, page().layout->rect_c(0, 0.0f).value()};
  }
  // A page showing its 200-line document.
  void open_document() {
    auto long_page = std::make_unique<TestPage>(TestPageOptions{10, 200, 5, std::nullopt});
    long_page->select_tab(1);
    app_->push_page(std::move(long_page));
    frame();
  }
  // A point just right of a document cell's left edge, in the middle of its row.
  std::pair<double, double> document_point(std::uint64_t row, std::uint16_t column) {
    const render::PageLayout& layout = *page().layout;
    return {layout.text_view.left + column * double(layout.cell_width) + 1,
            layout.text_view.top + (row + 0.5) * layout.text_view.row_height};
  }

  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::vector<FakeShell> shells_;
  render::testing::RecordingBackend* backend_ = nullptr;
  FakePlatformServices* platform_ = nullptr;
  std::vector<std::string> clipboard_writes_;
  std::optional<std::string> clipboard_text_;
  std::filesystem::path dir_;
  std::optional<AppCore> app_;
};

// A card keeps its buttons where they were while its page is open, so that the next click lands
// on the same button: the hand-off page stepping from a file with a long text head to one with a
// short one and back, and the shortcut editor given a key it refuses, then one it takes.
TEST_F(PagesTest, ACardsButtonsStayWhereTheyWereWhileItsPageIsOpen) {
  const auto buttons = [&] {
    std::vector<render::PixelRect> out;
    for (const render::HitRect& b : page().layout->buttons) out.push_back(b.rect);
    return out;
  };
  const auto clicked = [&](std::size_t button) {
    const render::PixelRect r = page().layout->buttons.at(button).rect;
    press(r.x + r.width / 2.0, r.y + r.height / 2.0);
  };
  const auto file = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    return transport::LocalItem{(dir_ / name).string(), name, text.size(), false};
  };
  std::string head;
  for (int i = 0; i < 12; ++i) head += "a longer line of the first file " + std::to_string(i) + "\n";
  app_->push_page(std::make_unique<HandOffPage>(
      std::vector{file("long.txt", head), file("short.txt", "one\n")}, std::vector<HandOffServer>{},
      [](std::span<const std::uint8_t>, std::uint32_t) -> std::expected<terminal::RgbaImage, std::string> {
        return std::unexpected("no picture");
      }));
  frame();
  const std::vector<render::PixelRect> first = buttons();
  ASSERT_EQ(first.size(), 3u) << "Paste Paths, Previous, Next";
  clicked(2);
  ASSERT_EQ(page().page->subtitle(), "2 of 2 · short.txt");
  EXPECT_EQ(buttons(), first) << "after Next";
  clicked(2);
  EXPECT_EQ(buttons(), first) << "back at the first file";
  app_->close_current_page();

  app_->push_page(std::make_unique<EditShortcutPage>(CommandId::TabNew, KeyboardStyle::Standard));
  frame();
  const std::vector<render::PixelRect> opened = buttons();
  key(named_key(NamedKey::BrowserBack));
  ASSERT_TRUE(page().page->banner().has_value()) << "a key the file cannot spell";
  EXPECT_EQ(buttons(), opened) << "the card grew for the refusal's lines";
  key(char_key("n", KeyCode::KeyN));
  ASSERT_EQ(page().page->description(), "N");
  EXPECT_EQ(buttons(), opened) << "the refusal's lines stay";
}

// The page keys, as a table of (the state they start from, the key, where the focus ends up).
TEST_F(PagesTest, PageKeysMoveTheFocusAsTheRulesSay) {
  struct Case {
    const char* name;
    std::function<void(PageRecord&)> state;
    KeyEvent key;
    std::optional<std::size_t> row;
    std::optional<std::size_t> button;
    bool tab_focus = false;
  };
  const auto on_row = [](std::size_t row) {
    return [row](PageRecord& r) {
      r.focused_row = row;
      r.focused_button.reset();
      r.tab_focus = false;
    };
  };
  const auto on_button = [](std::size_t button) {
    return [button](PageRecord& r) {
      r.focused_row = 0;
      r.focused_button = button;
    };
  };
  const std::vector<Case> cases = {
      {"down", on_row(0), named_key(NamedKey::ArrowDown), 1, std::nullopt},
      {"up from the first row reaches the tabs", on_row(0), named_key(NamedKey::ArrowUp),
       std::nullopt, std::nullopt, true},
      {"down from the tabs", [](PageRecord& r) { r.tab_focus = true; r.focused_row.reset(); },
       named_key(NamedKey::ArrowDown), 0, std::nullopt},
      {"end", on_row(2), named_key(NamedKey::End), 9, std::nullopt},
      {"home", on_row(7), named_key(NamedKey::Home), 0, std::nullopt},
      {"page down stops at the last row", on_row(8), named_key(NamedKey::PageDown), 9,
       std::nullopt},
      {"tab to the first button", on_row(3), named_key(NamedKey::Tab), 3, 0},
      {"tab on the last button goes back to the list", on_button(1), named_key(NamedKey::Tab), 0,
       std::nullopt},
      {"right moves among the buttons", on_button(0), named_key(NamedKey::ArrowRight), 0, 1},
  };
  TestPage& test_page = push_test_page();
  for (const Case& c : cases) {
    PageRecord& record = page();
    record.row_focus_mode = FocusMode::Keyboard;
    c.state(record);
    key(c.key);
    EXPECT_EQ(page().focused_row, c.row) << c.name;
    EXPECT_EQ(page().focused_button, c.button) << c.name;
    EXPECT_EQ(page().tab_focus, c.tab_focus) << c.name;
  }
  EXPECT_EQ(test_page.count("handle_action"), 0u) << "moving the focus runs nothing";
}

// The first key in pointer mode only shows the focus; Enter opens the row, a key letter presses
// its button, and Escape closes the page.
TEST_F(PagesTest, EnterKeyLettersAndEscape) {
  // The page is gone once closed: its last words are read from its log.
  const test_support::TempDir dir;
  const std::string log = (dir.path() / "events").string();
  auto owned = std::make_unique<TestPage>(TestPageOptions{10, 30, 5, log});
  TestPage& shown = *owned;
  app_->push_page(std::move(owned));
  frame();
  page().row_focus_mode = FocusMode::Pointer;
  page().focused_row = 2;
  key(NamedKey::Enter);
  EXPECT_EQ(page().row_focus_mode, FocusMode::Keyboard);
  EXPECT_TRUE(shown.events().size() == 1) << "only shows the focus";
  key(NamedKey::Enter);
  EXPECT_EQ(shown.events().back(), "activate 2");
  key(char_key("A"));
  EXPECT_EQ(shown.events().back(), "ask");
  ASSERT_NE(app_->prompt(), nullptr);
  key(NamedKey::Escape);  // cancels the question
  EXPECT_EQ(app_->prompt(), nullptr);
  key(NamedKey::Escape);
  EXPECT_EQ(app_->current_page(), nullptr);
  std::ifstream events(log);
  std::string last;
  for (std::string line; std::getline(events, line);) last = line;
  EXPECT_EQ(last, "closed 10");
}

// What the mouse opened takes its first Escape or Return at once: a page closes on the first
// Escape (its first Enter still only shows the row focus the mouse left hidden); a question's
// confirming button, where the focus rests, answers on the first Return.
TEST_F(PagesTest, TheFirstEscapeOrReturnActsOnWhatTheMouseOpened) {
  push_test_page();
  ASSERT_EQ(page().row_focus_mode, FocusMode::None);
  key(NamedKey::Escape);
  EXPECT_EQ(app_->current_page(), nullptr) << "one Escape closes";

  left(400, 300, true);
  left(400, 300, false);
  ASSERT_TRUE(app_->open_prompt("Go?", "one", "Go", PromptAction::OpenUrl{"https://one.test/"}));
  frame();
  key(NamedKey::Enter);
  EXPECT_EQ(app_->prompt(), nullptr) << "one Return answers";
  EXPECT_EQ(platform_->opened_urls, std::vector<std::string>{"https://one.test/"});
}

// Tab and a button's key letter do not act on the hidden focus, so they work as the first key:
// Tab then Enter presses the first button, not the focused row.
TEST_F(PagesTest, TabAndKeyLettersActAsTheFirstKeyInPointerMode) {
  TestPage& shown = push_test_page();
  page().row_focus_mode = FocusMode::Pointer;
  key(NamedKey::Tab);
  EXPECT_EQ(page().focused_button, 0u);
  key(NamedKey::Enter);
  EXPECT_EQ(shown.events().back(), "ask");
  key(NamedKey::Escape);  // cancels the question
  ASSERT_EQ(app_->prompt(), nullptr);
  page().row_focus_mode = FocusMode::None;
  page().focused_button.reset();
  key(char_key("d"));  // Done
  EXPECT_EQ(app_->current_page(), nullptr);
}

// A mouse press on an unfocused row focuses it; a press on the focused row opens it on release;
// a press on its menu button opens its menu instead. The first row, which the page opens with
// focused but not shown so, takes two clicks as every other row does.
TEST_F(PagesTest, AClickSelectsARowAndASecondOneOpensIt) {
  TestPage& shown = push_test_page();
  const auto [x0, y0] = row_centre(0);
  press(x0, y0);
  EXPECT_EQ(shown.events().size(), 1u) << "the first click on the first row selects it";
  press(x0, y0);
  EXPECT_EQ(shown.events().back(), "activate 0");
  const auto [x, y] = row_centre(3);
  press(x, y);
  EXPECT_EQ(page().focused_row, 3u);
  EXPECT_EQ(shown.events().back(), "activate 0");
  press(x, y);
  EXPECT_EQ(shown.events().back(), "activate 3");
  // A press that is released elsewhere opens nothing.
  const auto [x4, y4] = row_centre(4);
  press(x4, y4);
  left(x4, y4, true);
  left(x, y, false);
  EXPECT_EQ(shown.events().back(), "activate 3");

  const std::size_t seen = shown.events().size();
  const render::PixelRect button = page().layout->rect_b(3, page().scroll).value();
  press(button.x + button.width / 2.0, button.y + button.height / 2.0);
  ASSERT_TRUE(app_->menu()) << "the row's menu opened";
  EXPECT_EQ(app_->menu()->items.front().label, "Rename");
  EXPECT_EQ(shown.events().size(), seen) << "the row was not opened";
  EXPECT_EQ(page().focused_row, 3u);
}

// Closing every application page runs their close actions top first; the session page under
// them becomes current and hears once that it was uncovered.
TEST_F(PagesTest, CloseAllPagesClosesTopFirstAndResumesTheSessionPage) {
  const std::string log = (dir_ / "events").string();
  const SessionId session = app_->window_state().active_session().id;
  auto below = std::make_unique<TestPage>(TestPageOptions{});
  TestPage& session_page = *below;
  ASSERT_TRUE(app_->push_session_page(session, std::move(below)));
  for (int i = 0; i < 3; ++i) {
    TestPageOptions options;
    options.rows = static_cast<std::size_t>(i + 1);
    options.log_path = log;
    app_->push_page(std::make_unique<TestPage>(options));
  }
  frame();
  EXPECT_TRUE(app_->close_all_pages());
  EXPECT_EQ(app_->current_page()->page.get(), &session_page);
  EXPECT_EQ(session_page.count("on_resume"), 1u);
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"opened", "opened", "opened", "closed 3",
                                             "closed 2", "closed 1"}));
  EXPECT_FALSE(app_->close_all_pages()) << "nothing left to close";
}

// A worker posts three results: for the page's current request, for a request the page has
// renewed since, and for a page that has closed. Only the first arrives.
TEST_F(PagesTest, ResultsOfRenewedRequestsAndClosedPagesAreDropped) {
  TestPage& shown = push_test_page();
  const std::uint64_t renewed = shown.start_task();
  const std::uint64_t current = shown.start_task();
  auto gone = std::make_unique<TestPage>(TestPageOptions{});
  const std::uint64_t closed = gone->start_task();
  app_->push_page(std::move(gone));
  app_->close_current_page();
  std::thread worker([sender = app_->sender(), current, renewed, closed] {
    for (const auto& [request, text] : {std::pair{current, "current"}, std::pair{renewed, "renewed"},
                                        std::pair{closed, "closed"}}) {
      push_app_event(sender, AppEvent::PageTask{PageTaskResult{request, std::string(text)}});
    }
  });
  worker.join();
  app_->handle_events(drain_app_events(app_->sender()));
  std::vector<std::string> results;
  for (const std::string& e : shown.events()) {
    if (e.starts_with("result")) results.push_back(e);
  }
  EXPECT_EQ(results, std::vector<std::string>{"result current"});
  EXPECT_TRUE(app_->deliver_page_result(PageTaskResult{closed, "again"}).has_value())
      << "a result nobody takes comes back";
}

// A question asked while another is open waits its turn; one whose session has gone by then is
// dropped unshown.
TEST_F(PagesTest, PromptsQueueAndOnesWhoseSessionWentAreSkipped) {
  LaunchRequest second = fake_shell_request();
  second.dock_target = DockPath{};
  app_->open_launch(second);
  const SessionId first_id = app_->window_state().focused_leaf().sessions[0].id;
  const SessionId second_id = app_->window_state().focused_leaf().sessions[1].id;
  app_->open_prompt("First?", "one", "Go", PromptAction::OpenUrl{"https://one.test/"});
  app_->open_prompt("Close it?", "the first tab", "Close", PromptAction::CloseSession{first_id});
  app_->open_prompt("Third?", "three", "Go", PromptAction::OpenUrl{"https://three.test/"});
  frame();
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_EQ(app_->prompt()->title, "First?");
  // The session the second question is about closes before its turn.
  app_->close_tab(DockPath{}, 0);
  EXPECT_TRUE(app_->press_prompt_item(0));
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_EQ(app_->prompt()->title, "Third?");
  EXPECT_EQ(platform_->opened_urls, std::vector<std::string>{"https://one.test/"});
  EXPECT_TRUE(app_->run_pending_prompt());
  EXPECT_EQ(app_->prompt(), nullptr);
  EXPECT_EQ(platform_->opened_urls.size(), 1u) << "cancelling drops the action";
  EXPECT_EQ(app_->window_state().focused_leaf().sessions.front().id, second_id);
}

// A page's own question runs on that page only while it is current: confirmed after another
// page covered it, it does nothing.
TEST_F(PagesTest, APageQuestionAnsweredAfterThePageWasCoveredDoesNothing) {
  TestPage& asking = push_test_page();
  app_->activate_page_button(0);  // Ask
  ASSERT_NE(app_->prompt(), nullptr);
  auto cover = std::make_unique<TestPage>(TestPageOptions{});
  TestPage& covering = *cover;
  app_->push_page(std::move(cover));
  EXPECT_FALSE(app_->press_prompt_item(0));
  EXPECT_EQ(asking.events().back(), "ask");
  EXPECT_EQ(covering.count("handle_action"), 0u);
  app_->close_current_page();
  app_->activate_page_button(0);
  EXPECT_TRUE(app_->press_prompt_item(0));
  EXPECT_EQ(asking.events().back(), "confirmed");
}

// A form of two text fields with a plain and an emphasised button; it notes what was pressed.
class TwoFieldForm final : public Page {
 public:
  static constexpr PageAction kCancel{testing::kTestFamily, 1};
  static constexpr PageAction kSave{testing::kTestFamily, 2};
  std::string title() const override { return "Form"; }
  std::vector<FormField> form_fields() const override {
    std::vector<FormField> shown(2);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      shown[i].kind = FormField::Kind::TextInput;
      shown[i].input = &fields[i];
      shown[i].label = i == 0 ? "Name" : "Host";
    }
    return shown;
  }
  base::TextField* text_field_mut(std::size_t index) override {
    return index < 2 ? &fields[index] : nullptr;
  }
  std::vector<FooterButton> buttons() const override {
    return {FooterButton{kCancel, "Cancel"}, FooterButton{kSave, "Save", FooterButton::kPrimary}};
  }
  AppAction handle_action(const PageAction& action, std::optional<std::size_t>) override {
    pressed.push_back(action.code);
    return {};
  }
  base::TextField fields[2];
  std::vector<std::uint8_t> pressed;
};

// Enter in any text field of a form presses its emphasised button at once, whether the field was
// reached by keys or by a click; Enter on a focused button presses that button.
TEST_F(PagesTest, EnterInAFormFieldPressesTheEmphasisedButton) {
  struct Case {
    const char* name;
    std::size_t field;
    FocusMode mode;
  };
  const Case cases[] = {
      {"first field, clicked", 0, FocusMode::Pointer},
      {"first field, by keys", 0, FocusMode::Keyboard},
      {"last field, clicked", 1, FocusMode::Pointer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto owned = std::make_unique<TwoFieldForm>();
    TwoFieldForm& form = *owned;
    app_->push_page(std::move(owned));
    frame();
    page().focused_field = c.field;
    page().row_focus_mode = c.mode;
    key(char_key("x"));
    EXPECT_EQ(base::text_field_text(form.fields[c.field]), "x");
    key(NamedKey::Enter);
    EXPECT_EQ(form.pressed, std::vector<std::uint8_t>{TwoFieldForm::kSave.code});
    ASSERT_TRUE(app_->close_current_page());
  }
  auto owned = std::make_unique<TwoFieldForm>();
  TwoFieldForm& form = *owned;
  app_->push_page(std::move(owned));
  frame();
  page().row_focus_mode = FocusMode::Keyboard;
  page().focused_field = 0;
  page().focused_button = 0;
  key(NamedKey::Enter);
  EXPECT_EQ(form.pressed, std::vector<std::uint8_t>{TwoFieldForm::kCancel.code});
}

// A paste into a field holds one line: line breaks and tabs of the clipboard do not go in.
TEST_F(PagesTest, PastesIntoAFieldKeepOneLine) {
  auto form = std::make_unique<FieldPage>();
  FieldPage& shown = *form;
  app_->push_page(std::move(form));
  frame();
  clipboard_text_ = "first\nsecond\tthird\r\n";
  KeyEvent paste = char_key("v", KeyCode::KeyV, "v");
  app_->handle_window_event(WindowEvent::ModifiersChanged{modifier::ctrl});
  app_->handle_window_event(paste);
  app_->handle_events(drain_app_events(app_->sender()));
  EXPECT_EQ(base::text_field_text(shown.field), "first second third");
}

// The menu keys: moves wrap and skip disabled rows, Enter without a highlight closes, a menu
// whose rows are all disabled does not open, and a right press while a menu is open only
// closes it.
TEST_F(PagesTest, MenuKeysSkipDisabledRowsAndWrap) {
  const auto row = [](const char* label, bool enabled) {
    return MenuItem{label, std::nullopt,
                    MenuAction{MenuAction::TerminalMenu{TerminalMenuCommand::Copy}}, enabled, false};
  };
  EXPECT_FALSE(app_->open_menu({10, 10, 0, 0}, {row("a", false), row("b", false)}));
  EXPECT_FALSE(app_->menu());
  ASSERT_TRUE(app_->open_menu({10, 10, 0, 0}, {row("a", true), row("b", false), row("c", true)}));
  frame();
  const auto highlighted = [&] { return app_->menu()->highlighted; };
  key(NamedKey::ArrowUp);
  EXPECT_EQ(highlighted(), 2u) << "from nothing, Up goes to the last enabled row";
  key(NamedKey::ArrowDown);
  EXPECT_EQ(highlighted(), 0u) << "wraps, skipping nothing disabled on the way";
  key(NamedKey::ArrowDown);
  EXPECT_EQ(highlighted(), 2u) << "skips the disabled row";
  key(NamedKey::Home);
  EXPECT_EQ(highlighted(), 0u);
  app_->close_dialog();
  app_->open_menu({10, 10, 0, 0}, {row("a", true)});
  key(NamedKey::Enter);
  EXPECT_FALSE(app_->menu()) << "Enter without a highlight closes";
  EXPECT_TRUE(clipboard_writes_.empty());
  app_->open_menu({10, 10, 0, 0}, {row("a", true)});
  EXPECT_TRUE(app_->open_context_menu(300, 300));
  EXPECT_FALSE(app_->menu()) << "a right press only closes the open menu";
}

// One press, one taker: an open menu first (a press outside it only closes it), then a dock's
// tab strip, though a page is shown under the band.
TEST_F(PagesTest, TheMenuThenTheTabStripTakeAPressBeforeThePage) {
  push_test_page();
  ASSERT_FALSE(app_->tab_layouts().empty());
  const render::PixelRect plus = app_->tab_layouts().at(0).second.new_tab.value();
  const double x = plus.x + plus.width / 2.0;
  const double y = plus.y + plus.height / 2.0;
  const auto tabs = [&] { return app_->window_state().focused_leaf().sessions.size(); };
  ASSERT_TRUE(app_->open_menu(
      {10, 10, 0, 0}, {MenuItem{"a", std::nullopt,
                                MenuAction{MenuAction::TerminalMenu{TerminalMenuCommand::Copy}},
                                true, false}}));
  frame();
  press(x, y);
  EXPECT_FALSE(app_->menu()) << "the press outside the menu closed it";
  EXPECT_EQ(tabs(), 1u) << "and reached nothing under it";
  press(x, y);
  EXPECT_EQ(tabs(), 2u) << "the strip's new-tab button";
  ASSERT_NE(app_->current_page(), nullptr) << "the page stays";
}

// The terminal's menu: Find without a selection, Copy and Clear Selection only with one, Select
// All on the primary screen; choosing Copy closes the menu and copies.
TEST_F(PagesTest, TerminalMenuFollowsTheSelection) {
  Session& session = app_->window_state().active_session_mut();
  testing::feed(session, "hello world\r\n");
  const auto enabled = [&] {
    std::vector<std::string> labels;
    for (const MenuItem& item : app_->menu()->items) {
      if (item.enabled) labels.push_back(item.label);
    }
    return labels;
  };
  const render::GridLayout& pane = session.pane_layout;
  const double x = pane.x + pane.pad_left + 4.0;
  const double y = pane.y + pane.pad_top + 4.0;
  ASSERT_TRUE(app_->open_context_menu(x, y));
  EXPECT_EQ(enabled(), (std::vector<std::string>{"Find", "Paste", "Select All", "Clear"}));
  EXPECT_EQ(app_->menu()->items[1].separator_before, true);
  app_->close_dialog();
  select_all_terminal(selection_target(session));
  ASSERT_TRUE(app_->open_context_menu(x, y));
  EXPECT_EQ(enabled(), (std::vector<std::string>{"Copy", "Paste", "Select All",
                                                 "Clear Selection", "Clear"}));
  ASSERT_TRUE(app_->activate_menu_item(1));
  EXPECT_FALSE(app_->menu());
  ASSERT_EQ(clipboard_writes_.size(), 1u);
  EXPECT_NE(clipboard_writes_[0].find("hello world"), std::string::npos);
}

// After the shell exits its card offers Reconnect and Close: Enter restarts the shell in the
// tab, and after the next exit Escape closes the tab.
TEST_F(PagesTest, StatusButtonsReconnectAndClose) {
  LaunchRequest second = fake_shell_request();
  second.dock_target = DockPath{};
  app_->open_launch(second);
  ASSERT_EQ(shells_.size(), 2u);
  const auto exit_shell = [&](FakeShell& shell) {
    shell.exit.send({std::nullopt, std::nullopt, session::NoticeTone::Normal,
                     session::ExitReason::ShellExited, 0});
    shell.notifier.notify();
    time_->advance(base::Duration::from_millis(50));
    app_->handle_events({AppEvent::RequestFrame{}});
  };
  exit_shell(shells_[1]);
  ASSERT_EQ(status_action_row(app_->window_state().active_session(), nullptr),
            (std::vector<StatusAction>{StatusAction::Reconnect, StatusAction::Close}));
  key(NamedKey::Enter);
  EXPECT_EQ(shells_.size(), 3u) << "a fresh shell in the tab";
  EXPECT_EQ(app_->window_state().focused_leaf().sessions.size(), 2u);
  exit_shell(shells_[2]);
  key(NamedKey::Escape);
  EXPECT_EQ(app_->window_state().focused_leaf().sessions.size(), 1u);
}

// The hit test asks the layers from the top: the menu claims the whole window, then the page,
// then the pane's status card (its buttons and its text) over the cells.
TEST_F(PagesTest, TheHitTestAsksTheLayersFromTheTop) {
  using T = PressTarget;
  frame();
  const render::GridLayout& pane = app_->window_state().active_session().pane_layout;
  const auto inside = [&](float dx, float dy) {
    return std::pair{static_cast<float>(pane.x + pane.pad_left + dx),
                     static_cast<float>(pane.y + pane.pad_top + dy)};
  };
  const auto [cx, cy] = inside(pane.cell_width * 2.5f, pane.cell_height * 1.5f);
  const PressTarget cell = app_->hit_test(cx, cy, false);
  ASSERT_TRUE(cell.is<T::TerminalCell>());
  EXPECT_EQ(cell.get<T::TerminalCell>()->cell, (std::pair<std::uint16_t, std::uint16_t>{1, 2}));

  ASSERT_TRUE(app_->open_context_menu(cx, cy));
  frame();
  const render::PixelRect menu = app_->menu()->layout->rect;
  EXPECT_TRUE(app_->hit_test(menu.x + 4.0f, menu.y + menu.height - 4.0f, false).is<T::MenuItem>());
  const float far_x = menu.x > 40 ? 10.0f : menu.x + menu.width + 10.0f;
  EXPECT_TRUE(app_->hit_test(far_x, menu.y + 4.0f, false).is<T::OutsideMenu>());
  key(NamedKey::Escape);
  ASSERT_FALSE(app_->menu());

  push_test_page();
  const auto [rx, ry] = row_centre(1);
  const PressTarget row = app_->hit_test(static_cast<float>(rx), static_cast<float>(ry), false);
  ASSERT_TRUE(row.is<T::PageElement>());
  EXPECT_EQ(row.get<T::PageElement>()->element,
            (render::PageHit{render::PageHit::Row{1}}));
  ASSERT_TRUE(app_->close_all_pages());

  end_first_shell();
  const SessionId id = app_->window_state().active_session().id;
  const render::SessionStatusRecord* card = app_->status_cards().card(id);
  ASSERT_NE(card, nullptr);
  ASSERT_FALSE(card->button_rects.empty());
  const render::PixelRect button = card->button_rects[0];
  EXPECT_EQ(app_->hit_test(button.x + 2.0f, button.y + 2.0f, false),
            (PressTarget{T::StatusCard{id, 0}}));
  EXPECT_EQ(app_->hit_test(card->panel.x + 3.0f, card->panel.y + 3.0f, false),
            (PressTarget{T::StatusCard{id, std::nullopt}}));
}

// A finger's tap on a status card's button presses it, as a click does (it only focused the
// pane before).
TEST_F(PagesTest, AFingerTapPressesAStatusCardButton) {
  end_first_shell();
  const render::SessionStatusRecord* card =
      app_->status_cards().card(app_->window_state().active_session().id);
  ASSERT_NE(card, nullptr);
  ASSERT_EQ(status_action_row(app_->window_state().active_session(), nullptr).front(),
            StatusAction::Reconnect);
  const render::PixelRect button = card->button_rects[0];
  PointerSample::Pointer finger;
  finger.device = PointerDevice::Touch;
  finger.pointer_id = 7;
  finger.primary = true;
  finger.position = PointPx{button.x + button.width / 2.0, button.y + button.height / 2.0};
  finger.button = PointerButton{0, 0};
  finger.action = PointerAction::Pressed;
  app_->on_pointer_sample({finger});
  finger.action = PointerAction::Released;
  app_->on_pointer_sample({finger});
  EXPECT_EQ(shells_.size(), 2u) << "Reconnect started a fresh shell";
}

// A page that can refresh: a few rows, and how often it was refreshed.
class RefreshingPage final : public Page {
 public:
  std::string title() const override { return "Items"; }
  std::vector<ListItem> list_items() const override {
    return {{"one", "1", std::nullopt}, {"two", "2", std::nullopt}};
  }
  PageAction refresh_action() const override { return {kFamily, 1}; }
  AppAction handle_action(const PageAction& action, std::optional<std::size_t>) override {
    if (action.tag == kFamily) ++refreshes;
    return {};
  }
  static constexpr std::uint8_t kFamily = 201;
  int refreshes = 0;
};

// A finger drags a page that can refresh down past its top: "Pull to refresh" shows behind its
// top, then "Release to refresh"; released short of that it only springs back, released past it
// the page refreshes once.
TEST_F(PagesTest, PullingAPageDownPastItsTopRefreshesItOnRelease) {
  auto owned = std::make_unique<RefreshingPage>();
  RefreshingPage& shown = *owned;
  app_->push_page(std::move(owned));
  frame();
  const render::PixelRect body = page().layout->body.viewport;
  const double x = body.x + body.width / 2.0;
  const double y = body.y + 4.0;
  PointerSample::Pointer finger;
  finger.device = PointerDevice::Touch;
  finger.pointer_id = 7;
  finger.primary = true;
  finger.button = PointerButton{0, 0};
  const auto at = [&](PointerAction action, double dy) {
    finger.action = action;
    finger.position = PointPx{x, y + dy};
    app_->on_pointer_sample({finger});
    frame();
  };
  // The text drawn behind the page, as the page layer's fixed slot holds it.
  const auto hint_shown = [&](std::string_view hint) {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({0, render::OverlayLayer::WindowPage});
    if (slot == nullptr || !slot->content()) return false;
    for (const auto& row : slot->content()->text_rows) {
      std::string text;
      for (const render::OverlayCell& cell : row) text += cell.text;
      if (text.find(hint) != std::string::npos) return true;
    }
    return false;
  };
  at(PointerAction::Pressed, 0);
  at(PointerAction::Moved, 15);
  at(PointerAction::Moved, 60);
  EXPECT_TRUE(hint_shown("Pull to refresh"));
  at(PointerAction::Released, 60);
  EXPECT_EQ(shown.refreshes, 0) << "not pulled far enough";
  EXPECT_FALSE(hint_shown("Pull to refresh"));

  at(PointerAction::Pressed, 0);
  at(PointerAction::Moved, 15);
  at(PointerAction::Moved, 250);
  EXPECT_TRUE(hint_shown("Release to refresh"));
  at(PointerAction::Released, 250);
  EXPECT_EQ(shown.refreshes, 1);
  EXPECT_FALSE(hint_shown("Release to refresh"));
}

// A finger on a page row shows its plate only after 100 ms, so a scroll that starts at once
// never flashes it; the tap shows the plate and acts 100 ms after the lift, or at once when the
// next sample comes first. A finger that drags takes the plate away.
TEST_F(PagesTest, AFingerOnAPageRowShowsItsPlateLateAndTapsBehindIt) {
  push_test_page();
  const auto plate = [&] {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({kPressHighlightSlot, kPressHighlightLayer});
    return slot != nullptr && slot->content().has_value();
  };
  const auto touch = [&](PointerAction action, std::pair<double, double> at) {
    PointerSample::Pointer finger;
    finger.device = PointerDevice::Touch;
    finger.pointer_id = 5;
    finger.position = PointPx{at.first, at.second};
    finger.button = PointerButton{0, 0};
    finger.action = action;
    app_->on_pointer_sample({finger});
  };
  const auto wait = [&](int ms) {
    time_->advance(base::Duration::from_millis(ms));
    app_->tick(base::clock_now(app_->clock()));
  };
  touch(PointerAction::Pressed, row_centre(3));
  EXPECT_FALSE(plate());
  wait(99);
  EXPECT_FALSE(plate());
  wait(1);
  EXPECT_TRUE(plate());
  touch(PointerAction::Released, row_centre(3));
  EXPECT_NE(page().focused_row, 3u) << "the tap waits behind its plate";
  EXPECT_TRUE(plate());
  wait(100);
  EXPECT_FALSE(plate());
  EXPECT_EQ(page().focused_row, 3u);

  touch(PointerAction::Pressed, row_centre(5));
  touch(PointerAction::Released, row_centre(5));
  EXPECT_NE(page().focused_row, 5u);
  touch(PointerAction::Pressed, row_centre(1));
  EXPECT_EQ(page().focused_row, 5u) << "the next sample runs the waiting tap first";
  touch(PointerAction::Moved, {row_centre(1).first, row_centre(1).second + 40});
  wait(150);
  EXPECT_FALSE(plate()) << "a drag shows no plate";
  touch(PointerAction::Released, {row_centre(1).first, row_centre(1).second + 40});
  wait(150);
  EXPECT_EQ(page().focused_row, 5u) << "a drag taps nothing";
}

// Launching a shell records it as the last shell; launching it again writes nothing.
TEST_F(PagesTest, TheLastShellIsSavedOncePerChange) {
  const std::filesystem::path file = dir_ / "vexa.ini";
  LaunchRequest request = fake_shell_request();
  request.dock_target = DockPath{};
  ASSERT_TRUE(app_->launch(request));
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(app_->settings().last_shell, "shell");
  std::filesystem::remove(file);
  ASSERT_TRUE(app_->launch(request));
  EXPECT_FALSE(std::filesystem::exists(file));
}

// A page applet opens through its opener onto the App's page stack, leaving the dock tree as it
// was; without an opener it opens nothing.
TEST_F(PagesTest, PageAppletsOpenThroughTheirOpeners) {
  LaunchRequest about;
  about.applet = Applet::About;
  const std::size_t tabs = app_->window_state().focused_leaf().sessions.size();
  EXPECT_FALSE(app_->launch(about));
  EXPECT_EQ(app_->current_page(), nullptr);
  std::vector<Applet> asked;
  app_->set_page_opener(Applet::About, [&](const LaunchRequest& request) {
    asked.push_back(request.applet);
    return std::make_unique<TestPage>(TestPageOptions{});
  });
  EXPECT_TRUE(app_->launch(about));
  ASSERT_NE(app_->current_page(), nullptr);
  EXPECT_NE(dynamic_cast<TestPage*>(app_->current_page()->page.get()), nullptr);
  EXPECT_EQ(asked, std::vector<Applet>{Applet::About});
  EXPECT_EQ(app_->window_state().focused_leaf().sessions.size(), tabs);
  app_->set_page_opener(Applet::Theme, [](const LaunchRequest&) { return nullptr; });
  LaunchRequest theme;
  theme.applet = Applet::Theme;
  EXPECT_FALSE(app_->launch(theme)) << "an opener that builds nothing opens nothing";
}

// Over a page the commands that act on the terminal under it do not apply, those of tabs still
// do; while a dialog is open none does.
TEST_F(PagesTest, CommandsFollowWhatCoversTheTerminal) {
  select_all_terminal(selection_target(app_->window_state().active_session_mut()));
  const std::vector<CommandId> terminal_commands{CommandId::Copy, CommandId::ScrollPageUp,
                                                 CommandId::SelectionLeft};
  for (const CommandId c : terminal_commands) {
    EXPECT_TRUE(app_->command_available(c)) << static_cast<int>(c);
  }
  push_test_page();
  for (const CommandId c : terminal_commands) {
    EXPECT_FALSE(app_->command_available(c)) << static_cast<int>(c);
  }
  EXPECT_TRUE(app_->command_available(CommandId::TabNew));
  EXPECT_TRUE(app_->command_available(CommandId::Paste));
  ASSERT_TRUE(app_->open_prompt("Sure?", "Really.", "Yes", PromptAction::InsertText{"x"}));
  frame();
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_FALSE(app_->command_available(CommandId::TabNew));
  EXPECT_FALSE(app_->command_available(CommandId::Paste));
}

// A frame with nothing marked rebuilds no layer; bits of other layers change nothing here.
TEST_F(PagesTest, OnlyMarkedLayersAreRebuilt) {
  push_test_page();
  frame();
  backend_->clear_log();
  frame();
  const std::string idle = backend_->log_text();
  EXPECT_EQ(idle.find("text_row"), std::string::npos) << idle;
  app_->redraw(Redraw::layer(render::OverlayLayer::SessionStatus));
  frame();
  EXPECT_EQ(backend_->log_text().find("text_row"), std::string::npos);
  EXPECT_EQ(app_->overlay_redraw_mask(), 0);
}

// A tab that a page opens (a server's shell, a browser tab) joins the focused dock beside the
// tab that was there: it never takes that tab's place.
TEST_F(PagesTest, ATabAPageOpensGoesBesideTheFocusedTab) {
  const SessionId first = app_->window_state().active_session().id;
  push_test_page();
  const struct {
    const char* what;
    std::function<AppAction()> action;
  } opens[] = {
      {"close then launch", [] { return AppAction{AppAction::CloseThen{fake_shell_request()}}; }},
      {"launch", [] { return AppAction{AppAction::Launch{fake_shell_request()}}; }},
  };
  std::size_t tabs = 1;
  for (const auto& open : opens) {
    EXPECT_TRUE(app_->perform_action(open.action())) << open.what;
    const DockLeaf& leaf = app_->window_state().focused_leaf();
    ASSERT_EQ(leaf.sessions.size(), ++tabs) << open.what;
    EXPECT_EQ(leaf.sessions.front().id, first) << open.what;
  }
}

// A page that shows nothing but its title.
class TitleOnlyPage final : public Page {
 public:
  std::string title() const override { return "Only a title"; }
};

// An empty page still draws its title; indices past a page's rows, fields, buttons, tabs and
// menu entries are refused without effect; a NaN overscroll is stored as 0.
TEST_F(PagesTest, BadIndicesAndAnEmptyPageChangeNothing) {
  app_->push_page(std::make_unique<TitleOnlyPage>());
  backend_->clear_log();
  frame();
  EXPECT_NE(backend_->log_text().find("Only a title"), std::string::npos) << backend_->log_text();
  app_->close_current_page();

  TestPage& shown = push_test_page(3);
  const struct {
    const char* what;
    std::function<bool()> call;
  } calls[] = {
      {"row", [&] { return app_->activate_page_row(3); }},
      {"button", [&] { return app_->activate_page_button(2); }},
      {"tab", [&] { return app_->select_page_tab(2); }},
      {"field", [&] { return app_->activate_page_field(0); }},
      {"row menu", [&] { return app_->open_row_menu(99); }},
      {"menu entry", [&] { return app_->activate_menu_item(0); }},
      {"prompt item", [&] { return app_->press_prompt_item(5); }},
  };
  for (const auto& c : calls) {
    EXPECT_FALSE(c.call()) << c.what;
    frame();
  }
  EXPECT_EQ(shown.events(), (std::vector<std::string>{"opened"})) << "nothing else reached the page";
  EXPECT_EQ(app_->current_page()->page.get(), &shown);

  page().overscroll = std::numeric_limits<float>::quiet_NaN();
  page().scroll = 30.0f;
  app_->apply_page_scroll(base::Duration{});
  EXPECT_EQ(page().overscroll, 0.0f);
  ASSERT_TRUE(page().applied_scroll.has_value());
  EXPECT_FALSE(std::isnan(*page().applied_scroll));
}

// Read-only page text: a drag selects the cells it crosses and scrolls the text while held
// below it; Ctrl+C copies; a click without a move leaves nothing selected; Escape clears.
TEST_F(PagesTest, DraggingOverPageTextSelectsItAndCtrlCCopies) {
  open_document();
  const render::PageLayout& layout = *page().layout;
  ASSERT_EQ(layout.text_view.tag, 1);
  const auto at = [&](std::uint64_t row, std::uint16_t column) { return document_point(row, column); };
  const auto move = [&](std::pair<double, double> p) {
    PointerSample::Pointer pointer;
    pointer.position = PointPx{p.first, p.second};
    pointer.action = PointerAction::Moved;
    app_->on_pointer_sample({pointer});
  };
  const auto [x0, y0] = at(0, 5);
  left(x0, y0, true);
  move(at(1, 6));
  left(at(1, 6).first, at(1, 6).second, false);
  frame();
  ASSERT_TRUE(page().text_selection.has_value());
  EXPECT_TRUE(page().layout->selection.has_value()) << "the highlight is drawn";
  app_->handle_window_event(WindowEvent::ModifiersChanged{modifier::ctrl});
  app_->handle_window_event(char_key("c", KeyCode::KeyC, "c"));
  app_->handle_window_event(WindowEvent::ModifiersChanged{0});
  ASSERT_EQ(clipboard_writes_.size(), 1u);
  EXPECT_EQ(clipboard_writes_[0], "1 of the test document\nLine 2");

  key(NamedKey::Escape);
  EXPECT_FALSE(page().text_selection.has_value());
  EXPECT_EQ(app_->current_page(), &page()) << "Escape only cleared the selection";

  press(x0, y0);
  EXPECT_FALSE(page().text_selection.has_value()) << "a click selects nothing";

  // Held below the text, the drag scrolls it a line per step and selects what comes in.
  const render::PixelRect view = layout.text_view.rect;
  left(x0, y0, true);
  move({x0, view.y + view.height + 2.0});
  const float before = page().scroll;
  time_->advance(base::Duration::from_millis(60));
  const std::optional<base::Instant> next = app_->tick(base::clock_now(app_->clock()));
  EXPECT_GT(page().scroll, before);
  ASSERT_TRUE(next.has_value());
  EXPECT_GT(*next, base::clock_now(app_->clock())) << "the next step is ahead, never past";
  left(x0, view.y + view.height + 2.0, false);
  EXPECT_GT(page().text_selection->end.row, page().text_selection->start.row);
}

// The status card's text is selected like a page's: a drag over it draws the selection under
// the text, Ctrl+C copies it, and a press elsewhere lets it go.
TEST_F(PagesTest, DraggingOverAStatusCardSelectsItsText) {
  end_first_shell();
  const SessionId id = app_->window_state().active_session().id;
  const render::SessionStatusRecord* card = app_->status_cards().card(id);
  ASSERT_NE(card, nullptr);
  const std::vector<std::string> lines = *app_->status_cards().lines(id);
  const std::size_t shapes = card->shapes.size();
  const render::GridLayout& g = card->grid;
  const auto at = [&](std::uint16_t row, std::uint16_t column) {
    return std::pair{g.x + g.pad_left + column * double(g.cell_width) + 1.0,
                     g.y + g.pad_top + (row + 0.5) * double(g.cell_height)};
  };
  const std::size_t start = lines[0].find_first_not_of(' ');
  ASSERT_NE(start, std::string::npos);
  ASSERT_GT(lines[0].size(), start + 4);
  left(at(0, static_cast<std::uint16_t>(start)).first, at(0, 0).second, true);
  PointerSample::Pointer moved;
  moved.position = PointPx{at(0, static_cast<std::uint16_t>(start + 4)).first, at(0, 0).second};
  moved.action = PointerAction::Moved;
  app_->on_pointer_sample({moved});
  left(moved.position->x, moved.position->y, false);
  frame();
  ASSERT_EQ(app_->status_cards().text_selection(),
            (TextRange{{0, static_cast<std::uint16_t>(start)}, {0, static_cast<std::uint16_t>(start + 4)}}));
  const render::OverlaySlot* slot =
      app_->renderer()->overlay_slot({0, render::OverlayLayer::SessionStatus});
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->content().has_value());
  EXPECT_GT(slot->content()->shapes.size(), shapes) << "the selection is drawn";
  app_->handle_window_event(WindowEvent::ModifiersChanged{modifier::ctrl});
  app_->handle_window_event(char_key("c", KeyCode::KeyC, "c"));
  app_->handle_window_event(WindowEvent::ModifiersChanged{0});
  ASSERT_EQ(clipboard_writes_.size(), 1u);
  EXPECT_EQ(clipboard_writes_[0], lines[0].substr(start, 4));

  const render::GridLayout& pane = app_->window_state().active_session().pane_layout;
  press(pane.x + 4.0, pane.y + pane.height - 4.0);
  EXPECT_FALSE(app_->status_cards().text_selection().has_value());
}

// A finger selects in a status card as it does in a page: a long press takes the word with
// its handles drawn, the end handle drags that end, a tap on the selection opens its menu
// (whose Select All brings the menu back for the finger), a tap beside it lets it go; a right
// press on the selection opens the same menu.
TEST_F(PagesTest, AFingerSelectsInAStatusCard) {
  end_first_shell();
  const SessionId id = app_->window_state().active_session().id;
  const render::SessionStatusRecord* card = app_->status_cards().card(id);
  ASSERT_NE(card, nullptr);
  const std::vector<std::string> lines = *app_->status_cards().lines(id);
  const render::GridLayout& g = card->grid;
  const auto at = [&](std::uint16_t row, double column) {
    return PointPx{g.x + g.pad_left + column * double(g.cell_width),
                   g.y + g.pad_top + (row + 0.5) * double(g.cell_height)};
  };
  const auto finger = [&](PointerAction action, PointPx p) {
    PointerSample::Pointer pointer;
    pointer.device = PointerDevice::Touch;
    pointer.pointer_id = 4;
    pointer.primary = true;
    pointer.position = p;
    pointer.button = PointerButton{0, 0};
    pointer.action = action;
    app_->on_pointer_sample({pointer});
  };
  const auto wait = [&](int ms) {
    time_->advance(base::Duration::from_millis(ms));
    app_->tick(base::clock_now(app_->clock()));
  };
  const auto hold = [&](PointPx p) {
    finger(PointerAction::Pressed, p);
    wait(400);
    finger(PointerAction::Released, p);
    frame();
  };
  const auto tap = [&](PointPx p) {
    finger(PointerAction::Pressed, p);
    finger(PointerAction::Released, p);
    wait(100);
    frame();
  };
  const auto shapes = [&] {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({0, render::OverlayLayer::SessionStatus});
    return slot != nullptr && slot->content() ? slot->content()->shapes.size() : 0u;
  };
  // The first word of three cells or more, with room after it.
  const std::uint16_t width = render::chrome_text_width(lines[0]);
  std::uint16_t start = 0;
  while (start < width && render::selection_word_at(lines[0], start).second -
                                  render::selection_word_at(lines[0], start).first < 3) {
    ++start;
  }
  const auto [word_start, word_end] = render::selection_word_at(lines[0], start);
  ASSERT_GE(word_end - word_start, 3);
  ASSERT_GT(width, word_end + 3u);
  const std::size_t plain = shapes();

  hold(at(0, start + 1.5));
  using Range = std::optional<TextRange>;
  EXPECT_EQ(app_->status_cards().text_selection(), (Range{TextRange{{0, word_start}, {0, word_end}}}));
  EXPECT_EQ(shapes(), plain + 5) << "the highlight and both handles, bar and knob";

  const std::array<float, 3> end = app_->read_only_selection().position_rect(TextTarget::Card, {0, word_end}).value();
  const PointPx knob{end[0], end[1] + end[2] + render::selection_knob_size(end[2]) / 2};
  finger(PointerAction::Pressed, knob);
  finger(PointerAction::Moved, {knob.x + 2.0 * g.cell_width, knob.y});
  finger(PointerAction::Released, {knob.x + 2.0 * g.cell_width, knob.y});
  const auto moved_end = static_cast<std::uint16_t>(word_end + 2);
  EXPECT_EQ(app_->status_cards().text_selection(),
            (Range{TextRange{{0, word_start}, {0, moved_end}}}));

  tap(at(0, (word_start + moved_end) / 2.0));
  ASSERT_TRUE(app_->menu().has_value()) << "a tap on the selection opens its menu";
  EXPECT_EQ(app_->menu()->items.at(1).label, "Select All");
  EXPECT_TRUE(app_->activate_menu_item(1));
  EXPECT_TRUE(app_->menu().has_value()) << "after a finger's Select All the menu is back";
  const std::uint64_t last = lines.size() - 1;
  EXPECT_EQ(app_->status_cards().text_selection(),
            (Range{TextRange{{0, 0}, {last, render::chrome_text_width(lines[last])}}}));
  EXPECT_TRUE(app_->activate_menu_item(0));
  ASSERT_EQ(clipboard_writes_.size(), 1u);
  EXPECT_EQ(app_->status_cards().text_selection(), std::nullopt) << "the menu's copy clears";

  hold(at(0, start + 1.5));
  ASSERT_TRUE(app_->status_cards().text_selection().has_value());
  tap(at(0, word_end + 2.5));
  EXPECT_EQ(app_->status_cards().text_selection(), std::nullopt) << "a tap beside it lets it go";
  EXPECT_FALSE(app_->menu().has_value());

  hold(at(0, start + 1.5));
  PointerSample::Pointer right;
  right.position = at(0, start + 1.5);
  right.button = PointerButton{1, 0};
  right.action = PointerAction::Pressed;
  app_->on_pointer_sample({right});
  ASSERT_TRUE(app_->menu().has_value());
  EXPECT_EQ(app_->menu()->items.at(0).label, "Copy");
  EXPECT_TRUE(app_->menu()->items.at(0).enabled) << "the right press kept the selection";
}

// Losing the focus mid-gesture ends each kind of gesture; what the pointer does afterwards
// (until a new press) continues none of them.
TEST_F(PagesTest, FocusLossEndsEachGestureKind) {
  const auto pointer = [&](PointerAction action, PointPx p, PointerDevice device) {
    PointerSample::Pointer sample;
    sample.device = device;
    sample.pointer_id = 6;
    sample.primary = true;
    sample.position = p;
    sample.button = PointerButton{0, 0};
    sample.action = action;
    app_->on_pointer_sample({sample});
  };
  const auto mouse = [&](PointerAction a, PointPx p) { pointer(a, p, PointerDevice::Mouse); };
  const auto finger = [&](PointerAction a, PointPx p) { pointer(a, p, PointerDevice::Touch); };
  const auto wait = [&](int ms) {
    time_->advance(base::Duration::from_millis(ms));
    app_->tick(base::clock_now(app_->clock()));
  };
  const auto plate = [&] {
    const render::OverlaySlot* slot =
        app_->renderer()->overlay_slot({kPressHighlightSlot, kPressHighlightLayer});
    return slot != nullptr && slot->content().has_value();
  };
  const auto doc = [&](std::uint64_t row, std::uint16_t column) {
    const auto [x, y] = document_point(row, column);
    return PointPx{x, y};
  };
  const auto row = [&](std::size_t r) {
    const auto [x, y] = row_centre(r);
    return PointPx{x, y};
  };
  struct Case {
    const char* name;
    std::function<void()> begin;  // starts the gesture
    std::function<void()> after;  // moves on and lifts after the focus came back; checks
  };
  const std::vector<Case> cases = {
      {"a mouse drag over page text",
       [&] {
         open_document();
         mouse(PointerAction::Pressed, doc(1, 0));
         mouse(PointerAction::Moved, doc(3, 0));
       },
       [&] {
         mouse(PointerAction::Moved, doc(6, 0));
         mouse(PointerAction::Released, doc(6, 0));
         ASSERT_TRUE(page().text_selection.has_value());
         EXPECT_EQ(page().text_selection->end.row, 3u) << "the selection stays where it was";
       }},
      {"a finger dragging a page's list",
       [&] {
         push_test_page(40);
         const PointPx from = row(4);
         finger(PointerAction::Pressed, from);
         wait(200);
         finger(PointerAction::Moved, {from.x, from.y - 60});
         wait(200);
         ASSERT_GT(page().scroll, 0.0f);
       },
       [&] {
         const float scroll = page().scroll;
         const PointPx from = row(4);
         finger(PointerAction::Moved, {from.x, from.y - 120});
         finger(PointerAction::Released, {from.x, from.y - 120});
         EXPECT_EQ(page().scroll, scroll) << "the list no longer follows the finger";
       }},
      {"a finger held on a page row",
       [&] {
         push_test_page();
         finger(PointerAction::Pressed, row(3));
         wait(100);
         ASSERT_TRUE(plate());
       },
       [&] {
         EXPECT_FALSE(plate()) << "the plate went with the press";
         wait(400);
         finger(PointerAction::Released, row(3));
         wait(150);
         EXPECT_NE(page().focused_row, 3u) << "the lift taps nothing";
       }},
      {"a mouse drag over a status card",
       [&] {
         end_first_shell();
         const render::GridLayout& g = app_->status_cards().card(app_->window_state().active_session().id)->grid;
         const auto start = app_->status_cards().lines(app_->window_state().active_session().id)->at(0).find_first_not_of(' ');
         const double y = g.y + g.pad_top + g.cell_height / 2.0;
         mouse(PointerAction::Pressed, {g.x + g.pad_left + start * double(g.cell_width), y});
         mouse(PointerAction::Moved, {g.x + g.pad_left + (start + 2) * double(g.cell_width), y});
       },
       [&] {
         const TextRange held = app_->status_cards().text_selection().value();
         const render::GridLayout& g = app_->status_cards().card(app_->window_state().active_session().id)->grid;
         const PointPx far{g.x + g.pad_left + (held.second.column + 3) * double(g.cell_width),
                           g.y + g.pad_top + g.cell_height / 2.0};
         mouse(PointerAction::Moved, far);
         mouse(PointerAction::Released, far);
         EXPECT_EQ(app_->status_cards().text_selection(), held);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.begin();
    app_->handle_window_event(WindowEvent::Focused{false});
    app_->handle_window_event(WindowEvent::Focused{true});
    c.after();
    app_->close_all_pages();
    frame();
  }
}

// A right press on selected page text opens the selection's menu against the selected rows;
// its Copy leaves no selection behind, Select All takes every line, Clear Selection clears.
// Off the selection the page's own menu opens.
TEST_F(PagesTest, TheSelectionMenuCopiesSelectsAllAndClears) {
  open_document();
  const render::PageLayout& layout = *page().layout;
  const auto at = [&](std::uint64_t row, std::uint16_t column) { return document_point(row, column); };
  const auto right = [&](std::pair<double, double> p) {
    PointerSample::Pointer pointer;
    pointer.position = PointPx{p.first, p.second};
    pointer.action = PointerAction::Pressed;
    pointer.button = PointerButton{1, 0};
    app_->on_pointer_sample({pointer});
    pointer.action = PointerAction::Released;
    app_->on_pointer_sample({pointer});
    frame();
  };
  const auto labels = [&] {
    std::vector<std::string> out;
    for (const MenuItem& item : app_->menu()->items) out.push_back(item.label);
    return out;
  };
  ASSERT_TRUE(app_->read_only_selection().store(TextTarget::Page, TextRange{{1, 0}, {2, 4}}));
  right(at(1, 3));
  ASSERT_TRUE(app_->menu().has_value());
  EXPECT_EQ(labels(), (std::vector<std::string>{"Copy", "Select All", "Clear Selection"}));
  const render::PixelRect anchor = app_->menu()->anchor;
  EXPECT_LT(anchor.y, layout.text_view.top + layout.text_view.row_height) << "above row 1";
  EXPECT_GT(anchor.y + anchor.height, layout.text_view.top + 3 * layout.text_view.row_height)
      << "below row 2";
  EXPECT_TRUE(app_->activate_menu_item(0));
  ASSERT_EQ(clipboard_writes_.size(), 1u);
  EXPECT_EQ(clipboard_writes_[0], "Line 2 of the test document\nLine");
  EXPECT_FALSE(page().text_selection.has_value()) << "the menu's copy clears";

  ASSERT_TRUE(app_->read_only_selection().store(TextTarget::Page, TextRange{{1, 0}, {1, 2}}));
  right(at(1, 1));
  EXPECT_TRUE(app_->activate_menu_item(1));
  ASSERT_TRUE(page().text_selection.has_value());
  EXPECT_EQ(page().text_selection->start.row, 0u);
  EXPECT_EQ(page().text_selection->end.row, page().text_cache->lines.size() - 1);
  right(at(3, 1));
  EXPECT_TRUE(app_->activate_menu_item(2));
  EXPECT_FALSE(page().text_selection.has_value());

  ASSERT_TRUE(app_->read_only_selection().store(TextTarget::Page, TextRange{{1, 0}, {1, 2}}));
  right(at(4, 1));
  if (app_->menu()) {
    EXPECT_NE(labels().front(), "Copy") << "off the selection";
  }
}

// In touch mode a finger on the end handle drags that end, even back over the start, without
// the selection ever shrinking to nothing; a finger elsewhere takes no handle.
TEST_F(PagesTest, AFingerDragsTheSelectionsEndHandle) {
  open_document();
  const render::PageLayout& layout = *page().layout;
  const double h = layout.text_view.row_height;
  const auto col_x = [&](std::uint16_t column) {
    return layout.text_view.left + column * double(layout.cell_width);
  };
  const auto row_y = [&](std::uint64_t row) { return layout.text_view.top + row * h; };
  const auto finger = [&](PointerAction action, double x, double y) {
    PointerSample::Pointer pointer;
    pointer.position = PointPx{x, y};
    pointer.device = PointerDevice::Touch;
    pointer.pointer_id = 4;
    pointer.action = action;
    pointer.button = PointerButton{0, 0};
    app_->on_pointer_sample({pointer});
  };
  ASSERT_TRUE(app_->read_only_selection().store(TextTarget::Page, TextRange{{1, 2}, {2, 6}}));
  frame();
  // The end knob hangs below row 2 at column 6; the finger lands a little beside its centre.
  const double knob = render::selection_knob_size(float(h));
  const double x = col_x(6) + 3;
  const double y = row_y(3) + knob / 2 + 2;
  finger(PointerAction::Pressed, x, y);
  finger(PointerAction::Moved, x + 2 * layout.cell_width, y + 2 * h);
  ASSERT_TRUE(page().text_selection.has_value());
  EXPECT_EQ(page().text_selection->start.row, 1u) << "the start stays";
  EXPECT_EQ(page().text_selection->end.row, 4u);
  EXPECT_EQ(page().text_selection->end.column, 8u);
  // Onto the start itself (the handle held as it was taken): the end stays where it was.
  finger(PointerAction::Moved, col_x(2) + 3, y - h);
  finger(PointerAction::Released, col_x(2) + 3, y - h);
  ASSERT_TRUE(page().text_selection.has_value());
  EXPECT_EQ(page().text_selection->end.row, 4u);
  EXPECT_EQ(page().text_selection->end.column, 8u);

  ASSERT_TRUE(app_->read_only_selection().store(TextTarget::Page, TextRange{{1, 2}, {2, 6}}));
  EXPECT_FALSE(app_->read_only_selection().grab_handle(col_x(30), row_y(8))) << "far from both";
}

// A click in a field puts the caret under the pointer, a second selects the word, a third all
// of it; a drag after a click extends the selection.
TEST_F(PagesTest, ClicksInAFieldPlaceTheCaretAndSelect) {
  const auto [field_page, box] = open_field("alpha beta gamma");
  FieldPage& shown = *field_page;
  const double cell = page().layout->cell_width;
  const double y = box.y + box.height / 2.0;
  const auto column_x = [&](int column) { return box.x + (column + 1) * cell + 1; };
  press(column_x(7), y);
  EXPECT_EQ(page().edit_state, std::optional<std::size_t>(0));
  EXPECT_EQ(base::text_field_cursor(shown.field), 7u);
  press(column_x(7), y);
  EXPECT_EQ(base::text_field_selected_text(shown.field), std::optional<std::string>("beta"));
  press(column_x(7), y);
  EXPECT_EQ(base::text_field_selected_text(shown.field), std::optional<std::string>("alpha beta gamma"));

  time_->advance(base::Duration::from_millis(2000));
  left(column_x(2), y, true);
  PointerSample::Pointer pointer;
  pointer.position = PointPx{column_x(8), y};
  pointer.action = PointerAction::Moved;
  app_->on_pointer_sample({pointer});
  left(column_x(8), y, false);
  EXPECT_EQ(base::text_field_selected_text(shown.field), std::optional<std::string>("pha be"));
}

// A finger held on a field selects the word under it and opens the field's menu, which the
// finger's release leaves open; its Copy takes the word.
TEST_F(PagesTest, ALongPressOnAFieldOpensItsMenu) {
  const auto [field_page, box] = open_field("alpha beta gamma");
  FieldPage& shown = *field_page;
  PointerSample::Pointer finger;
  finger.position = PointPx{box.x + 8 * double(page().layout->cell_width) + 1, box.y + box.height / 2.0};
  finger.device = PointerDevice::Touch;
  finger.action = PointerAction::Pressed;
  finger.button = PointerButton{0, 0};
  app_->on_pointer_sample({finger});
  time_->advance(base::Duration::from_millis(400));
  app_->tick(base::clock_now(app_->clock()));
  finger.action = PointerAction::Released;
  app_->on_pointer_sample({finger});
  EXPECT_EQ(base::text_field_selected_text(shown.field), std::optional<std::string>("beta"));
  ASSERT_TRUE(app_->menu().has_value());
  ASSERT_EQ(app_->menu()->items.size(), 5u);
  EXPECT_EQ(app_->menu()->items[1].label, "Copy");
  EXPECT_TRUE(app_->activate_menu_item(1));
  ASSERT_EQ(clipboard_writes_.size(), 1u);
  EXPECT_EQ(clipboard_writes_[0], "beta");
}

}  // namespace
}  // namespace vexa::app
