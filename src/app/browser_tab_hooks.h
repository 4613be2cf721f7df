// The App's side of the browser tabs (BrowserTabActions): the launcher's road, the menu, the
// dialogs, pages and focus list over the panes, the window's title, the browser settings page
// and the shortcut commands; and the bars' calls (BrowserBarHooks), which the App builds before
// the browser tabs exist.
#pragma once

#include "app/app_core.h"

namespace vexa::app {

class AppCore::BrowserTabHooks final : public BrowserTabActions {
 public:
  explicit BrowserTabHooks(AppCore& app) : app_(app) {}

  // The calls the browser bars make into the App; they reach the browser tabs once made.
  static BrowserBarHooks bar_hooks(AppCore& app);

  void open_launch(const LaunchRequest& request) override;
  render::PixelRect content_rect() const override;
  bool window_hidden() const override;
  bool menu_or_dialog_open() const override;
  bool page_over(SessionId pane) const override;
  bool open_menu(render::PixelRect anchor, std::vector<MenuItem> items) override;
  void ask(PromptDialog dialog) override;
  void tab_retitled() override;
  void browsing_data_cleared(bool ok) override;
  void preview_arrived(std::uint64_t pane) override;
  bool command_available(CommandId command) const override;
  void run_shortcut(CommandId command) override;
  AppClipboard* clipboard() override;

 private:
  AppCore& app_;
};

}  // namespace vexa::app
