// What the window puts over a browser page: menus and questions over a picture of the page in
// place of the live view, the page's own menu, permission questions and download notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/testing/browser_app.h"

namespace vexa::app {
namespace {

class BrowserOverlayTest : public testing::BrowserAppTest {
 protected:
  const BrowserView* view(std::uint64_t pane) const {
    const auto found = std::ranges::find(browser_->views, pane, &BrowserView::pane_id);
    return found == browser_->views.end() ? nullptr : &*found;
  }
  void snapshot(std::uint64_t pane, std::uint64_t token) {
    const BrowserView& v = *view(pane);
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::size_t{4} * 4 * 4, 0x80);
    browser_event::Snapshot taken{pane, token, BrowserSnapshot{pixels, 4, 4, pane, token, v.x, v.y, v.width, v.height}};
    app_->handle_events({AppEvent::Browser{taken}});
    app_->render();
  }
  void send(BrowserEvent event) {
    app_->handle_events({AppEvent::Browser{std::move(event)}});
    app_->render();
  }
  bool quad_of(std::uint64_t pane) { return app_->renderer()->texture_quads().contains(pane); }
};

TEST_F(BrowserOverlayTest, AMenuHidesThePaneOnceItsPictureIsDrawnAndTheCloseShowsItAgain) {
  const std::uint64_t pane = open_browser_tab("https://one.example/");
  ASSERT_NE(view(pane), nullptr);
  EXPECT_FALSE(view(pane)->suppressed);
  ASSERT_TRUE(app_->open_tab_menu(DockPath{}, 1, 100, 10));
  app_->render();
  ASSERT_EQ(browser_->captures.size(), 1u);
  EXPECT_EQ(browser_->captures[0].first, pane);
  EXPECT_FALSE(view(pane)->suppressed) << "hidden before its picture is there";
  const std::uint64_t token = browser_->captures[0].second;
  snapshot(pane, token);
  EXPECT_TRUE(view(pane)->suppressed);
  EXPECT_TRUE(quad_of(pane));

  ASSERT_TRUE(app_->close_dialog());
  app_->render();
  EXPECT_FALSE(view(pane)->suppressed);
  EXPECT_FALSE(quad_of(pane));
  // A picture of a cover that has ended changes nothing; the next cover pictures afresh.
  snapshot(pane, token);
  EXPECT_FALSE(quad_of(pane));
  ASSERT_TRUE(app_->open_tab_menu(DockPath{}, 1, 100, 10));
  app_->render();
  ASSERT_EQ(browser_->captures.size(), 2u);
  EXPECT_NE(browser_->captures[1].second, token);
}

TEST_F(BrowserOverlayTest, AQuestionOverAPageWhosePictureFailedStillHidesIt) {
  const std::uint64_t pane = open_browser_tab("https://one.example/");
  ASSERT_TRUE(app_->close_active_tab());
  app_->render();
  ASSERT_NE(app_->prompt(), nullptr);
  ASSERT_EQ(browser_->captures.size(), 1u);
  send(browser_event::Snapshot{pane, browser_->captures[0].second, std::string("no image")});
  EXPECT_TRUE(view(pane)->suppressed);
  EXPECT_FALSE(quad_of(pane));
}

TEST_F(BrowserOverlayTest, ThePagesMenuOffersWhatTheHostCanDoAndRunsItOnThePane) {
  const std::uint64_t pane = open_browser_tab("https://one.example/");
  ContextMenuInfo info;
  info.pane_id = pane;
  info.x = 20;
  info.y = 30;
  info.can_go_forward = true;
  info.link_uri = "https://two.example/";
  send(browser_event::ContextMenu{info});
  ASSERT_TRUE(app_->menu().has_value());
  std::vector<std::pair<std::string, bool>> rows;
  for (const MenuItem& item : app_->menu()->items) rows.emplace_back(item.label, item.enabled);
  EXPECT_EQ(rows, (std::vector<std::pair<std::string, bool>>{
                      {"Back", false}, {"Forward", true}, {"Reload", true}, {"Copy Link", true},
                      {"Open Link in New Tab", true}}));
  ASSERT_TRUE(app_->activate_menu_item(1));
  ASSERT_EQ(browser_->sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<browser_command::Forward>(browser_->sent[0]));

  send(browser_event::ContextMenu{info});
  ASSERT_TRUE(app_->activate_menu_item(4));
  app_->render();
  const Session& opened = app_->window_state().active_session();
  EXPECT_EQ(opened.kind, SessionKind::Browser);
  EXPECT_NE(opened.id.value, pane);
  // Without a link under the pointer there is nothing to copy or open.
  info.pane_id = opened.id.value;
  info.link_uri.reset();
  send(browser_event::ContextMenu{info});
  ASSERT_TRUE(app_->menu().has_value());
  EXPECT_EQ(app_->menu()->items.size(), 3u);
  // A pane not on the screen gets no menu.
  ASSERT_TRUE(app_->close_dialog());
  info.pane_id = pane;
  send(browser_event::ContextMenu{info});
  EXPECT_FALSE(app_->menu().has_value());
}

TEST_F(BrowserOverlayTest, APermissionRequestIsAskedAndTheAnswerGoesToThePage) {
  open_browser_tab("https://one.example/");
  send(browser_event::PermissionRequested{"Allow notifications?", "https://one.example wants to show notifications.", 7});
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_EQ(app_->prompt()->title, "Allow notifications?");
  // Deny is the default: a dismissed question denies.
  ASSERT_TRUE(app_->run_pending_prompt());
  EXPECT_EQ(browser_->answers, (std::vector<std::pair<std::uint64_t, bool>>{{7, false}}));
  send(browser_event::PermissionRequested{"Allow notifications?", "again", 8});
  ASSERT_TRUE(app_->press_prompt_item(0));
  EXPECT_EQ(browser_->answers.back(), (std::pair<std::uint64_t, bool>{8, true}));
}

TEST_F(BrowserOverlayTest, ADownloadsNoticeCancelsWhileItRunsAndOpensOrShowsTheFileOnceSaved) {
  const std::uint64_t pane = open_browser_tab("https://one.example/");
  const auto notice = [&]() -> const AlertToast* {
    for (const AlertToast& t : app_->alert_toasts().list) {
      if (t.live() && t.download) return &t;
    }
    return nullptr;
  };
  const auto index = [&] { return static_cast<std::size_t>(notice() - app_->alert_toasts().list.data()); };
  send(browser_event::Download{1, pane, "/downloads/a.txt", 0, 100, DownloadState::Running, {}});
  ASSERT_NE(notice(), nullptr);
  EXPECT_EQ(download_notice_text(*notice()->download), "Downloading… 0%");
  send(browser_event::Download{1, pane, "/downloads/a.txt", 40, 100, DownloadState::Running, {}});
  EXPECT_EQ(download_notice_text(*notice()->download), "Downloading… 40%");
  ASSERT_TRUE(app_->press_alert_toast(index(), render::kToastShow));
  EXPECT_EQ(browser_->cancelled_downloads, std::vector<std::uint64_t>{1});
  // The user cancelled: no notice comes back for it.
  send(browser_event::Download{1, pane, "/downloads/a.txt", 40, 100, DownloadState::Cancelled, {}});
  EXPECT_EQ(notice(), nullptr);

  send(browser_event::Download{
      2, pane, "/downloads/b.txt", 0, std::nullopt, DownloadState::Running, {}});
  send(browser_event::Download{
      2, pane, "/downloads/b.txt", 9, std::nullopt, DownloadState::Done, {}});
  ASSERT_NE(notice(), nullptr);
  EXPECT_EQ(download_notice_text(*notice()->download), "Saved in /downloads");
  ASSERT_TRUE(app_->press_alert_toast(index(), render::kToastShow));
  EXPECT_EQ(services_->opened_files, std::vector<std::filesystem::path>{"/downloads/b.txt"});
  send(browser_event::Download{3, pane, "/downloads/c.txt", 9, 9, DownloadState::Done, {}});
  ASSERT_TRUE(app_->press_alert_toast(index(), render::kToastDismiss));
  EXPECT_EQ(services_->revealed_files, std::vector<std::filesystem::path>{"/downloads/c.txt"});

  // A file that could not be written says why, even after its running notice was closed.
  send(browser_event::Download{4, pane, "/downloads/d.txt", 0, 100, DownloadState::Running, {}});
  ASSERT_TRUE(app_->press_alert_toast(index(), render::kToastDismiss));
  send(browser_event::Download{4, pane, "/downloads/d.txt", 0, 100, DownloadState::NotSaved,
                               "No space left on device"});
  ASSERT_NE(notice(), nullptr);
  EXPECT_EQ(download_notice_text(*notice()->download),
            "Couldn't save the download: No space left on device");
}

// Closing a browser tab whose downloads run always asks, whatever the setting, and says what
// closing does to them; once they ended the setting decides again. The closed tab's bar is not
// drawn any more, though nothing else was redrawn.
TEST_F(BrowserOverlayTest, ClosingATabWhoseDownloadsRunSaysSoAndItsBarGoes) {
  struct Case {
    const char* name;
    bool confirmation;
    std::vector<std::pair<std::uint64_t, DownloadState>> downloads;
    std::optional<std::string> asked;  // the question's lines under the title
  };
  const Case cases[] = {
      {"nothing runs, no question", false, {}, std::nullopt},
      {"nothing runs, the question",
       true,
       {{1, DownloadState::Running}, {1, DownloadState::Done}},
       ""},
      {"one runs",
       false,
       {{2, DownloadState::Running}},
       "\nA download is running in this tab; closing it cancels the download."},
      {"two run, one ended",
       true,
       {{3, DownloadState::Running},
        {4, DownloadState::Running},
        {5, DownloadState::Running},
        {4, DownloadState::Failed}},
       "\n2 downloads are running in this tab; closing it cancels them."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings next = app_->settings();
    next.close_confirmation = c.confirmation;
    (void)app_->apply_terminal_settings(next);  // saving goes nowhere here
    app_->render();  // the shell's tab takes the redraw the settings asked for
    const std::uint64_t pane = open_browser_tab("https://one.example/");
    const std::string title = session_display_title(app_->window_state().active_session());
    for (const auto& [id, state] : c.downloads) {
      send(browser_event::Download{id, pane, "/downloads/file", 0, 100, state, {}});
    }
    ASSERT_FALSE(app_->renderer()->overlay_layer(BrowserBars::kLayer).empty())
        << "the bar is drawn";
    ASSERT_TRUE(app_->close_active_tab());
    if (c.asked) {
      ASSERT_NE(app_->prompt(), nullptr);
      EXPECT_EQ(app_->prompt()->body, title + *c.asked);
      ASSERT_TRUE(app_->press_prompt_item(0));
    } else {
      EXPECT_EQ(app_->prompt(), nullptr);
    }
    app_->render();
    ASSERT_NE(app_->window_state().active_session().kind, SessionKind::Browser)
        << "the tab is open";
    EXPECT_TRUE(app_->renderer()->overlay_layer(BrowserBars::kLayer).empty())
        << "its bar is still drawn";
  }
}

}  // namespace
}  // namespace vexa::app
