// Page benchmark: drawing a list page of 1,000 and of 100,000 rows scrolled to the middle (the
// App hands draw_page the window of rows around the view, as here), a frame of an App showing
// the test page with nothing changed, and one scroll step of a dialog with a 10,000-line body.
// The App runs on fakes and a recording backend, which copies each scene it is given.
// Prints "name value" lines.
//   pages_bench [--quick]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/testing/test_page.h"
#include "base/fake_time_source.h"
#include "render/page_model.h"
#include "render/testing/recording_backend.h"

#include "drawing_app.h"

namespace {

using namespace vexa;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// draw_page of a list of `total` rows with the App's window of 256 rows around the middle.
double draw_list_ms(std::uint64_t total, int repeats) {
  const render::UiPalette palette =
      render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
  const render::CellMetrics cell{10, 20, 15, 5};
  const std::uint64_t window = std::min<std::uint64_t>(total, 256);
  const std::uint64_t first = total / 2 > window / 2 ? total / 2 - window / 2 : 0;
  std::vector<std::string> titles;
  for (std::uint64_t i = first; i < first + window; ++i) titles.push_back("Row " + std::to_string(i));
  render::PageModel model;
  model.title = "Rows";
  for (const std::string& t : titles) model.list_rows.push_back({t, "detail of the row", std::nullopt, true});
  model.list_first = first;
  model.list_total = total;
  model.focused_row = total / 2;
  std::size_t sink = 0;
  const auto start = Clock::now();
  for (int i = 0; i < repeats; ++i) {
    sink += draw_page(model, palette, {0, 0, 1600, 1000}, 1.0f, cell, 16.0f, {}).list_rows.size();
  }
  const double ms = seconds_since(start) * 1000.0 / repeats;
  if (sink == 0) std::printf("# nothing drawn\n");
  return ms;
}

// An App on fakes with the test page pushed and drawn once.
struct PageApp : bench::DrawingApp {
  PageApp() : DrawingApp("pages") {
    instance->open_initial_session(app::fake_shell_request());
    app::testing::TestPageOptions options;
    options.rows = 1000;
    instance->push_page(std::make_unique<app::testing::TestPage>(options));
    instance->render();
    instance->render();
  }
  // Microseconds a frame, over `frames` frames, each after `before`.
  template <class Step>
  double frame_us(int frames, Step before) {
    double total = 0.0;
    for (int i = 0; i < frames; ++i) {
      before(i);
      const auto start = Clock::now();
      instance->render();
      total += seconds_since(start);
      backend->clear_log();
    }
    return total * 1e6 / frames;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int repeats = quick ? 20 : 200;
  std::printf("pages.draw_list_1k.ms %.3f\n", draw_list_ms(1000, repeats));
  std::printf("pages.draw_list_100k.ms %.3f\n", draw_list_ms(100'000, repeats));

  {
    PageApp shown;
    std::printf("pages.frame_idle.us %.1f\n", shown.frame_us(repeats, [](int) {}));
  }
  {
    PageApp asked;
    std::string body;
    for (int i = 1; i <= 10'000; ++i) body += "Line " + std::to_string(i) + " of the question\n";
    asked.instance->open_prompt("Scroll", std::move(body), "OK",
                                app::PromptAction::InsertText{""});
    asked.instance->render();
    // Down a page and back up again, alternately, so each step moves the body.
    const double us = asked.frame_us(repeats, [&](int i) {
      asked.instance->step_dialog_scroll(i % 2 == 0 ? 1.0f : -1.0f);
    });
    std::printf("dialog.scroll_10k_lines.us %.1f\n", us);
  }
  return 0;
}
