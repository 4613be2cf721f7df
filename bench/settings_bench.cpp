// Settings benchmark: the frame after a theme preview change with four panes of dense coloured
// text, one shortcut edit applied, saved and shown on an open Shortcuts page, and the Transfers
// page brought up to date from a 1,000-entry snapshot with one entry changed. The App runs on
// fakes and a recording backend. Prints "name value" lines.
//   settings_bench [--quick]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/dock/dock_surgery.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/app_action.h"
#include "app/model/dock_tree.h"
#include "app/model/window_state.h"
#include "app/pages/settings_pages.h"
#include "app/ssh/transfers_page.h"
#include "base/fake_time_source.h"
#include "render/testing/recording_backend.h"
#include "terminal/terminal.h"

#include "drawing_app.h"

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A screen of coloured text: every cell its own colour.
std::string dense_text() {
  std::string out;
  for (int row = 0; row < 60; ++row) {
    for (int col = 0; col < 120; ++col) {
      // Sets one of the terminal's 256 indexed colours before every letter. The index runs on from
      // row to row: row 2, column 20 gives 260 % 256 = 4. The letter there is 'a' + 22, a 'w'.
      out += "\x1b[38;5;" + std::to_string((row * 120 + col) % 256) + "m" +
             static_cast<char>('a' + (row + col) % 26);
    }
    out += "\r\n";
  }
  return out;
}

struct SettingsApp : bench::DrawingApp {
  SettingsApp() : DrawingApp("settings", app::PixelSize{1600, 1000}) {
    // The settings pages are registered before anything else, so that open() can launch them
    // later.
    app::register_settings_pages(*instance);
    app::LaunchRequest shell = app::fake_shell_request();
    instance->open_initial_session(shell);
    shell.dock_target = app::DockPath{};
    // Makes four tabs in the root dock. Each move below takes tab 1 out of the first pane, whose
    // path grows from the root to {0} and then {0, 0} as the tree splits, so the moves depend on
    // their order. The last one splits {1}, and every pane ends up with one session.
    for (int i = 0; i < 3; ++i) instance->open_launch(shell);
    // Four panes: each new tab into a split of its own.
    app::DockNode& root = instance->window_state().dock_root;
    (void)app::move_session_to_new_split(root, {}, 1, {}, app::SplitSide::Right);
    (void)app::move_session_to_new_split(root, {0}, 1, {0}, app::SplitSide::Bottom);
    (void)app::move_session_to_new_split(root, {0, 0}, 1, {1}, app::SplitSide::Bottom);
    // The moves worked on the tree itself, so the focus is set by hand to the first pane's new
    // path, and relayout then fits the sessions to their panes. The text is fed only after that,
    // at the final sizes.
    instance->window_state().focused_path = {0, 0};
    instance->relayout();
    const std::string text = dense_text();
    app::for_each_session(root, [&](app::Session& s) {
      s.terminal->feed(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      // The text went straight into the terminal, so the session is marked as changed by hand for
      // the next frame to repaint it.
      s.dirty |= app::dirty::all;
    });
    instance->render();
    instance->render();
  }
  // Launches the page and draws it once, so opening it stays out of the timed loops.
  void open(app::Applet applet) {
    app::LaunchRequest request;
    request.applet = applet;
    instance->launch(request);
    instance->render();
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int repeats = quick ? 10 : 100;
  {
    SettingsApp shown;
    shown.open(app::Applet::Theme);
    render::AppearanceSettings look = shown.instance->settings().appearance();
    double total = 0.0;
    for (int i = 0; i < repeats; ++i) {
      // Switches between two presets, so each preview after the first differs from the one on
      // screen. All other appearance values stay as the settings had them.
      look.preset = i % 2 == 0 ? render::Preset::White : render::Preset::Black;
      const auto start = Clock::now();
      shown.instance->perform_action(
          app::AppAction::ChangeSettings{{app::SettingsAction::PreviewAppearance{look}}});
      shown.instance->render();
      total += seconds_since(start);
      // Empties the recording after the time is taken, so it doesn't grow over the run and the
      // clearing isn't measured.
      shown.backend->clear_log();
    }
    std::printf("settings.theme_preview_frame.ms %.3f\n", total * 1000.0 / repeats);
  }
  {
    SettingsApp shown;
    shown.open(app::Applet::Shortcuts);
    // value() throws if a key text can't be parsed, so a bad one ends the run before anything is
    // timed.
    const app::KeyCombo combos[2] = {app::parse_key_spec("ctrl+alt+char:n").value(),
                                     app::parse_key_spec("ctrl+alt+char:m").value()};
    double total = 0.0;
    for (int i = 0; i < repeats; ++i) {
      const auto start = Clock::now();
      // The two combinations alternate, so an edit never sets the one that the edit before it set.
      shown.instance->apply_shortcut_edit(app::SettingsAction::SetShortcut{app::CommandId::TabNew, combos[i % 2]});
      shown.instance->render();
      total += seconds_since(start);
      shown.backend->clear_log();
    }
    std::printf("settings.shortcut_edit.ms %.3f\n", total * 1000.0 / repeats);
  }
  {
    SettingsApp shown;
    std::vector<app::TransferView> views(1000);
    for (std::size_t i = 0; i < views.size(); ++i) {
      // Ids and queue times both fall as i rises: entry 0 has id 1000 and instant 1000, entry 999
      // has 1 and 1, so the snapshot starts with the newest.
      views[i].id = views.size() - i;
      views[i].current_name = "file-" + std::to_string(i) + ".bin";
      views[i].item_count = 1;
      views[i].total_items = 1;
      views[i].total_bytes = 1'000'000;
      views[i].queued_at = base::Instant{1000 - i, 0};
    }
    shown.instance->push_page(std::make_unique<app::TransfersPage>(shown.instance->transfers()));
    // The first snapshot is delivered and drawn untimed, so the loop measures updates of rows that
    // are already there.
    shown.instance->deliver_page_result(app::TransferUpdate{views, {}});
    shown.instance->render();
    double total = 0.0;
    for (int i = 0; i < repeats; ++i) {
      // Only entry 500 changes between snapshots. 100 repeats add 409,600 bytes, which stays below
      // its total of 1,000,000.
      views[500].bytes_done += 4096;
      const auto start = Clock::now();
      shown.instance->deliver_page_result(app::TransferUpdate{views, {}});
      shown.instance->render();
      total += seconds_since(start);
      shown.backend->clear_log();
    }
    std::printf("transfers.rows_1000.us %.1f\n", total * 1e6 / repeats);
  }
  return 0;
}
