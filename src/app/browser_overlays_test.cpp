// What the window puts over a browser page: menus and questions over a picture of the page in
// place of the live view, the page's own menu, permission questions and download notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/browser/browser_bar.h"
#include "app/model/browser_host.h"
#include "app/model/session_titles.h"
#include "app/model/window_state.h"
#include "app/pages/alert_toasts.h"
#include "app/pages/menu_model.h"
#include "app/pages/prompt_dialog.h"
#include "app/testing/browser_app.h"
#include "render/alert_toast.h"

namespace vexa::app {
namespace {

// Every helper that feeds an event also renders a frame, so an expectation written after it sees
// the views, captures and quads that the frame left behind.
class BrowserOverlayTest : public testing::BrowserAppTest {
 protected:
  // Looks the pane up in the views last handed to the browser host. It returns null for a pane
  // that is not among them, such as a background tab. The pointer goes into that list, so call
  // this again after a render rather than keeping the result.
  const BrowserView* view(std::uint64_t pane) const {
    const auto found = std::ranges::find(browser_->views, pane, &BrowserView::pane_id);
    return found == browser_->views.end() ? nullptr : &*found;
  }
  // Answers a capture request with a picture. The token has to be the one recorded in captures for
  // the cover in progress, and the pane must be among the views, because the lookup is
  // dereferenced unchecked.
  void snapshot(std::uint64_t pane, std::uint64_t token) {
    const BrowserView& v = *view(pane);
    // A picture of 4 by 4 pixels at four bytes each, 64 bytes, matching the width and height given
    // below.
    auto pixels = std::make_shared<const std::vector<std::uint8_t>>(std::size_t{4} * 4 * 4, 0x80);
    // The picture carries the view's rectangle of this moment, because the quad is drawn where the
    // live view stood and not at the picture's own size.
    browser_event::Snapshot taken{pane, token, BrowserSnapshot{pixels, 4, 4, pane, token, v.x, v.y, v.width, v.height}};
    app_->handle_events({AppEvent::Browser{taken}});
    app_->render();
  }
  void send(BrowserEvent event) {
    app_->handle_events({AppEvent::Browser{std::move(event)}});
    app_->render();
  }
  // Quads are keyed by pane id, so this tells whether this very pane has a picture drawn in place
  // of its view.
  bool quad_of(std::uint64_t pane) { return app_->renderer()->texture_quads().contains(pane); }
};

// Covering a pane takes two steps: the menu first asks for a picture, and only the picture's
// arrival hides the live view. Hiding it sooner would leave a hole under the menu for the frames
// in between.
TEST_F(BrowserOverlayTest, AMenuHidesThePaneOnceItsPictureIsDrawnAndTheCloseShowsItAgain) {
  const std::uint64_t pane = open_browser_tab("https://one.example/");
  ASSERT_NE(view(pane), nullptr);
  EXPECT_FALSE(view(pane)->suppressed);
  // Index 1 is the browser tab; the shell's tab sits at 0.
  ASSERT_TRUE(app_->open_tab_menu(DockPath{}, 1, 100, 10));
  app_->render();
  // One cover makes one capture request, recorded as the pane and a token that the answer has to
  // repeat.
  ASSERT_EQ(browser_->captures.size(), 1u);
  EXPECT_EQ(browser_->captures[0].first, pane);
  EXPECT_FALSE(view(pane)->suppressed) << "hidden before its picture is there";
  const std::uint64_t token = browser_->captures[0].second;
  snapshot(pane, token);
  EXPECT_TRUE(view(pane)->suppressed);
  EXPECT_TRUE(quad_of(pane));

  ASSERT_TRUE(app_->close_dialog());
  app_->render();
  // Ending the cover undoes both halves in the same frame: the live view is back and the quad is
  // gone.
  EXPECT_FALSE(view(pane)->suppressed);
  EXPECT_FALSE(quad_of(pane));
  // A picture of a cover that has ended changes nothing; the next cover pictures afresh.
  snapshot(pane, token);
  EXPECT_FALSE(quad_of(pane));
  ASSERT_TRUE(app_->open_tab_menu(DockPath{}, 1, 100, 10));
  app_->render();
  ASSERT_EQ(browser_->captures.size(), 2u);
  // Each cover gets its own token. That is what lets a late answer to the first cover be told
  // apart from the answer to the second.
  EXPECT_NE(browser_->captures[1].second, token);
}

// A failed capture still ends the wait. The page is hidden with nothing drawn in its place, since
// a live view left up would stay over the question.
TEST_F(BrowserOverlayTest, AQuestionOverAPageWhosePictureFailedStillHidesIt) {
  const std::uint64_t pane = open_browser_tab("https://one.example/");
  // The close stops at a question here, so the tab and its pane still exist and are covered by the
  // prompt.
  ASSERT_TRUE(app_->close_active_tab());
  app_->render();
  ASSERT_NE(app_->prompt(), nullptr);
  ASSERT_EQ(browser_->captures.size(), 1u);
  // The last member holds either a picture or an error text; a string there reports the failure
  // under the token that was asked for.
  send(browser_event::Snapshot{pane, browser_->captures[0].second, std::string("no image")});
  EXPECT_TRUE(view(pane)->suppressed);
  EXPECT_FALSE(quad_of(pane));
}

// The menu's entries act on the pane the menu was opened for, and an event for a pane that is off
// the screen opens no menu.
TEST_F(BrowserOverlayTest, ThePagesMenuRunsItsEntryOnThePaneAndOnlyOverAShownPane) {
  const std::uint64_t pane = open_browser_tab("https://one.example/");
  ContextMenuInfo info;
  info.pane_id = pane;
  info.x = 20;
  info.y = 30;
  info.can_go_forward = true;
  info.link_uri = "https://two.example/";
  send(browser_event::ContextMenu{info});
  ASSERT_TRUE(app_->menu().has_value());
  // Finds a row by its label, so the test does not depend on the menu's order. A label that is
  // absent gives items.size(), which is no valid index, so ask only for rows the context is known
  // to produce.
  const auto row = [&](std::string_view label) {
    const auto& items = app_->menu()->items;
    return static_cast<std::size_t>(std::ranges::find(items, label, &MenuItem::label) - items.begin());
  };
  // Without a clipboard there is nothing to copy to.
  EXPECT_FALSE(app_->menu()->items[row("Copy Link URL")].enabled);
  ASSERT_TRUE(app_->activate_menu_item(row("Forward")));
  // Choosing the row sends exactly one command to the browser, with nothing extra for opening or
  // closing the menu.
  ASSERT_EQ(browser_->sent.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<browser_command::Forward>(browser_->sent[0]));

  // The first menu was used up by the choice above, so the same context opens a new one.
  send(browser_event::ContextMenu{info});
  ASSERT_TRUE(app_->activate_menu_item(row("Open Link in New Tab")));
  app_->render();
  const Session& opened = app_->window_state().active_session();
  EXPECT_EQ(opened.kind, SessionKind::Browser);
  // The new tab is now the active one in the same dock, which puts the first pane in the
  // background. The last step relies on that.
  EXPECT_NE(opened.id.value, pane);
  // A pane not on the screen gets no menu.
  info.pane_id = pane;
  send(browser_event::ContextMenu{info});
  EXPECT_FALSE(app_->menu().has_value());
}

// The rows of the page's menu as "| label [shortcut] (off)": a bar before a row that starts a
// group, its shortcut text, and "(off)" for a row that cannot act.
std::vector<std::string> menu_rows(const std::vector<MenuItem>& items) {
  // A disabled Back row bound to Alt+Left becomes "Back [Alt+Left] (off)", and a Zoom In row that
  // starts a group and has no shortcut becomes "| Zoom In". One string comparison thus checks
  // label, grouping, shortcut and enabled state together.
  std::vector<std::string> rows;
  for (const MenuItem& item : items) {
    std::string row = item.separator_before ? "| " : "";
    row += item.label;
    if (item.shortcut) row += " [" + *item.shortcut + "]";
    if (!item.enabled) row += " (off)";
    rows.push_back(std::move(row));
  }
  return rows;
}

// Opens the page's menu for a made-up context, then either reads its rows or chooses one of them.
// Each test starts from page() and changes only the fields it is about.
class BrowserPageMenuTest : public testing::BrowserAppTest {
 protected:
  // The tab is opened in the constructor so that pane_ is set before a test body calls page().
  BrowserPageMenuTest() : BrowserAppTest(true) { pane_ = open_browser_tab("https://one.example/"); }
  // The plain context: no link, media, selection or field, and no history either way. The page
  // address matters, as it is what Copy Page URL writes and what a child frame's address is
  // compared with.
  ContextMenuInfo page() const {
    ContextMenuInfo info;
    info.pane_id = pane_;
    info.page_uri = "https://one.example/";
    info.x = 20;
    info.y = 30;
    return info;
  }
  // Opens the menu, reads it and closes it again, so calls can follow one another without a menu
  // left over. An empty result means that no menu opened.
  std::vector<std::string> rows_for(const ContextMenuInfo& info) {
    app_->handle_events({AppEvent::Browser{browser_event::ContextMenu{info}}});
    if (!app_->menu()) return {};
    // The rows are copied out before the close, because the items belong to the menu state that
    // closing it ends.
    std::vector<std::string> rows = menu_rows(app_->menu()->items);
    (void)app_->close_dialog();
    return rows;
  }
  // Chooses the row with the label in the menu the context opens.
  bool choose(const ContextMenuInfo& info, std::string_view label) {
    app_->handle_events({AppEvent::Browser{browser_event::ContextMenu{info}}});
    if (!app_->menu()) return false;
    const auto& items = app_->menu()->items;
    const auto found = std::ranges::find(items, label, &MenuItem::label);
    // A missing label gives false instead of an index past the end, so the caller's assertion
    // fails at the row that was not there.
    if (found == items.end()) return false;
    return app_->activate_menu_item(static_cast<std::size_t>(found - items.begin()));
  }
  std::uint64_t pane_ = 0;
};

// Each case compares the whole menu, so a row too many, a lost separator or a changed order fails
// as surely as a missing entry.
TEST_F(BrowserPageMenuTest, TheRowsFollowWhatIsUnderThePointer) {
  // The plain context has no history, so Back and Forward are listed but off. They keep their
  // places instead of vanishing.
  const std::vector<std::string> navigation{
      "Back [Alt+Left] (off)", "Forward [Alt+Right] (off)", "Reload [Ctrl+R]"};
  // These rows close the menu in every case below, whatever was under the pointer.
  const std::vector<std::string> tail{"| Zoom In", "Zoom Out", "Reset Zoom", "| Copy Page URL"};
  // Puts the expected menu together from the rows for what was clicked, the navigation rows and
  // the tail. With a head, the first navigation row gets the group bar: menu(link, navigation) has
  // four link rows and then "| Back [Alt+Left] (off)". With no head, Back is the top row and has
  // no bar. The middle must not be empty, because its front is read; both lists are taken by value
  // since they are changed here.
  const auto menu = [&](std::vector<std::string> head, std::vector<std::string> middle) {
    if (!head.empty()) middle.front() = "| " + middle.front();
    head.insert(head.end(), middle.begin(), middle.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Each context begins as a fresh page(), so no case inherits a field set by another.
  const auto with = [&](auto change) {
    ContextMenuInfo info = page();
    change(info);
    return info;
  };
  const std::vector<std::string> link{"Open Link", "Open Link in New Tab", "Copy Link URL", "Copy Link Text"};
  const std::vector<std::string> image{"Open Image", "Open Image in New Tab", "Copy Image URL"};
  // One context with the clipboard's content at that time and the full list of rows expected from
  // it. The name is printed when the comparison fails.
  struct Case {
    const char* name;
    ContextMenuInfo info;
    std::optional<std::string> clipboard;
    std::vector<std::string> rows;
  };
  // The media cases differ in kind as well as address: 1 gives rows that say Image, 4 Video, 3
  // Audio and 5 Media. Text that is only white space counts as none, both for a link's text and
  // for a selection, and a child frame gets its own row only when its address differs from the
  // page's.
  const Case cases[] = {
      {"empty page space", page(), std::nullopt, menu({}, navigation)},
      {"while the page loads",
       with([](ContextMenuInfo& i) { i.loading = true; i.can_go_back = true; }), std::nullopt,
       menu({}, {"Back [Alt+Left]", "Forward [Alt+Right] (off)", "Stop [Esc]"})},
      {"a link", with([](ContextMenuInfo& i) { i.link_uri = "https://two.example/"; i.link_text = "Two"; }),
       std::nullopt, menu(link, navigation)},
      {"a link whose text is blank",
       with([](ContextMenuInfo& i) { i.link_uri = "https://two.example/"; i.link_text = "   "; }),
       std::nullopt, menu({"Open Link", "Open Link in New Tab", "Copy Link URL"}, navigation)},
      {"an image", with([](ContextMenuInfo& i) { i.source_uri = "https://one.example/a.png"; i.kind = 1; }),
       std::nullopt, menu(image, navigation)},
      {"an image in a link",
       with([](ContextMenuInfo& i) {
         // With both a link and an image, the link's rows come first and the image's rows form a
         // second group. The bar before "Open Image" is written out in the expected rows, because
         // menu() adds one only before the navigation rows.
         i.link_uri = "https://two.example/";
         i.link_text = "Two";
         i.source_uri = "https://one.example/a.png";
         i.kind = 1;
       }),
       std::nullopt,
       menu({"Open Link", "Open Link in New Tab", "Copy Link URL", "Copy Link Text", "| Open Image",
             "Open Image in New Tab", "Copy Image URL"},
            navigation)},
      {"a video", with([](ContextMenuInfo& i) { i.source_uri = "https://one.example/a.webm"; i.kind = 4; }),
       std::nullopt, menu({"Open Video", "Open Video in New Tab", "Copy Video URL"}, navigation)},
      {"an audio", with([](ContextMenuInfo& i) { i.source_uri = "https://one.example/a.ogg"; i.kind = 3; }),
       std::nullopt, menu({"Open Audio", "Open Audio in New Tab", "Copy Audio URL"}, navigation)},
      {"other media", with([](ContextMenuInfo& i) { i.source_uri = "https://one.example/a.bin"; i.kind = 5; }),
       std::nullopt, menu({"Open Media", "Open Media in New Tab", "Copy Media URL"}, navigation)},
      {"selected page text", with([](ContextMenuInfo& i) { i.selection_text = "words"; i.kind = 2; }),
       std::nullopt, menu({"Copy Selection [Ctrl+C]"}, navigation)},
      {"selected white space", with([](ContextMenuInfo& i) { i.selection_text = " \n "; i.kind = 2; }),
       std::nullopt, menu({}, navigation)},
      {"an empty field, text on the clipboard", with([](ContextMenuInfo& i) { i.is_editable = true; }),
       "pasted",
       menu({"Cut [Ctrl+X] (off)", "Copy [Ctrl+C] (off)", "Paste [Ctrl+V]", "Select All [Ctrl+A]"},
            navigation)},
      {"an empty field, nothing on the clipboard",
       with([](ContextMenuInfo& i) { i.is_editable = true; i.selection_text = ""; }), std::nullopt,
       menu({"Cut [Ctrl+X] (off)", "Copy [Ctrl+C] (off)", "Paste [Ctrl+V] (off)", "Select All [Ctrl+A]"},
            navigation)},
      {"a field with a selection",
       with([](ContextMenuInfo& i) { i.is_editable = true; i.selection_text = "typed"; i.kind = 2; }),
       std::nullopt,
       menu({"Cut [Ctrl+X]", "Copy [Ctrl+C]", "Paste [Ctrl+V] (off)", "Select All [Ctrl+A]"}, navigation)},
      {"a child frame",
       with([](ContextMenuInfo& i) { i.is_main_frame = false; i.frame_uri = "https://three.example/"; }),
       std::nullopt, menu({"Copy Frame URL"}, navigation)},
      {"a child frame at the page's address",
       with([](ContextMenuInfo& i) { i.is_main_frame = false; i.frame_uri = "https://one.example/"; }),
       std::nullopt, menu({}, navigation)},
  };
  for (const Case& c : cases) {
    // Set before the menu opens, since the Paste row is on or off by what the clipboard holds
    // then. Assigning it for every case also takes away the text an earlier case put there.
    clipboard_text_ = c.clipboard;
    EXPECT_EQ(rows_for(c.info), c.rows) << c.name;
  }
}

// An empty binding list leaves the label without brackets. Back is the first row because nothing
// special is under the pointer, and it is off because the plain context has no history.
TEST_F(BrowserPageMenuTest, ABackCommandWithoutKeysShowsNoShortcut) {
  app_->shortcut_bindings().replace(CommandId::NavigationBack, {});
  EXPECT_EQ(rows_for(page()).front(), "Back (off)");
}

// Runs the entries and checks where each one ends up: on the clipboard, as a command to the page,
// or as a new tab.
TEST_F(BrowserPageMenuTest, TheEntriesCopyOpenEditAndZoomThePage) {
  // An image inside a link, so the one context offers the image rows, the link rows and the page
  // rows.
  ContextMenuInfo media = page();
  media.source_uri = "https://one.example/a.png";
  media.kind = 1;
  media.link_uri = "https://two.example/";
  media.link_text = "Two words";
  ASSERT_TRUE(choose(media, "Copy Image URL"));
  ASSERT_TRUE(choose(media, "Copy Link Text"));
  ASSERT_TRUE(choose(media, "Copy Page URL"));
  // The writes are recorded in the order of the three choices, so this also shows that each row
  // copies its own address or text and not a neighbour's.
  EXPECT_EQ(clipboard_writes_, (std::vector<std::string>{"https://one.example/a.png", "Two words",
                                                         "https://one.example/"}));
  ASSERT_TRUE(choose(media, "Open Image"));
  ASSERT_FALSE(browser_->sent.empty());
  // Opening the image without a new tab is a navigation of the same pane, so it appears as the
  // last command sent.
  const auto* navigate = std::get_if<browser_command::Navigate>(&browser_->sent.back());
  ASSERT_NE(navigate, nullptr);
  EXPECT_EQ(navigate->address, "https://one.example/a.png");
  ASSERT_TRUE(choose(media, "Open Image in New Tab"));
  app_->render();
  EXPECT_NE(app_->window_state().active_session().id.value, pane_);
  EXPECT_EQ(app_->window_state().active_session().kind, SessionKind::Browser);
  // The new tab took the screen, and a context menu opens only for a pane that is shown. Without
  // going back to tab 1, every choose() below would find no menu.
  ASSERT_TRUE(app_->focus_session(DockPath{}, 1));
  app_->render();

  ContextMenuInfo field = page();
  field.is_editable = true;
  field.selection_text = "typed";
  // While the page loads, the menu has Stop where Reload would be; the last label in the loop
  // needs that.
  field.loading = true;
  clipboard_text_ = "pasted";
  // Emptied so that the positions 0 to 5 checked below match the order of the labels in the loop.
  browser_->sent.clear();
  // Copy is left out of this list because it writes to the clipboard and sends the page nothing,
  // so it would throw off the count of commands.
  for (const char* label : {"Cut", "Select All", "Zoom In", "Zoom Out", "Reset Zoom", "Stop"}) {
    ASSERT_TRUE(choose(field, label)) << label;
  }
  ASSERT_EQ(browser_->sent.size(), 6u);
  EXPECT_TRUE(std::holds_alternative<browser_command::Cut>(browser_->sent[0]));
  EXPECT_TRUE(std::holds_alternative<browser_command::SelectAll>(browser_->sent[1]));
  // The zoom rows do what the zoom keys do.
  EXPECT_EQ(browser_->sent[2].index(), browser_command_for(CommandId::BrowserZoomIn)->index());
  EXPECT_EQ(browser_->sent[3].index(), browser_command_for(CommandId::BrowserZoomOut)->index());
  EXPECT_EQ(browser_->sent[4].index(), browser_command_for(CommandId::BrowserZoomReset)->index());
  EXPECT_TRUE(std::holds_alternative<browser_command::Stop>(browser_->sent[5]));
  // Drops the three writes made from the image's menu, so that only the field's Copy is compared.
  clipboard_writes_.clear();
  ASSERT_TRUE(choose(field, "Copy"));
  EXPECT_EQ(clipboard_writes_, std::vector<std::string>{"typed"});
  // The paste takes the clipboard's text into the page.
  ASSERT_TRUE(choose(field, "Paste"));
  // Choosing Paste only starts it. The text comes back through the app's event queue, so the queue
  // has to be drained and handled before the insert is sent.
  app_->handle_events(drain_app_events(app_->sender()));
  // Six commands from the loop and one from the paste; the Copy in between added none.
  ASSERT_EQ(browser_->sent.size(), 7u);
  const auto* inserted = std::get_if<browser_command::InsertText>(&browser_->sent.back());
  ASSERT_NE(inserted, nullptr);
  EXPECT_EQ(inserted->text, "pasted");
}

// Each answer carries the id of the request it belongs to, here 7 and then 8, so the page can
// match it to what it asked.
TEST_F(BrowserOverlayTest, APermissionRequestIsAskedAndTheAnswerGoesToThePage) {
  open_browser_tab("https://one.example/");
  send(browser_event::PermissionRequested{"Allow notifications?", "https://one.example wants to show notifications.", 7});
  ASSERT_NE(app_->prompt(), nullptr);
  EXPECT_EQ(app_->prompt()->title, "Allow notifications?");
  // Deny is the default: a dismissed question denies.
  ASSERT_TRUE(app_->run_pending_prompt());
  // The answer is recorded as the request's id and whether it was allowed.
  EXPECT_EQ(browser_->answers, (std::vector<std::pair<std::uint64_t, bool>>{{7, false}}));
  send(browser_event::PermissionRequested{"Allow notifications?", "again", 8});
  // Item 0 is the allowing button: pressing it answers true for request 8.
  ASSERT_TRUE(app_->press_prompt_item(0));
  EXPECT_EQ(browser_->answers.back(), (std::pair<std::uint64_t, bool>{8, true}));
}

// The notice's two buttons change meaning with the download's state. Show cancels while it runs
// and opens the file once saved; Dismiss closes a running notice and reveals the file of a saved
// one.
TEST_F(BrowserOverlayTest, ADownloadsNoticeCancelsWhileItRunsAndOpensOrShowsTheFileOnceSaved) {
  const std::uint64_t pane = open_browser_tab("https://one.example/");
  // Finds the first live notice that belongs to a download. The list may also hold toasts that are
  // no longer live, and these are passed over. The pointer goes into the list, so it is fetched
  // anew after each event.
  const auto notice = [&]() -> const AlertToast* {
    for (const AlertToast& t : app_->alert_toasts().list) {
      if (t.live() && t.download) return &t;
    }
    return nullptr;
  };
  // Turns the notice into its position in the list, which is what press_alert_toast takes. There
  // must be a notice, as the subtraction means nothing on null.
  const auto index = [&] { return static_cast<std::size_t>(notice() - app_->alert_toasts().list.data()); };
  // The two numbers are the bytes received and the total: 0 of 100 reads as 0%, and 40 of 100 in
  // the next event as 40%. The same id makes the second event update the first notice.
  send(browser_event::Download{1, pane, "/downloads/a.txt", 0, 100, DownloadState::Running, {}});
  ASSERT_NE(notice(), nullptr);
  EXPECT_EQ(download_notice_text(*notice()->download), "Downloading… 0%");
  send(browser_event::Download{1, pane, "/downloads/a.txt", 40, 100, DownloadState::Running, {}});
  EXPECT_EQ(download_notice_text(*notice()->download), "Downloading… 40%");
  // The download is still running, so this button cancels it instead of opening a half-written
  // file.
  ASSERT_TRUE(app_->press_alert_toast(index(), render::kToastShow));
  EXPECT_EQ(browser_->cancelled_downloads, std::vector<std::uint64_t>{1});
  // The user cancelled: no notice comes back for it.
  send(browser_event::Download{1, pane, "/downloads/a.txt", 40, 100, DownloadState::Cancelled, {}});
  EXPECT_EQ(notice(), nullptr);

  // The size of this download is unknown, so there is no total. It can still finish, and its final
  // text needs none.
  send(browser_event::Download{
      2, pane, "/downloads/b.txt", 0, std::nullopt, DownloadState::Running, {}});
  send(browser_event::Download{
      2, pane, "/downloads/b.txt", 9, std::nullopt, DownloadState::Done, {}});
  ASSERT_NE(notice(), nullptr);
  // The text names the folder and not the file: /downloads/b.txt gives "Saved in /downloads".
  EXPECT_EQ(download_notice_text(*notice()->download), "Saved in /downloads");
  ASSERT_TRUE(app_->press_alert_toast(index(), render::kToastShow));
  EXPECT_EQ(services_->opened_files, std::vector<std::filesystem::path>{"/downloads/b.txt"});
  // This download is first heard of when it is already done, and it still gets a notice.
  send(browser_event::Download{3, pane, "/downloads/c.txt", 9, 9, DownloadState::Done, {}});
  ASSERT_TRUE(app_->press_alert_toast(index(), render::kToastDismiss));
  EXPECT_EQ(services_->revealed_files, std::vector<std::filesystem::path>{"/downloads/c.txt"});

  // A file that could not be written says why, even after its running notice was closed.
  send(browser_event::Download{4, pane, "/downloads/d.txt", 0, 100, DownloadState::Running, {}});
  ASSERT_TRUE(app_->press_alert_toast(index(), render::kToastDismiss));
  // The last field holds the reason, which the notice appends to its fixed text.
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
  // One closing of a tab: the setting, the download events sent beforehand in this order, and what
  // is asked.
  struct Case {
    const char* name;
    bool confirmation;
    // An id may appear more than once, and its last state counts. In the last case 3, 4 and 5
    // start and 4 then fails, so 3 and 5 still run and the question says 2 downloads.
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
    // Read while the tab is still open, because the question's body begins with this title and the
    // active session may be another one after the close.
    const std::string title = session_display_title(app_->window_state().active_session());
    for (const auto& [id, state] : c.downloads) {
      send(browser_event::Download{id, pane, "/downloads/file", 0, 100, state, {}});
    }
    // Proves that the bar was there to begin with; otherwise the empty layer at the end would show
    // nothing.
    ASSERT_FALSE(app_->renderer()->overlay_layer(BrowserBars::kLayer).empty())
        << "the bar is drawn";
    // True both when the tab closes at once and when a question comes first, so the prompt is what
    // tells the two apart.
    ASSERT_TRUE(app_->close_active_tab());
    if (c.asked) {
      ASSERT_NE(app_->prompt(), nullptr);
      EXPECT_EQ(app_->prompt()->body, title + *c.asked);
      // Item 0 confirms the close, downloads or not.
      ASSERT_TRUE(app_->press_prompt_item(0));
    } else {
      EXPECT_EQ(app_->prompt(), nullptr);
    }
    app_->render();
    // Each case has to end with its tab gone, as the next one opens its own and expects to start
    // beside the shell's tab.
    ASSERT_NE(app_->window_state().active_session().kind, SessionKind::Browser)
        << "the tab is open";
    EXPECT_TRUE(app_->renderer()->overlay_layer(BrowserBars::kLayer).empty())
        << "its bar is still drawn";
  }
}

}  // namespace
}  // namespace vexa::app
