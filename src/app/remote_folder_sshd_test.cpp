// The remote folder browser and the file viewer in the App against a real sshd on loopback:
// a remote-files launch opens the browser, folders open, a text file opens in the viewer, and
// uploads and downloads run through the transfer queue with its questions answered.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/app_core.h"
#include "app/fakes/fake_app_parts.h"
#include "app/fakes/fake_platform_services.h"
#include "app/fakes/fake_shells.h"
#include "app/fakes/fake_window_handle.h"
#include "app/model/app_action.h"
#include "app/model/page_record.h"
#include "app/model/testing/key_events.h"
#include "app/pages/prompt_dialog.h"
#include "app/ssh/remote_file_viewer.h"
#include "app/ssh/remote_files_opener.h"
#include "app/ssh/remote_folder_page.h"
#include "app/ssh/remote_name_form.h"
#include "app/ssh/server_list_pages.h"
#include "app/ssh/transfers_page.h"
#include "app/start_app.h"
#include "app/testing/run_app.h"
#include "base/fake_time_source.h"
#include "base/runtime_thread.h"
#include "base/testing/temp_dir.h"
#include "render/page_layout.h"
#include "render/testing/recording_backend.h"
#include "ssh_client/testing/sshd.h"
#include "transport/outgoing_drag.h"
#include "transport/ssh_services.h"

namespace vexa::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace status = transport::transfer_status;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

class RemoteFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);
    ASSERT_TRUE(server_.running()) << server_.log();
    home_.write(".ssh/config", server_.config_entry("box"));
    home_.write(".ssh/known_hosts", server_.known_hosts_line() + "\n");
    remote_.write("notes.txt", "hello remote\nsecond line\n");
    remote_.write("sub/inner.txt", "inner");

    auto platform = std::make_unique<FakePlatformServices>();
    serve_fake_shells(*platform, shells_);
    // The picker answers at once: the test's folder, or the files of picked_.
    platform->on_pick = [this](const FakePlatformServices::Pick& pick) {
      const auto answer = [&](PickerOutcome::Value value) {
        push_app_event(app_->sender(), AppEvent::FileDialogResult{PickerOutcome{pick.request, std::move(value)}});
      };
      if (pick.folder) {
        answer(PickerOutcome::Folder{local_.path().string(), "local"});
        return;
      }
      for (const transport::LocalItem& item : picked_) answer(PickerOutcome::File{item.path, item.name, item.size});
      answer(PickerOutcome::FilesDone{});
    };
    AppParts parts = fake_app_parts(time_, window_, std::move(platform));
    // The catalog's readings reach the App, so the launcher's Files page lists the server.
    services_ = transport::SshServices::create_with_home(home_.path(), "root",
                                                         ssh_event_sink(parts.sender));
    parts.fonts = {12.0f, 12.0f, {8, 16, 12, 4}, {8, 16, 12, 4}};
    // Drawn, so that rows have places the pointer can press.
    parts.palette = render::build_ui_palette(render::AppearanceSettings::defaults(true), true);
    parts.renderer = std::make_unique<render::Renderer>(std::make_unique<render::testing::RecordingBackend>(),
                                                        window_->size.width, window_->size.height, 1.0,
                                                        base::clock_new(time_), parts.palette);
    app_ = std::make_unique<AppCore>(std::move(parts), services_);
    app_->window_state().client_width = 800;
    app_->window_state().client_height = 600;
    app_->set_page_opener(Applet::RemoteFiles, remote_folder_opener(services_, app_->clock()));
    register_transfers_page(*app_);
    register_ssh_pages(*app_);
    app_->open_initial_session(fake_shell_request());
  }
  void TearDown() override {
    app_.reset();
    EXPECT_TRUE(base::wait_for_runtime_threads(30s));
  }

  bool run_until(const std::function<bool()>& done) { return testing::run_app_until(*app_, *time_, done); }

  // Launches the remote-files applet on the configuration's server "box".
  bool launch_browser() {
    auto target = services_->catalog().resolve_server(ssh_client::server_id_of("box"));
    if (!target) {
      ADD_FAILURE() << target.error();
      return false;
    }
    LaunchRequest request;
    request.applet = Applet::RemoteFiles;
    request.target = std::make_shared<const ssh_client::SshTarget>(std::move(*target));
    return app_->launch(request);
  }
  // Opens the browser for the server and walks from home to the test's remote folder.
  RemoteFolderPage& open_browser() {
    EXPECT_TRUE(launch_browser());
    auto& page = browser();
    EXPECT_TRUE(run_until([&] { return page.location().path.has_value() && !page.is_refreshing(); }))
        << (page.banner() ? page.banner()->text : "");
    // Up to the root, then down the temporary folder's path.
    const auto levels = page.path_segments().size();
    if (levels > 0) act(RemoteFolderPage::kAncestor, std::nullopt, levels);
    EXPECT_TRUE(run_until([&] { return page.location().path == "/" && !page.is_refreshing(); }));
    for (const auto& part : remote_.path().relative_path()) open(part.string());
    EXPECT_EQ(page.location().path, remote_.path().string());
    return page;
  }
  RemoteFolderPage& browser() {
    auto* page = dynamic_cast<RemoteFolderPage*>(app_->current_page()->page.get());
    EXPECT_NE(page, nullptr);
    return *page;
  }
  std::optional<std::size_t> row_of(const std::string& name) {
    const auto rows = app_->current_page()->page->list_items();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].title == name) return i;
    }
    return std::nullopt;
  }
  void act(std::uint8_t code, std::optional<std::size_t> row = std::nullopt, std::uint64_t value = 0,
           std::uint8_t arg = 0) {
    app_->run_page_action(remote_page_action(code, value, arg), row);
  }
  // Opens the named row and waits for what it opened to settle.
  void open(const std::string& name) {
    auto row = row_of(name);
    ASSERT_TRUE(row) << name;
    act(RemoteFolderPage::kOpen, row);
    ASSERT_TRUE(run_until([&] { return !app_->current_page()->page->is_refreshing(); }));
  }
  // A key as the window gives it, press and release.
  void press(const KeyEvent& key) {
    app_->handle_window_event(key);
    app_->handle_window_event(testing::released(key));
  }
  std::vector<TransferView> transfers() { return app_->transfers().snapshot(); }
  std::size_t tab_count() { return app_->window_state().focused_leaf().sessions.size(); }
  auto& platform_drags() { return static_cast<FakePlatformServices&>(app_->platform()).drags_out; }
  void left(double x, double y, PointerAction action) {
    PointerSample::Pointer pointer;
    pointer.position = PointPx{x, y};
    pointer.action = action;
    pointer.button = PointerButton{0, 0};
    app_->on_pointer_sample({pointer});
  }
  bool newest_is(const auto& state) {
    const auto views = transfers();
    return !views.empty() && views.front().status == transport::TransferStatus{state};
  }
  std::vector<std::string> partial_files() {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(local_.path())) {
      if (e.path().filename().string().ends_with(".part")) found.push_back(e.path().string());
    }
    return found;
  }

  test_support::Sshd server_;
  test_support::TempDir home_;
  test_support::TempDir remote_;
  test_support::TempDir local_;
  std::vector<transport::LocalItem> picked_;
  std::vector<FakeShell> shells_;
  std::shared_ptr<transport::SshServices> services_;
  std::shared_ptr<base::FakeTimeSource> time_ = std::make_shared<base::FakeTimeSource>();
  std::shared_ptr<FakeWindowHandle> window_ = std::make_shared<FakeWindowHandle>();
  std::unique_ptr<AppCore> app_;
};

TEST_F(RemoteFolderTest, FoldersOpenAndGoBackAndATextFileOpensInTheViewer) {
  RemoteFolderPage& page = open_browser();
  EXPECT_TRUE(row_of("sub") && row_of("notes.txt") && row_of(".."));
  open("sub");
  EXPECT_TRUE(row_of("inner.txt"));
  ASSERT_TRUE(app_->current_page()->page->can_navigate_back());
  app_->perform_action(page.navigate_back());
  ASSERT_TRUE(run_until([&] { return !page.is_refreshing(); }));
  EXPECT_EQ(page.location().path, remote_.path().string());

  open("notes.txt");
  auto* viewer = dynamic_cast<RemoteFileViewer*>(app_->current_page()->page.get());
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(run_until([&] { return viewer->text_document() != nullptr; }))
      << (viewer->banner() ? viewer->banner()->text : viewer->empty_message());
  EXPECT_EQ(viewer->text_document()->paragraphs, std::vector<std::string>{"hello remote\nsecond line\n"});
  EXPECT_EQ(viewer->buttons().size(), 3U);  // Copy All once the text is there
}

// A server that went away under the browser: listing again says the connection was lost, in the
// words the transfers use, not the SSH library's.
TEST_F(RemoteFolderTest, AServerGoneUnderTheBrowserReadsAsALostConnection) {
  RemoteFolderPage& page = open_browser();
  server_.kill();
  act(RemoteFolderPage::kRefresh);
  ASSERT_TRUE(run_until([&] { return !page.is_refreshing(); }));
  ASSERT_TRUE(page.banner());
  EXPECT_NE(page.banner()->text.find(base::text(base::TextId::ServerConnectionLost)), std::string::npos)
      << page.banner()->text;
}

// The keyboard in a long folder: ".." selects the folder just left, End and Home go to the ends
// and scroll them into view, and a typed name jumps to the first row it starts, letters typed
// in quick succession joining into one name. An empty file says so in the viewer.
TEST_F(RemoteFolderTest, KeysFindRowsInALongFolder) {
  for (int i = 10; i < 70; ++i) remote_.write("file-" + std::to_string(i), "x");
  remote_.write("Saved.log", "s");
  remote_.write("empty.txt", "");
  open_browser();
  open("sub");
  act(RemoteFolderPage::kOpen, 0);
  ASSERT_TRUE(run_until([&] { return !browser().is_refreshing() && row_of("sub"); }));
  EXPECT_EQ(browser().location().path, remote_.path().string());
  EXPECT_EQ(app_->current_page()->focused_row, row_of("sub"));

  const std::size_t rows = app_->current_page()->page->list_items().size();
  const auto focused_shown = [&] {
    app_->render();
    const PageRecord& record = *app_->current_page();
    const render::PageLayout& layout = record.layout.value();
    const auto rect = layout.rect_a(record.focused_row.value_or(0), record.scroll);
    return rect && rect->y >= layout.body.viewport.y &&
           rect->y + rect->height <= layout.body.viewport.y + layout.body.viewport.height;
  };
  press(testing::named_key(NamedKey::End));
  EXPECT_EQ(app_->current_page()->focused_row, rows - 1);
  EXPECT_TRUE(run_until(focused_shown));
  press(testing::named_key(NamedKey::Home));
  EXPECT_EQ(app_->current_page()->focused_row, 0U);
  EXPECT_TRUE(run_until(focused_shown));

  // "s" finds "sub", the first row so named; "sa" joins into "Saved.log", case aside; after a
  // pause "f" starts anew.
  press(testing::char_key("s"));
  EXPECT_EQ(app_->current_page()->focused_row, row_of("sub"));
  press(testing::char_key("a"));
  EXPECT_EQ(app_->current_page()->focused_row, row_of("Saved.log"));
  EXPECT_TRUE(run_until(focused_shown));
  time_->advance(base::Duration::from_millis(2000));
  for (const char* typed : {"f", "i", "l", "e", "-", "5"}) press(testing::char_key(typed));
  EXPECT_EQ(app_->current_page()->focused_row, row_of("file-50"));
  EXPECT_TRUE(run_until(focused_shown));
  // A letter no name starts with leaves the focus, and is not the key of Upload Folder.
  time_->advance(base::Duration::from_millis(2000));
  press(testing::char_key("p"));
  EXPECT_EQ(app_->current_page()->focused_row, row_of("file-50"));
  EXPECT_TRUE(transfers().empty());

  open("empty.txt");
  auto* viewer = dynamic_cast<RemoteFileViewer*>(app_->current_page()->page.get());
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(run_until([&] { return !viewer->is_refreshing(); }));
  EXPECT_EQ(viewer->text_document(), nullptr);
  EXPECT_EQ(viewer->empty_message(), "This file is empty");
  EXPECT_FALSE(viewer->banner());
}

// Opened as the launcher opens it (Files, then the server), the browser is a tab of its own:
// the shell's tab beside it takes the keys when chosen, and Escape in its first folder closes it,
// asking first as every tab's close does.
TEST_F(RemoteFolderTest, TheBrowserIsATabOfItsOwnThatEscapeClosesInItsFirstFolder) {
  // Keys as the window gives them, press and release.
  const auto stroke = [&](const KeyEvent& key) {
    app_->handle_window_event(key);
    app_->handle_window_event(testing::released(key));
  };
  const auto typed_reaches_shell = [&] {
    stroke(testing::char_key("q"));
    std::string typed;
    return run_until([&] { return (typed += shells_[0].typed()).find('q') != std::string::npos; });
  };
  // The keyboard is in use, as it is for a launch from the launcher's keys.
  ASSERT_TRUE(typed_reaches_shell());
  LaunchRequest files;
  files.applet = Applet::SftpServers;
  ASSERT_TRUE(app_->launch(files));
  auto* servers = dynamic_cast<FilesPage*>(app_->current_page()->page.get());
  ASSERT_NE(servers, nullptr);
  ASSERT_TRUE(run_until([&] { return !servers->is_refreshing() && row_of("box"); }));
  const std::size_t box = row_of("box").value();
  app_->run_page_action(servers->item_action(box), box);
  ASSERT_EQ(tab_count(), 2U) << "the browser opened over the tabs";
  RemoteFolderPage& page = browser();
  ASSERT_TRUE(run_until([&] { return page.location().path.has_value() && !page.is_refreshing(); }))
      << (page.banner() ? page.banner()->text : "");

  ASSERT_TRUE(app_->focus_session(app_->window_state().focused_path, 0));
  EXPECT_EQ(app_->current_page(), nullptr) << "the browser stayed over the shell's tab";
  EXPECT_TRUE(typed_reaches_shell());
  ASSERT_TRUE(app_->focus_session(app_->window_state().focused_path, 1));
  EXPECT_EQ(&browser(), &page);
  app_->render();
  EXPECT_TRUE(app_->current_page()->layout && app_->current_page()->layout->back_button)
      << "the pane shows no Back button to close it";

  stroke(testing::named_key(NamedKey::Escape));
  ASSERT_TRUE(app_->prompt()) << "the tab closed without asking";
  EXPECT_EQ(app_->prompt()->title, "Close this tab?");
  EXPECT_EQ(tab_count(), 2U);
  stroke(testing::named_key(NamedKey::Escape));
  EXPECT_FALSE(app_->prompt());
  EXPECT_EQ(tab_count(), 2U) << "cancelling closed the tab";
  EXPECT_EQ(&browser(), &page);

  stroke(testing::named_key(NamedKey::Escape));
  ASSERT_TRUE(app_->prompt());
  stroke(testing::named_key(NamedKey::Enter));
  EXPECT_EQ(tab_count(), 1U);
  EXPECT_EQ(app_->current_page(), nullptr);
  EXPECT_TRUE(typed_reaches_shell());
}

// In Select mode a single click, a Ctrl+click or Space marks a row, and the same again unmarks
// it; a folder is marked, not opened.
TEST_F(RemoteFolderTest, InSelectModeAClickCtrlClickOrSpaceTogglesARowsMark) {
  RemoteFolderPage& page = open_browser();
  act(RemoteFolderPage::kSelect);
  const std::size_t notes = row_of("notes.txt").value();
  const std::size_t sub = row_of("sub").value();
  const auto marked = [&](std::size_t row) {
    return app_->current_page()->page->list_items().at(row).title.starts_with("\u2713 ");
  };
  const auto click = [&](std::size_t row) {
    app_->render();
    const PageRecord& record = *app_->current_page();
    const render::PixelRect r = record.layout->rect_a(row, record.scroll).value();
    left(r.x + 10.0, r.y + r.height / 2.0, PointerAction::Pressed);
    left(r.x + 10.0, r.y + r.height / 2.0, PointerAction::Released);
  };

  ASSERT_NE(app_->current_page()->focused_row, sub);
  click(sub);
  EXPECT_TRUE(marked(sub)) << "one click marks the row";
  EXPECT_EQ(page.location().path, remote_.path().string()) << "the folder opened";
  click(sub);
  EXPECT_FALSE(marked(sub));

  app_->handle_window_event(WindowEvent::ModifiersChanged{modifier::ctrl});
  click(notes);
  app_->handle_window_event(WindowEvent::ModifiersChanged{0});
  EXPECT_TRUE(marked(notes)) << "Ctrl+click marks the row";

  press(testing::char_key(" ", KeyCode::Space));
  EXPECT_FALSE(marked(notes)) << "Space unmarks the focused row";
  press(testing::char_key(" ", KeyCode::Space));
  EXPECT_TRUE(marked(notes));
  EXPECT_FALSE(marked(sub));
  EXPECT_EQ(page.location().path, remote_.path().string());
}

TEST_F(RemoteFolderTest, UploadsAndDownloadsRunThroughTheQueueWithTheirQuestions) {
  RemoteFolderPage& page = open_browser();
  // The Transfers button keeps its place first, unavailable until a transfer comes, so the
  // buttons after it do not move.
  const auto labels = [&] {
    std::vector<std::string> shown;
    for (const FooterButton& b : page.buttons()) shown.push_back(b.label);
    return shown;
  };
  const std::vector<std::string> idle_buttons = labels();
  ASSERT_FALSE(idle_buttons.empty());
  EXPECT_EQ(idle_buttons[0], "Transfers");
  EXPECT_TRUE(page.buttons()[0].disabled);
  const fs::path source = local_.write("up.txt", "uploaded bytes");
  picked_ = {{source.string(), "up.txt", 14, false}};
  act(RemoteFolderPage::kUpload);
  ASSERT_TRUE(run_until([&] { return newest_is(status::Done{}) && row_of("up.txt"); }))
      << (page.banner() ? page.banner()->text : "");
  EXPECT_EQ(read(remote_.path() / "up.txt"), "uploaded bytes");
  EXPECT_EQ(labels(), idle_buttons) << "the first transfer moved the buttons";
  EXPECT_FALSE(page.buttons()[0].disabled);

  act(RemoteFolderPage::kDownload, row_of("notes.txt"));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Done{}) && transfers().size() == 2; }));
  EXPECT_EQ(read(local_.path() / "notes.txt"), "hello remote\nsecond line\n");
  // The banner sums up the server's transfers, the newest first; it follows the queue's own
  // refresh, which can come a moment after the entry ended.
  const auto banner_text = [&] { return page.banner() ? page.banner()->text : std::string(); };
  EXPECT_TRUE(run_until([&] { return banner_text() == "Download · notes.txt · Done +1 more"; }))
      << banner_text();

  // The same download again meets its own file: Cancel keeps it as it was, Replace writes it.
  fs::resize_file(local_.path() / "notes.txt", 3);
  fs::last_write_time(remote_.path() / "notes.txt", fs::file_time_type::clock::now() - 3h);
  time_->set_wall({std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count()});
  act(RemoteFolderPage::kRefresh);
  ASSERT_TRUE(run_until([&] { return !page.is_refreshing(); }));
  act(RemoteFolderPage::kDownload, row_of("notes.txt"));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Asking{"notes.txt"}); }));
  ASSERT_EQ(page.buttons().front().label, "Transfers");
  // The question's answers end in Details, which shows both files.
  AppAction asked = page.handle_action(page.buttons().front().action, std::nullopt);
  auto* menu = std::get_if<AppAction::OpenMenu>(&asked.value);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->entries.back().label, "Details");
  app_->run_page_action(menu->entries.back().action, std::nullopt);
  ASSERT_NE(app_->prompt(), nullptr);
  const std::string incoming = std::to_string(fs::file_size(remote_.path() / "notes.txt")) + " B";
  EXPECT_NE(app_->prompt()->body.find("Existing\t3 B · now\nIncoming\t" + incoming + " · 3h ago"),
            std::string::npos)
      << app_->prompt()->body;
  app_->press_prompt_item(app_->prompt()->items.size() - 1);
  act(RemoteFolderPage::kTransferAnswer, std::nullopt, transfers().front().id,
      static_cast<std::uint8_t>(transport::ConflictAnswer::Cancel));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Canceled{}); }));
  EXPECT_EQ(fs::file_size(local_.path() / "notes.txt"), 3U);

  // The canceled job's details offer Retry, which queues it again.
  ASSERT_TRUE(app_->run_page_request(PageRequest::ShowTransferDetails{transfers().front().id}));
  const PromptDialog* details = app_->prompt();
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->title, "Download · notes.txt");
  EXPECT_NE(details->body.find("Status\tCanceled\nServer\tbox\nFrom\t" + remote_.path().string() + "\nTo\t"),
            std::string::npos)
      << details->body;
  ASSERT_EQ(details->items.size(), 2U);
  EXPECT_EQ(details->items[0].label, "Retry");
  EXPECT_EQ(details->items[1].label, "Close");
  // The retried job takes the old one's place under a new id.
  const std::uint64_t canceled = transfers().front().id;
  const std::size_t before = transfers().size();
  app_->press_prompt_item(0);
  EXPECT_EQ(app_->prompt(), nullptr);
  ASSERT_TRUE(run_until([&] { return transfers().front().id != canceled && newest_is(status::Asking{"notes.txt"}); }));
  EXPECT_EQ(transfers().size(), before);
  act(RemoteFolderPage::kTransferAnswer, std::nullopt, transfers().front().id,
      static_cast<std::uint8_t>(transport::ConflictAnswer::Cancel));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Canceled{}); }));
  EXPECT_FALSE(app_->run_page_request(PageRequest::ShowTransferDetails{9999})) << "a job the queue lost shows nothing";

  act(RemoteFolderPage::kDownload, row_of("notes.txt"));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Asking{"notes.txt"}); }));
  act(RemoteFolderPage::kTransferAnswer, std::nullopt, transfers().front().id,
      static_cast<std::uint8_t>(transport::ConflictAnswer::Replace));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Done{}); }));
  EXPECT_EQ(read(local_.path() / "notes.txt"), "hello remote\nsecond line\n");
  EXPECT_TRUE(partial_files().empty());
}

// Names holding control characters are listed with them written out and marked; only what is
// done with them is refused, with the reason, while the folder's other items work as ever.
TEST_F(RemoteFolderTest, OddNamesAreListedEscapedAndRefusedAlone) {
  remote_.write("odd/a\nb", "one");
  remote_.write("odd/c\td", "two");
  remote_.write("odd/plain.txt", "plain");
  RemoteFolderPage& page = open_browser();
  open("odd");
  const auto rows = app_->current_page()->page->list_items();
  ASSERT_TRUE(row_of("a\\nb") && row_of("c\\td") && row_of("plain.txt"))
      << (page.banner() ? page.banner()->text : "");
  EXPECT_TRUE(rows[*row_of("a\\nb")].detail.starts_with("Unusable name"))
      << rows[*row_of("a\\nb")].detail;
  EXPECT_FALSE(rows[*row_of("plain.txt")].detail.starts_with("Unusable name"));
  for (const auto& entry : page.listing()) {
    EXPECT_EQ(entry.unusable_name, entry.name != "plain.txt") << entry.name;
    EXPECT_EQ(entry.path.empty(), entry.unusable_name) << entry.name;
  }

  const auto refused = [&](std::uint8_t code, const std::string& row) {
    act(code, row_of(row));
    const std::string banner = page.banner() ? page.banner()->text : "";
    return app_->current_page()->page.get() == &page && banner.find(row) != std::string::npos &&
           banner.find("holds a control character or a slash") != std::string::npos;
  };
  EXPECT_TRUE(refused(RemoteFolderPage::kDownload, "a\\nb"));
  EXPECT_TRUE(refused(RemoteFolderPage::kOpen, "c\\td"));
  EXPECT_TRUE(refused(RemoteFolderPage::kRename, "a\\nb"));
  EXPECT_TRUE(refused(RemoteFolderPage::kDelete, "c\\td"));
  EXPECT_EQ(app_->prompt(), nullptr) << "a delete of the odd name asked";
  EXPECT_TRUE(transfers().empty());

  act(RemoteFolderPage::kDownload, row_of("plain.txt"));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Done{}); }));
  EXPECT_EQ(read(local_.path() / "plain.txt"), "plain");
  EXPECT_EQ(std::distance(fs::directory_iterator(local_.path()), fs::directory_iterator()), 1)
      << "only the plain file came";
}

// The Transfers page, opened as the launcher opens it, follows the queue: it answers a question,
// retries a canceled job, and clears what has finished.
TEST_F(RemoteFolderTest, TheTransfersPageAnswersRetriesAndClears) {
  open_browser();
  local_.write("notes.txt", "old");
  act(RemoteFolderPage::kDownload, row_of("notes.txt"));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Asking{"notes.txt"}); }));

  LaunchRequest request;
  request.applet = Applet::Transfers;
  ASSERT_TRUE(app_->launch(request));
  auto* page = dynamic_cast<TransfersPage*>(app_->current_page()->page.get());
  ASSERT_NE(page, nullptr);
  const auto menu = [&] {
    std::vector<std::string> labels;
    for (const auto& e : page->item_menu(0)) labels.push_back(e.label);
    return labels;
  };
  ASSERT_EQ(page->list_items().size(), 1U);
  EXPECT_EQ(page->list_items()[0].detail, "notes.txt is already there");
  ASSERT_EQ(menu(), (std::vector<std::string>{"Replace", "Skip", "Cancel"}));

  app_->run_page_action(page->item_menu(0)[2].action, 0);
  ASSERT_TRUE(run_until([&] { return !page->rows().empty() && page->list_items()[0].detail == "Canceled"; }));
  ASSERT_EQ(menu(), std::vector<std::string>{"Retry"});
  EXPECT_EQ(read(local_.path() / "notes.txt"), "old");

  app_->run_page_action(page->item_menu(0)[0].action, 0);
  ASSERT_TRUE(run_until([&] { return !page->rows().empty() && menu().size() == 3; }));
  app_->run_page_action(page->item_menu(0)[0].action, 0);  // Replace
  ASSERT_TRUE(run_until([&] { return !page->rows().empty() && page->list_items()[0].detail == "Done"; }));
  EXPECT_EQ(read(local_.path() / "notes.txt"), "hello remote\nsecond line\n");

  ASSERT_EQ(page->buttons().size(), 1U);
  app_->run_page_action(page->buttons()[0].action, std::nullopt);
  ASSERT_TRUE(run_until([&] { return page->rows().empty(); }));
  EXPECT_EQ(page->empty_message(), "Nothing running.");
  EXPECT_TRUE(page->buttons().empty());
}

// The App ends its file workers before it goes: the browser's worker, idle with its session
// open, and a transfer waiting on its question. One left running closes its session while the
// process exits, inside libcrypto as libcrypto's exit handler frees its locks.
TEST_F(RemoteFolderTest, TheFileWorkersEndBeforeTheAppIsGone) {
  open_browser();
  local_.write("notes.txt", "old");
  act(RemoteFolderPage::kDownload, row_of("notes.txt"));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Asking{"notes.txt"}); }));
  const auto start = std::chrono::steady_clock::now();
  app_.reset();
  EXPECT_TRUE(base::wait_for_runtime_threads(0s)) << "a worker outlived the App";
  EXPECT_LT(std::chrono::steady_clock::now() - start, App::kShutdownWait) << "the App waited out its limit";
  EXPECT_EQ(read(local_.path() / "notes.txt"), "old");
}

// A server whose file service stops answering partway through a listing: the request's own
// cancel is seen only between answers, yet the worker ends with the App, not at its limit.
TEST_F(RemoteFolderTest, AListingTheServerStopsAnsweringEndsWithTheApp) {
  for (int i = 0; i < 400; ++i) remote_.write("a-file-with-a-long-enough-name-" + std::to_string(i), "");
  test_support::SshdOptions options;
  options.extra = {"ForceCommand sh -c '/usr/lib/openssh/sftp-server -d " + remote_.path().string() +
                   " | { dd bs=4096 count=20000 iflag=count_bytes status=none; exec cat >/dev/null; }'"};
  test_support::Sshd stalls(options);
  ASSERT_TRUE(stalls.running()) << stalls.log();
  home_.write(".ssh/config", stalls.config_entry("box"));
  home_.write(".ssh/known_hosts", stalls.known_hosts_line() + "\n");
  ASSERT_TRUE(launch_browser());
  // The second file service is the listing's own channel, whose answers stop.
  const auto services_started = [&] {
    const std::string log = stalls.log();
    std::size_t count = 0;
    for (auto at = log.find("forced-command"); at != std::string::npos; at = log.find("forced-command", at + 1)) ++count;
    return count;
  };
  ASSERT_TRUE(run_until([&] { return services_started() >= 2; }))
      << stalls.log() << (browser().banner() ? browser().banner()->text : "");
  EXPECT_TRUE(browser().is_refreshing());
  const auto start = std::chrono::steady_clock::now();
  app_.reset();
  EXPECT_TRUE(base::wait_for_runtime_threads(0s)) << "a worker outlived the App";
  EXPECT_LT(std::chrono::steady_clock::now() - start, App::kShutdownWait) << "the App waited out its limit";
}

TEST_F(RemoteFolderTest, MovesIntoThemselvesAreRefusedAndDeletesAskFirst) {
  RemoteFolderPage& page = open_browser();
  act(RemoteFolderPage::kMove, row_of("sub"));
  auto* picker = dynamic_cast<RemoteFolderPage*>(app_->current_page()->page.get());
  ASSERT_NE(picker, &page);
  ASSERT_TRUE(run_until([&] { return !picker->is_refreshing(); }));
  EXPECT_FALSE(row_of("notes.txt"));  // the picker lists folders only
  act(RemoteFolderPage::kMoveHere);
  EXPECT_EQ(picker->banner()->text, "This item is already in the selected folder.");
  open("sub");
  act(RemoteFolderPage::kMoveHere);
  EXPECT_EQ(picker->banner()->text,
            "Couldn't move file or folder: A folder can't be moved into itself or one of its subfolders.");
  app_->perform_action(AppAction::ClosePage{});

  act(RemoteFolderPage::kDelete, row_of("notes.txt"));  // asks; the answer runs the delete
  ASSERT_TRUE(app_->complete_prompt(PromptAction::RunPageAction{row_of("notes.txt"),
                                                                remote_page_action(RemoteFolderPage::kConfirmDelete)}));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Done{}) && !row_of("notes.txt"); }));
  EXPECT_FALSE(fs::exists(remote_.path() / "notes.txt"));
}

// Files dropped on the browser wait for Upload; the upload then runs through the queue, and a
// name already there asks as any upload does.
TEST_F(RemoteFolderTest, DroppedFilesAreUploadedOnceConfirmed) {
  RemoteFolderPage& page = open_browser();
  const fs::path source = local_.write("dropped.txt", "dropped bytes");
  const std::vector<DropFormat> files{DropFormat::Files};
  EXPECT_EQ(app_->on_drag_over(files, PointPx{10, 10}), DropAnswer::AcceptFiles);
  WindowEvent::FileDrop drop;
  drop.files = std::vector<std::string>{"file://" + source.string()};
  ASSERT_TRUE(app_->on_file_drop(drop));
  EXPECT_FALSE(fs::exists(remote_.path() / "dropped.txt")) << "nothing is sent before the answer";
  ASSERT_TRUE(app_->complete_prompt(
      PromptAction::RunPageAction{std::nullopt, remote_page_action(RemoteFolderPage::kConfirmUpload)}));
  ASSERT_TRUE(run_until([&] { return newest_is(status::Done{}) && row_of("dropped.txt"); }))
      << (page.banner() ? page.banner()->text : "");
  EXPECT_EQ(read(remote_.path() / "dropped.txt"), "dropped bytes");
  app_->complete_prompt(PromptAction::RunPageAction{std::nullopt, remote_page_action(RemoteFolderPage::kConfirmUpload)});
  EXPECT_EQ(transfers().size(), 1U) << "a confirmed drop is sent once";
}

// A press on a row that moves far enough drags the row's item out: a folder is fetched whole
// into a private staging folder once the receiver asks, a short move is still a click, and a
// drag the window did not start is cancelled; each fetch is a download in the transfer queue.
TEST_F(RemoteFolderTest, ARowDraggedOutIsFetchedWhenTheReceiverAsks) {
  open_browser();
  app_->render();
  const std::size_t sub = row_of("sub").value();
  const PageRecord& record = *app_->current_page();
  const render::PixelRect r = record.layout->rect_a(sub, record.scroll).value();
  const double x = r.x + r.width / 2.0, y = r.y + r.height / 2.0;
  left(x, y, PointerAction::Pressed);
  left(x + 3, y, PointerAction::Moved);
  EXPECT_EQ(app_->take_drag_request(), nullptr) << "a small move is not a drag";
  left(x + 30, y + 10, PointerAction::Moved);
  ASSERT_NE(app_->take_drag_request(), nullptr);
  left(x + 30, y + 10, PointerAction::Released);
  EXPECT_EQ(browser().location().path, remote_.path().string()) << "the release of a drag opens nothing";
  ASSERT_EQ(platform_drags().size(), 1U);
  EXPECT_EQ(platform_drags()[0].second, "sub");
  app_->drag_finished(true, 7);

  // What a receiver reading the drag's files gets.
  const auto fetched = [&](transport::OutgoingDrag& drag) {
    std::optional<transport::OutgoingFiles> files;
    std::mutex mutex;
    drag.fetch([&](const transport::OutgoingFiles& got) {
      std::lock_guard lock(mutex);
      files = got;
    });
    EXPECT_TRUE(run_until([&] {
      std::lock_guard lock(mutex);
      return files.has_value();
    }));
    std::lock_guard lock(mutex);
    return files.value_or(std::unexpected(std::string("never answered")));
  };
  const transport::OutgoingFiles files = fetched(*platform_drags()[0].first);
  ASSERT_TRUE(files) << files.error();
  ASSERT_EQ(files->size(), 1U);
  const fs::path staged = (*files)[0];
  EXPECT_EQ(staged.filename(), "sub");
  EXPECT_EQ(read(staged / "inner.txt"), "inner");
  EXPECT_EQ(fs::status(staged.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  // The fetch is listed as a download of the queue, done once the files are there.
  const auto last_job = [&] {
    std::vector<TransferView> views;
    EXPECT_TRUE(run_until([&] {
      views = app_->transfers().snapshot();
      return !views.empty() && transport::is_final(views.front().status);
    }));
    return views.empty() ? TransferView{} : views.front();
  };
  const TransferView job = last_job();
  EXPECT_EQ(job.category, 1U);
  EXPECT_TRUE(std::holds_alternative<transport::transfer_status::Done>(job.status));
  EXPECT_EQ(job.bytes_done, std::string("inner").size());
  EXPECT_EQ(job.done_items, job.total_items);

  // A second drag that the window refuses to start is cancelled: asked later, it fetches nothing.
  const std::size_t notes = row_of("notes.txt").value();
  const render::PixelRect n = app_->current_page()->layout->rect_a(notes, app_->current_page()->scroll).value();
  left(n.x + 10.0, n.y + n.height / 2.0, PointerAction::Pressed);
  left(n.x + 60.0, n.y + n.height / 2.0, PointerAction::Moved);
  ASSERT_NE(app_->take_drag_request(), nullptr);
  left(n.x + 60.0, n.y + n.height / 2.0, PointerAction::Released);
  app_->drag_finished(false, 0);
  ASSERT_EQ(platform_drags().size(), 2U);
  EXPECT_FALSE(fetched(*platform_drags()[1].first));
  const TransferView cancelled = last_job();
  EXPECT_NE(cancelled.id, job.id);
  EXPECT_TRUE(std::holds_alternative<transport::transfer_status::Canceled>(cancelled.status));
}

// New Folder and Rename open the name form over the browser; what the server made is listed
// once the form closes, and the server's refusal keeps the form with its reason.
TEST_F(RemoteFolderTest, NewFoldersAndRenamesGoThroughTheNameForm) {
  RemoteFolderPage& page = open_browser();
  const auto form = [&]() -> RemoteNameForm& {
    auto* shown = dynamic_cast<RemoteNameForm*>(app_->current_page()->page.get());
    EXPECT_NE(shown, nullptr);
    return *shown;
  };
  const auto save_as = [&](std::string_view name) {
    base::text_field_set_text(*form().text_field_mut(0), name);
    app_->run_page_action(remote_page_action(RemoteNameForm::kSave), std::nullopt);
  };

  act(RemoteFolderPage::kNewFolder);
  EXPECT_EQ(form().title(), "New folder");
  save_as("made");
  ASSERT_TRUE(run_until([&] { return app_->current_page()->page.get() == &page && !page.is_refreshing(); }));
  EXPECT_TRUE(fs::is_directory(remote_.path() / "made"));
  EXPECT_TRUE(row_of("made"));

  act(RemoteFolderPage::kRename, row_of("notes.txt"));
  EXPECT_EQ(form().title(), "Rename file");
  save_as("sub");
  EXPECT_EQ(form().banner()->text, "A file, folder, or link with this name already exists.");
  save_as("renamed.txt");
  ASSERT_TRUE(run_until([&] { return app_->current_page()->page.get() == &page && !page.is_refreshing(); }));
  EXPECT_EQ(read(remote_.path() / "renamed.txt"), "hello remote\nsecond line\n");
  EXPECT_TRUE(row_of("renamed.txt") && !row_of("notes.txt"));

  // A folder made since the listing: the server refuses, and the form stays with its reason.
  fs::create_directory(remote_.path() / "late");
  act(RemoteFolderPage::kNewFolder);
  RemoteNameForm& refused = form();
  save_as("late");
  ASSERT_TRUE(run_until([&] { return !refused.is_refreshing(); }));
  ASSERT_EQ(app_->current_page()->page.get(), &refused);
  ASSERT_TRUE(refused.banner());
  EXPECT_TRUE(refused.banner()->text.starts_with("Couldn't create folder: ")) << refused.banner()->text;
}

}  // namespace
}  // namespace vexa::app
