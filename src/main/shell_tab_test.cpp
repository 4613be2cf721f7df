// Shell tabs of the App on real shells in pseudo-terminals: typed keys run commands whose output
// the engine holds with its colours, `exit` ends the session with its exit notice, and closing a
// tab ends its shell with nothing left behind; dropping the driver at quit hangs the shells up.
#include "app/app.h"
#include "app/app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_ui_waker.h"
#include "app/fakes/fake_window_handle.h"
#include "app/input/keyboard_selection.h"
#include "app/model/pane_selection.h"
#include "app/model/session_ops.h"
#include "app/pages/menu_model.h"
#include "app/testing/screen_rows.h"
#include "base/testing/scoped_env.h"
#include "base/testing/temp_dir.h"
#include "host/local_time.h"
#include "host/shells/shell_catalogue.h"
#include "main/async_runtime.h"
#include "main/driver.h"
#include "render/testing/recording_backend.h"
#include "terminal/terminal.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace vexa::main {
namespace {

using namespace std::chrono_literals;

app::KeyEvent key_for(char c) {
  app::KeyEvent key;
  if (c == '\n') {
    key.key.value = app::LogicalKey::Named{app::NamedKey::Enter};
    key.physical_key = app::KeyCode::Enter;
  } else {
    // Characters without a key of their own in the engine's tables come from the digit row.
    static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
    if (const auto at = kShiftedDigits.find(c); at != std::string_view::npos) {
      key.physical_key = static_cast<app::KeyCode>(static_cast<int>(app::KeyCode::Digit0) + at);
    }
    key.text = std::string(1, c);
    key.key.value = app::LogicalKey::Character{std::string(1, c)};
  }
  key.key_without_modifiers = key.key;
  return key;
}

class ShellTabTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    char pattern[] = "/tmp/vexa-shell-tab-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The login shells read start-up files from an empty home, not the user's own, which can be
    // slow or wait on locks a hung-up shell left behind.
    home_.emplace("HOME", dir_.c_str());
    auto runtime = AsyncRuntime::create(2);
    ASSERT_TRUE(runtime.has_value());
    runtime_ = std::move(*runtime);
    auto platform = std::make_unique<app::FakePlatformServices>();
    platform->shells = [executor = runtime_->executor()](std::uint16_t cols, std::uint16_t rows,
                                                         const session::ShellKind& kind) {
      return host::shells::launch_shell(executor, cols, rows, kind);
    };
    app_ = std::make_unique<app::App>(app::AppParts{
        .clock = base::clock_new(std::make_shared<host::HostTimeSource>()),
        .sender = sender_,
        .window = window_,
        .platform = std::move(platform),
        .shortcuts = app::ShortcutBindings(app::KeyboardStyle::Standard, false),
        .renderer = nullptr,
        .settings = app::Settings::defaults(true),
        .palette = {},
        .fonts = {12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}},
    });
    app_->window_state().client_width = 800;
    app_->window_state().client_height = 600;
    app_->open_initial_session(shell_request());
    // Keys typed before the shell sets its terminal up may be flushed (bash does): wait for the
    // prompt.
    ASSERT_TRUE(run_until([&] {
      for (const std::string& line : app::testing::screen_rows(*active().terminal)) {
        if (!line.empty()) return true;
      }
      return false;
    }));
  }
  void TearDown() override {
    app_.reset();
    runtime_.reset();
    // A hung-up shell may still be writing its history into the home folder.
    std::error_code error;
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::filesystem::remove_all(dir_, error);
      if (!error) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  app::LaunchRequest shell_request() const {
    app::LaunchRequest request;
    request.applet = app::Applet::Terminal;
    request.target = session::LoginShell{GetParam()};
    return request;
  }
  app::Session& active() { return app_->window_state().active_session_mut(); }

  void type(const std::string& text) {
    for (char c : text) {
      app_->dispatch_key(key_for(c));
      app::KeyEvent release = key_for(c);
      release.released = true;
      release.text.reset();
      app_->dispatch_key(release);
    }
  }

  // Runs the App's loop (events, frames, timers) until the condition holds.
  bool run_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      std::vector<app::AppEvent> events = app::drain_app_events(sender_);
      if (!events.empty()) app_->handle_events(std::move(events));
      app_->tick(base::clock_now(app_->clock()));
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  // A line that ends with the text and does not hold the typed command.
  bool screen_has_line(const std::string& text) {
    for (const std::string& line : app::testing::screen_rows(*active().terminal)) {
      if (line.ends_with(text) && line.find("printf") == std::string::npos) return true;
    }
    return false;
  }
  std::string wait_for_file(const std::string& name) {
    std::string line;
    run_until([&] {
      std::ifstream in(dir_ / name);
      return in && std::getline(in, line) && !line.empty();
    });
    return line;
  }

  std::filesystem::path dir_;
  std::optional<test_support::ScopedEnv> home_;
  std::unique_ptr<AsyncRuntime> runtime_;
  app::AppEventSender sender_{std::make_shared<app::FakeUiWaker>()};
  std::shared_ptr<app::FakeWindowHandle> window_ = std::make_shared<app::FakeWindowHandle>();
  std::unique_ptr<app::App> app_;
};

// What is typed runs; the engine holds the output, the red word bold in palette red.
TEST_P(ShellTabTest, TypedCommandsRunAndTheEngineHoldsTheirColouredOutput) {
  type("echo hello; printf '\\033[1;31mred\\033[0m\\n'\n");
  ASSERT_TRUE(run_until([&] { return screen_has_line("hello") && screen_has_line("red"); }))
      << ::testing::PrintToString(app::testing::screen_rows(*active().terminal));
  terminal::Terminal& terminal = *active().terminal;
  terminal.mark_dirty();
  auto snapshot = terminal.snapshot();
  ASSERT_TRUE(snapshot.has_value());
  bool red_seen = false;
  for (const terminal::SnapshotRow& row : snapshot->rows) {
    if (row.cells.size() != 3 || row.cells[0].text.as_bytes() != "r") continue;
    for (const terminal::SnapshotCell& cell : row.cells) {
      EXPECT_EQ(cell.color.kind, terminal::CellColor::Kind::Indexed);
      EXPECT_EQ(cell.color.index, 1);
      EXPECT_TRUE(render::style_is_bold(cell.style));
    }
    red_seen = true;
  }
  EXPECT_TRUE(red_seen);
}

// `exit` ends the transport; its exit report becomes the tab's notice and the tab stays.
TEST_P(ShellTabTest, ExitEndsTheSessionWithItsNotice) {
  type("exit\n");
  ASSERT_TRUE(run_until([&] { return active().transport->exited(); }));
  ASSERT_TRUE(active().tracked_target.has_value());
  EXPECT_EQ(active().tracked_target->text, "Shell exited");
  EXPECT_EQ(app::count_sessions(app_->window_state().dock_root), 1u);
}

// A labelled tab shows its label before the title the shell's program sets, and the label
// alone when the program sets that same title.
TEST_P(ShellTabTest, ALabelledTabShowsItsLabelBeforeTheProgramsTitle) {
  app::LaunchRequest labelled = shell_request();
  labelled.title = "build box";
  labelled.dock_target = app::DockPath{};
  app_->open_launch(labelled);
  ASSERT_EQ(active().display_title, "build box");
  ASSERT_TRUE(run_until([&] {
    return std::ranges::any_of(app::testing::screen_rows(*active().terminal),
                               [](const std::string& line) { return !line.empty(); });
  }));
  type("printf '\\033]2;vim\\007'\n");
  EXPECT_TRUE(run_until([&] { return active().display_title == "build box \u00b7 vim"; }))
      << active().display_title;
  type("printf '\\033]2;build box\\007'\n");
  EXPECT_TRUE(run_until([&] { return active().display_title == "build box"; }))
      << active().display_title;
}

// Closing a tab hangs its shell up: the shell ends and is reaped, also with a background job
// that holds the terminal.
TEST_P(ShellTabTest, ClosingATabEndsItsShell) {
  type("sleep 600 & echo $$ > " + (dir_ / "pid").string() + "\n");
  const std::string pid = wait_for_file("pid");
  ASSERT_FALSE(pid.empty());
  app::LaunchRequest second = shell_request();
  second.dock_target = app::DockPath{};
  app_->open_launch(second);
  ASSERT_EQ(app::count_sessions(app_->window_state().dock_root), 2u);
  ASSERT_TRUE(app_->close_tab({}, 0));
  EXPECT_EQ(app::count_sessions(app_->window_state().dock_root), 1u);
  const std::filesystem::path proc = "/proc/" + pid;
  EXPECT_TRUE(run_until([&] { return !std::filesystem::exists(proc); }))
      << "the shell " << pid << " is still there";
}

// The terminal's context menu offers what the screen allows: Find without a selection (also
// under a full-screen program), Copy and Clear Selection with one, Select All on the primary
// screen only.
TEST_P(ShellTabTest, TheTerminalMenuOffersWhatTheScreenAllows) {
  if (!std::filesystem::exists("/usr/bin/less")) GTEST_SKIP() << "less is not installed";
  const auto enabled = [&] {
    const app::Session& session = active();
    const render::GridLayout& pane = session.pane_layout;
    EXPECT_TRUE(app_->open_context_menu(pane.x + pane.pad_left + 2.0, pane.y + pane.pad_top + 2.0));
    std::vector<std::string> labels;
    for (const app::MenuItem& item : app_->menu()->items) {
      if (item.enabled) labels.push_back(item.label);
    }
    app_->close_dialog();
    return labels;
  };
  type("printf 'some words\n'\n");
  ASSERT_TRUE(run_until([&] { return screen_has_line("some words"); }));
  EXPECT_EQ(enabled(), (std::vector<std::string>{"Find", "Select All", "Clear"}));
  app::select_all_terminal(app::selection_target(active()));
  EXPECT_EQ(enabled(), (std::vector<std::string>{"Copy", "Select All", "Clear Selection", "Clear"}));
  app::clear_terminal_selection(app::selection_target(active()), true);
  type("seq 1 500 | less\n");
  ASSERT_TRUE(run_until([&] { return active().terminal->alternate_screen_active(); }));
  EXPECT_EQ(enabled(), (std::vector<std::string>{"Find", "Clear"}));
  type("q");
  ASSERT_TRUE(run_until([&] { return !active().terminal->alternate_screen_active(); }));
}

// Word, view and buffer moves of the selection keys over what the shell printed into the
// scrollback: wide characters, an underscore inside a word, punctuation.
TEST_P(ShellTabTest, SelectionMovesFollowWordsOfThePrintedText) {
  type("seq 1 60; printf 'ab_cd \\344\\270\\255\\346\\226\\207x, y.z\\n'\n");
  terminal::Terminal& terminal = *active().terminal;
  std::optional<std::uint32_t> row;
  const auto find_row = [&] {
    const std::uint32_t total = terminal.scrollbar() ? static_cast<std::uint32_t>(terminal.scrollbar()->total) : 0;
    std::vector<terminal::CellInfo> cells;
    for (std::uint32_t r = 0; r < total; ++r) {
      terminal.row_cell_info(base::Row(r), cells);
      if (cells.size() > 15 && cells[0].codepoint == U'a' && cells[2].codepoint == U'_' &&
          cells[6].codepoint == U'\u4e2d' && cells[15].codepoint == U'z') {
        row = r;
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(run_until(find_row)) << ::testing::PrintToString(app::testing::screen_rows(terminal));
  const auto scrollbar = terminal.scrollbar();
  ASSERT_TRUE(scrollbar);
  ASSERT_GT(scrollbar->offset, 0u) << "the numbers scrolled the view";
  const app::SelectionGrid grid{terminal.size().columns, terminal.size().rows,
                                static_cast<std::uint32_t>(scrollbar->total),
                                static_cast<std::uint32_t>(scrollbar->offset)};
  const app::TerminalSelectionCells cells(terminal);
  using D = app::SelectionDirection;
  using U = app::SelectionUnit;
  const std::uint32_t r = *row;
  struct Case {
    const char* what;
    std::uint16_t from;
    D direction;
    std::uint16_t to;
  };
  // a0 b1 _2 c3 d4 5 中6 7 文8 9 x10 ,11 12 y13 .14 z15
  const Case cases[] = {
      {"the underscore joins the word", 0, D::Right, 6},
      {"a wide character is a word of its own cell pair", 6, D::Right, 8},
      {"the spacer ends the word before the letter", 8, D::Right, 10},
      {"a comma stops a word", 10, D::Right, 11},
      {"punctuation is a word of its own", 11, D::Right, 13},
      {"the full stop between letters", 13, D::Right, 14},
      {"left over a blank to the punctuation", 13, D::Left, 11},
      {"left to the start of the joined word", 4, D::Left, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::move_grid_point(cells, {r, c.from}, grid, c.direction, U::Word), (app::SelectionPoint{r, c.to}))
        << c.what;
  }
  EXPECT_EQ(app::move_grid_point(cells, {r, 3}, grid, D::Home, U::Screen), (app::SelectionPoint{grid.view_top, 0}));
  EXPECT_EQ(app::move_grid_point(cells, {r, 3}, grid, D::End, U::Buffer),
            (app::SelectionPoint{grid.total_rows - 1, grid.columns}));
  EXPECT_EQ(app::move_grid_point(cells, {r, 3}, grid, D::Home, U::Buffer), (app::SelectionPoint{0, 0}));
}

// Quitting drops the driver with a shell tab open: its shell is hung up (it runs its HUP trap)
// and the reader and writer end at once, so the App's wait for them does not run out. With the
// runtime gone before the App, nothing hung the shell up and the wait took its full limit.
TEST(DriverShutdown, DroppingTheDriverHangsUpTheShellsAtOnce) {
  const test_support::TempDir dir;
  const std::filesystem::path hung_up = dir.path() / "hung-up";
  const std::filesystem::path ready = dir.path() / "ready";
  const std::filesystem::path script = dir.write(
      "shell", "#!/bin/bash\ntrap 'echo yes > " + hung_up.string() + "; exit' HUP\necho yes > " +
                   ready.string() + "\nwhile :; do sleep 0.05; done\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  app::AppEventSender sender(std::make_shared<app::FakeUiWaker>());
  auto window = std::make_shared<app::FakeWindowHandle>();
  window->surface = [](const app::SurfaceRequest&) {
    return std::make_unique<render::testing::RecordingBackend>();
  };
  auto driver = std::make_unique<Driver>(
      base::clock_new(std::make_shared<host::HostTimeSource>()), sender,
      [&](std::shared_ptr<app::WindowHandle>, const asio::any_io_executor& runtime) {
        auto platform = std::make_unique<app::FakePlatformServices>();
        platform->shells_offered = {session::LoginShell{script.string()}};
        platform->shells = [runtime](std::uint16_t cols, std::uint16_t rows,
                                     const session::ShellKind& kind) {
          return host::shells::launch_shell(runtime, cols, rows, kind);
        };
        return platform;
      });
  ASSERT_FALSE(driver->resumed(window));
  ASSERT_TRUE(driver->has_app());
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < until) {
    driver->woken();
    driver->tick();
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(std::filesystem::exists(ready)) << "the shell did not start";
  const auto dropped = std::chrono::steady_clock::now();
  driver.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - dropped, 1s);
  const auto hang_up_until = std::chrono::steady_clock::now() + 10s;
  while (!std::filesystem::exists(hung_up) && std::chrono::steady_clock::now() < hang_up_until) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(std::filesystem::exists(hung_up)) << "the shell had no SIGHUP";
}

INSTANTIATE_TEST_SUITE_P(Shells, ShellTabTest, ::testing::Values("/bin/bash", "/bin/dash"),
                         [](const auto& info) {
                           return std::filesystem::path(info.param).filename().string();
                         });

}  // namespace
}  // namespace vexa::main
