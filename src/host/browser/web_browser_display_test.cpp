// Browser panes on a real WebKitGTK view under Xvfb, on pages served from loopback: navigation
// and its state, blank titles and load failures.
#include "app/model/app_event.h"
#include "host/browser/web_browser.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "app/fakes/fake_ui_waker.h"
#include "app/model/key_combo.h"
#include "app/model/shortcut_registry.h"
#include "app/pages/alert_toasts.h"
#include "base/process_table.h"
#include "base/testing/process_tree.h"
#include "host/glib_ptr.h"
#include "host/testing/main_loop.h"
#include "host/testing/screenshot.h"
#include "host/testing/test_display.h"
#include "ssh_client/testing/http_server.h"

namespace vexa::host::browser {
namespace {

namespace fs = std::filesystem;
namespace be = app::browser_event;
using testing::TestDisplay;

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// This process's descendants whose command name starts with the prefix (the kernel keeps 15
// characters: "WebKitWebProces").
std::vector<pid_t> descendants_named(const std::string& prefix) {
  const auto table = base::list_processes();
  if (!table) return {};
  std::vector<pid_t> out;
  for (const pid_t pid : test_support::descendants(*table, ::getpid())) {
    const auto process = std::ranges::find(*table, pid, &base::ProcessRecord::pid);
    if (process->name.starts_with(prefix)) out.push_back(pid);
  }
  return out;
}

// Whether a web process has sent WebKit its process id. It is given a socket for that, the last
// of its arguments, and closes it once it has; one that ends before makes WebKit end the whole
// program, as a process that could not start.
bool sent_its_id(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream arguments(proc + "/cmdline");
  std::string argument, last;
  while (std::getline(arguments, argument, '\0')) last = argument;
  if (last.empty()) return true;  // gone
  std::error_code error;
  const fs::path held = fs::read_symlink(proc + "/fd/" + last, error);
  return error || !held.string().starts_with("socket:");
}

class BrowserDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // WebKit runs here as it does for the program: sandboxed (bubblewrap), with its own
    // choice of renderer; Xvfb needs no switch.
    display_ = new TestDisplay();
    auto window = HostWindow::create({std::nullopt, {}, 0, "browser-test"});
    ASSERT_TRUE(window.has_value()) << window.error();
    (*window)->show();
    window_ = new std::shared_ptr<HostWindow>(std::move(*window));
  }
  static void TearDownTestSuite() {
    (*window_)->destroy();
    delete window_;
    delete display_;
  }

  void SetUp() override {
    fs::create_directories(site_);
    platform_ = std::make_unique<WebBrowserPlatform>(*window_, downloads_, std::nullopt);
    app::BrowserOptions options;
    options.user_data_folder = folder_ / "data";
    auto host = platform_->create_browser_host(sender_, options, 1);
    ASSERT_TRUE(host.has_value()) << host.error();
    host_ = std::move(*host);
  }
  void TearDown() override {
    host_.reset();
    platform_.reset();
    // The folder goes once WebKit's processes, which write into it, have ended.
    wait_for_no_engine_processes();
    fs::remove_all(folder_);
  }

  // Runs the loop until an event satisfies the predicate; the events seen go to seen_.
  template <class Event>
  std::optional<Event> wait_for(std::function<bool(const Event&)> want,
                                std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    // The browser's events are pushed from the loop's own sources (WebKit's signals).
    std::optional<Event> found;
    host::testing::run_main_loop_until(
        [&] {
          for (app::AppEvent& event : app::drain_app_events(sender_)) {
            auto* browser = std::get_if<app::AppEvent::Browser>(&event.value);
            if (browser == nullptr) continue;
            seen_.push_back(browser->event);
            if (const auto* e = std::get_if<Event>(&browser->event); e != nullptr && want(*e)) {
              found = *e;
              return true;
            }
          }
          return false;
        },
        timeout);
    return found;
  }
  std::optional<be::NavigationState> wait_loaded(std::uint64_t pane, const std::string& title) {
    return wait_for<be::NavigationState>([&](const be::NavigationState& s) {
      return s.pane_id == pane && !s.loading && s.title == title;
    });
  }
  void wait_for_no_engine_processes() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!descendants_named("WebKit").empty() && std::chrono::steady_clock::now() < deadline) {
      pump_for(std::chrono::milliseconds(20));
    }
  }
  // Runs the loop until this process has that many web processes.
  bool wait_until_processes(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (descendants_named("WebKitWebProces").size() != count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pump_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  // Runs the loop for a while; the events seen go to seen_.
  void pump_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      g_main_context_iteration(nullptr, FALSE);
      for (app::AppEvent& event : app::drain_app_events(sender_)) {
        if (auto* browser = std::get_if<app::AppEvent::Browser>(&event.value)) seen_.push_back(browser->event);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  void show(std::uint64_t pane) {
    ASSERT_TRUE(host_->sync_views({pane}, {{0, 0, 400, 300, pane, false, false}}).has_value());
  }
  void screenshot(const std::string& name) {
    const char* out = std::getenv("VEXA_SCREENSHOT_DIR");
    const fs::path dir = out != nullptr ? fs::path(out) : fs::temp_directory_path();
    display_->run({testing::program_path("import"), "-window", "root", (dir / ("browser_" + name + ".png")).string()});
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.port()) + "/" + path;
  }
  // The save dialog once it shows over the window with its folder (GTK's own: no portal runs on
  // the test display).
  static GtkFileChooser* wait_for_save_dialog() {
    GtkFileChooser* found = nullptr;
    host::testing::run_main_loop_until(
        [&] {
          GListModel* windows = gtk_window_get_toplevels();
          for (guint i = 0; found == nullptr && i < g_list_model_get_n_items(windows); ++i) {
            auto window = GObjectPtr<GObject>::adopt(G_OBJECT(g_list_model_get_item(windows, i)));
            if (!GTK_IS_FILE_CHOOSER_DIALOG(window.get()) ||
                !gtk_widget_get_visible(GTK_WIDGET(window.get()))) {
              continue;
            }
            auto folder = GObjectPtr<GFile>::adopt(
                gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(window.get())));
            if (folder) found = GTK_FILE_CHOOSER(window.get());
          }
          return found != nullptr;
        },
        std::chrono::seconds(20));
    return found;
  }
  // Where the dialog offers to save: its folder and the name it was given.
  static fs::path offered(GtkFileChooser* dialog) {
    auto folder = GObjectPtr<GFile>::adopt(gtk_file_chooser_get_current_folder(dialog));
    GFreePtr<char> path(folder ? g_file_get_path(folder.get()) : nullptr);
    GFreePtr<char> name(gtk_file_chooser_get_current_name(dialog));
    return fs::path(path ? path.get() : "") / (name ? name.get() : "");
  }
  // Answers the dialog as the user would: Save to the path, or Cancel.
  static void answer(GtkFileChooser* dialog, const std::optional<fs::path>& path) {
    if (path) {
      auto folder = GObjectPtr<GFile>::adopt(g_file_new_for_path(path->parent_path().c_str()));
      gtk_file_chooser_set_current_folder(dialog, folder.get(), nullptr);
      gtk_file_chooser_set_current_name(dialog, path->filename().c_str());
    }
    gtk_dialog_response(GTK_DIALOG(dialog), path ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
  }
  // A page in pane 5 starts downloading "payload bytes" under the name.
  void start_payload_download(const std::string& name) {
    write_file(site_ / "payload.txt", "payload bytes");
    write_file(site_ / "get.html",
               "<meta charset=utf-8><title>get</title><a id=a href='payload.txt' download='" +
                   name + "'>get</a><script>onload = () => a.click();</script>");
    ASSERT_TRUE(host_->open_pane(5, url("get.html")).has_value());
    show(5);
  }
  std::optional<be::Download> wait_download_ended() {
    return wait_for<be::Download>(
        [](const be::Download& d) { return d.state != app::DownloadState::Running; });
  }
  // The same, saved where the dialog offers; the download's last state.
  std::optional<be::Download> download_payload_as(const std::string& name) {
    start_payload_download(name);
    GtkFileChooser* dialog = wait_for_save_dialog();
    if (dialog == nullptr) return std::nullopt;
    answer(dialog, offered(dialog));
    return wait_download_ended();
  }
  // What the download's notice says.
  static std::string notice_text(const be::Download& d) {
    return app::download_notice_text(
        {d.download_id, d.path, d.received, d.total, d.state, d.error});
  }

  static TestDisplay* display_;
  static std::shared_ptr<HostWindow>* window_;
  fs::path folder_ = fs::temp_directory_path() / ("vexa-browser-" + std::to_string(::getpid()));
  fs::path site_ = folder_ / "site";
  fs::path downloads_ = folder_ / "downloads";
  test_support::HttpServer server_{(fs::create_directories(folder_ / "site"), folder_ / "site")};
  app::AppEventSender sender_{std::make_shared<app::FakeUiWaker>()};
  std::unique_ptr<WebBrowserPlatform> platform_;
  std::unique_ptr<app::BrowserHost> host_;
  std::vector<app::BrowserEvent> seen_;
};

TestDisplay* BrowserDisplay::display_ = nullptr;
std::shared_ptr<HostWindow>* BrowserDisplay::window_ = nullptr;

TEST_F(BrowserDisplay, NavigatesAndReportsAddressTitleHistoryAndFailures) {
  write_file(site_ / "one.html", "<title>One</title><body style='background:#fff'>one</body>");
  write_file(site_ / "two.html", "<title>Two</title><body>two</body>");
  write_file(site_ / "blank.html", "<title>   </title><body>blank</body>");
  ASSERT_TRUE(host_->open_pane(7, url("one.html")).has_value());
  show(7);
  const auto first = wait_loaded(7, "One");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->source, url("one.html"));
  EXPECT_FALSE(first->can_go_back);
  screenshot("one");

  ASSERT_TRUE(host_->editing_command(7, app::browser_command::Navigate{url("two.html")}).has_value());
  ASSERT_TRUE(wait_for<be::NavigationState>([](const be::NavigationState& s) {
    return s.title == "Two" && s.can_go_back && !s.loading;
  }));
  ASSERT_TRUE(host_->editing_command(7, app::browser_command::Back{}).has_value());
  ASSERT_TRUE(wait_for<be::NavigationState>([](const be::NavigationState& s) {
    return s.title == "One" && s.can_go_forward && !s.loading;
  }));
  EXPECT_EQ(host_->pane_ids(), (std::vector<std::pair<std::uint64_t, std::string>>{{7, url("two.html")}}));

  // A blank title counts as none.
  ASSERT_TRUE(host_->editing_command(7, app::browser_command::Navigate{url("blank.html")}).has_value());
  const auto blank = wait_for<be::NavigationState>([&](const be::NavigationState& s) {
    return s.source == url("blank.html") && !s.loading;
  });
  ASSERT_TRUE(blank);
  EXPECT_FALSE(blank->title.has_value());

  // Nothing listens on a port just freed.
  const std::string closed = "http://127.0.0.1:" + std::to_string(test_support::free_port()) + "/";
  ASSERT_TRUE(host_->editing_command(7, app::browser_command::Navigate{closed}).has_value());
  EXPECT_TRUE(wait_for<be::NavigationState>([](const be::NavigationState& s) {
    return s.web_error_status.has_value();
  }));
  screenshot("load_failure");
}

// A second pane takes the view made ahead with its web process already started: it starts with
// no history of its own and loads on a process of its own.
TEST_F(BrowserDisplay, ASecondPaneStartsWithNoHistoryOnAProcessStartedAhead) {
  write_file(site_ / "one.html", "<title>One</title>one");
  ASSERT_TRUE(host_->open_pane(8, url("one.html")).has_value());
  show(8);
  ASSERT_TRUE(wait_loaded(8, "One"));
  // The first pane's process and the one started for the next pane.
  EXPECT_TRUE(wait_until_processes(2));
  pump_for(std::chrono::seconds(1));
  ASSERT_TRUE(host_->open_pane(9, url("one.html")).has_value());
  ASSERT_TRUE(host_->sync_views({8, 9}, {{0, 0, 200, 300, 8, false, false}, {200, 0, 200, 300, 9, false, false}})
                  .has_value());
  const auto second = wait_loaded(9, "One");
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->can_go_back);
  EXPECT_EQ(second->source, url("one.html"));
  for (const auto& event : seen_) {
    if (const auto* state = std::get_if<be::NavigationState>(&event); state && state->pane_id == 9) {
      EXPECT_NE(state->source, "about:blank");
    }
  }
  // Each pane on its own process, and one started ahead again.
  EXPECT_TRUE(wait_until_processes(3));
  ASSERT_TRUE(host_->sync_views({}, {}).has_value());
}

// The language setting reaches the page, which sees it as its navigator's.
TEST_F(BrowserDisplay, ThePagesSeeTheLanguageTheHostWasMadeWith) {
  write_file(site_ / "language.html", "<script>document.title = 'lang:' + navigator.languages.join(',');</script>");
  host_.reset();
  app::BrowserOptions options;
  options.user_data_folder = folder_ / "data";
  options.language = "fr-CA";
  auto host = platform_->create_browser_host(sender_, options, 2);
  ASSERT_TRUE(host.has_value()) << host.error();
  host_ = std::move(*host);
  ASSERT_TRUE(host_->open_pane(4, url("language.html")).has_value());
  show(4);
  const auto seen = wait_for<be::NavigationState>([](const be::NavigationState& s) {
    return s.pane_id == 4 && s.title && s.title->starts_with("lang:");
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->title, "lang:fr-CA");
}

// The window gets the X focus and the pane the GTK focus, as a user clicking into it would.
TEST_F(BrowserDisplay, TypedKeysReachTheFocusedPageAndShortcutsAreTakenOnce) {
  write_file(site_ / "input.html",
             "<title>ready</title><input id=f autofocus>"
             "<script>"
             "f.addEventListener('input', () => { document.title = 'typed:' + f.value; });"
             "addEventListener('keydown', e => { if (e.ctrlKey && e.key == 'l') document.title = 'page saw ctrl'; });"
             "</script>");
  platform_->set_browser_shortcuts({{*app::parse_key_spec("ctrl+char:l"), app::CommandId::AddressFocus}});
  ASSERT_TRUE(host_->open_pane(3, url("input.html")).has_value());
  show(3);
  ASSERT_TRUE(wait_loaded(3, "ready"));
  const std::string window = display_->wait_for_window("browser-test");
  ASSERT_FALSE(window.empty());
  display_->run({testing::program_path("xdotool"), "windowactivate", "--sync", window});
  pump_for(std::chrono::milliseconds(200));
  ASSERT_EQ(host_->focus(3, 0), true);
  pump_for(std::chrono::milliseconds(200));

  display_->run({testing::program_path("xdotool"), "type", "--delay", "30", "hi there"});
  EXPECT_TRUE(wait_loaded(3, "typed:hi there")) << "typed text never reached the input";

  // A held shortcut repeats as presses without releases: one command, the page sees none.
  seen_.clear();
  const std::string xdotool = testing::program_path("xdotool");
  display_->run({xdotool, "keydown", "ctrl+l"});
  display_->run({xdotool, "keydown", "l"});
  display_->run({xdotool, "keydown", "l"});
  display_->run({xdotool, "keyup", "l"});
  display_->run({xdotool, "keyup", "ctrl"});
  pump_for(std::chrono::milliseconds(500));
  int commands = 0;
  for (const app::BrowserEvent& event : seen_) {
    if (const auto* c = std::get_if<be::AcceleratorCommand>(&event)) {
      EXPECT_EQ(c->pane_id, 3u);
      EXPECT_EQ(c->command, app::CommandId::AddressFocus);
      ++commands;
    }
    if (const auto* s = std::get_if<be::NavigationState>(&event)) {
      EXPECT_NE(s->title, "page saw ctrl");
    }
  }
  EXPECT_EQ(commands, 1);
  screenshot("typed");
}

// Escape answers a page's question (alert, confirm, prompt) with Cancel, though Escape is also
// the Stop shortcut: the Return after it reaches the page, not the question.
TEST_F(BrowserDisplay, EscapeCancelsAPagesQuestion) {
  write_file(
      site_ / "ask.html",
      "<title>ready</title><script>"
      "addEventListener('keydown', e => { if (e.key == 'Enter') document.title += ' enter'; });"
      "onload = () => setTimeout(() => {"
      "  const kind = location.search.slice(1);"
      "  const answer = kind == 'confirm' ? confirm('sure?') : kind == 'prompt' ? prompt('name?', "
      "'x')"
      "                                                                : alert('note');"
      "  document.title = kind + ':' + answer;"
      "}, 0);"
      "</script>");
  platform_->set_browser_shortcuts(
      {{*app::parse_key_spec("named:Escape"), app::CommandId::NavigationStop}});
  const std::string window = display_->wait_for_window("browser-test");
  ASSERT_FALSE(window.empty());
  const std::string xdotool = testing::program_path("xdotool");
  display_->run({xdotool, "windowactivate", "--sync", window});
  for (const std::string kind : {"alert", "confirm", "prompt"}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(host_->open_pane(8, url("ask.html?" + kind)).has_value());
    show(8);
    ASSERT_EQ(host_->focus(8, 0), true);
    // WebKit shows the question as a widget of its own inside the view, which takes the focus.
    GtkWidget* view = gtk_root_get_focus(GTK_ROOT((*window_)->gtk_window()));
    ASSERT_TRUE(wait_loaded(8, "ready"));
    ASSERT_TRUE(host::testing::run_main_loop_until(
        [&] {
          for (GtkWidget* c = gtk_widget_get_first_child(view); c != nullptr;
               c = gtk_widget_get_next_sibling(c)) {
            if (std::string_view(G_OBJECT_TYPE_NAME(c)) == "WebKitScriptDialogImpl") return true;
          }
          return false;
        },
        std::chrono::seconds(20)))
        << "no question shown";
    screenshot("question_" + kind);
    display_->run({xdotool, "key", "Escape"});
    const std::string answered = kind + ":" +
                                 (kind == "confirm"  ? "false"
                                  : kind == "prompt" ? "null"
                                                     : "undefined");
    ASSERT_TRUE(wait_loaded(8, answered)) << "Escape did not cancel the question";
    display_->run({xdotool, "key", "Return"});
    ASSERT_TRUE(wait_loaded(8, answered + " enter")) << "Return did not reach the page";
  }
}

// A solid page snapshots to that colour in every pixel, straight RGBA at the view's size.
TEST_F(BrowserDisplay, SnapshotOfASolidPageIsThatColourPixelForPixel) {
  write_file(site_ / "solid.html",
             "<title>solid</title><style>html,body{margin:0;height:100%;background:#3366cc}</style>");
  ASSERT_TRUE(host_->open_pane(4, url("solid.html")).has_value());
  show(4);
  ASSERT_TRUE(wait_loaded(4, "solid"));
  pump_for(std::chrono::milliseconds(300));
  const app::BrowserView view{0, 0, 400, 300, 4, false, false};
  host_->capture_snapshot({view}, 1);
  const auto shot = wait_for<be::Snapshot>([](const be::Snapshot& s) { return s.pane_id == 4; });
  ASSERT_TRUE(shot);
  const auto* image = std::get_if<app::BrowserSnapshot>(&shot->result);
  ASSERT_NE(image, nullptr) << std::get<std::string>(shot->result);
  ASSERT_EQ(image->width, 400u);
  ASSERT_EQ(image->height, 300u);
  ASSERT_EQ(image->pixels->size(), 400u * 300u * 4u);
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < image->pixels->size(); i += 4) {
    const auto* p = image->pixels->data() + i;
    wrong += !(p[0] == 0x33 && p[1] == 0x66 && p[2] == 0xcc && p[3] == 0xff);
  }
  EXPECT_EQ(wrong, 0u);
  screenshot("solid");
}

// The page suggests a name no file may have: the save dialog offers it cleaned, in the downloads
// folder, numbered past a file of that name there. The file lands where the dialog answered,
// nowhere else, and its state is reported from start to end.
TEST_F(BrowserDisplay, DownloadsAskWhereToSaveOfferingACleanedNewName) {
  fs::create_directories(downloads_);
  write_file(downloads_ / "a_b_c_.txt", "kept");
  start_payload_download("../a:b*c?.txt");
  GtkFileChooser* dialog = wait_for_save_dialog();
  ASSERT_NE(dialog, nullptr) << "no save dialog";
  EXPECT_EQ(offered(dialog), downloads_ / "a_b_c_ (1).txt");
  const fs::path saved = folder_ / "elsewhere" / "chosen.txt";
  fs::create_directories(saved.parent_path());
  answer(dialog, saved);
  const auto done = wait_download_ended();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->state, app::DownloadState::Done);
  EXPECT_EQ(done->pane_id, 5u);
  EXPECT_EQ(done->path, saved.string());
  EXPECT_EQ(done->received, 13u);
  std::ifstream in(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "payload bytes");
  std::ifstream kept(downloads_ / "a_b_c_.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(downloads_), fs::directory_iterator()), 1);
}

// Cancelling the save dialog cancels the download, which says so (no failure) and writes
// nothing; a downloads folder that cannot be made (a file stands there) starts the dialog in the
// home folder.
TEST_F(BrowserDisplay, CancellingTheSaveDialogCancelsTheDownload) {
  write_file(downloads_, "not a folder");
  start_payload_download("payload.txt");
  GtkFileChooser* dialog = wait_for_save_dialog();
  ASSERT_NE(dialog, nullptr) << "no save dialog";
  EXPECT_EQ(offered(dialog).parent_path(), fs::path(g_get_home_dir()));
  answer(dialog, std::nullopt);
  const auto ended = wait_download_ended();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->state, app::DownloadState::Cancelled);
  EXPECT_EQ(notice_text(*ended), "The download was cancelled.");
  pump_for(std::chrono::milliseconds(300));
  EXPECT_EQ(std::ranges::count_if(
                seen_,
                [](const app::BrowserEvent& e) { return std::holds_alternative<be::Download>(e); }),
            1)
      << "one report, the end";
}

// A cancelled download ends as cancelled and leaves nothing behind.
TEST_F(BrowserDisplay, ACancelledDownloadLeavesNoFile) {
  // Python's server sends the length first and the body as it is read: a large file gives time.
  std::ofstream(site_ / "big.bin", std::ios::binary) << std::string(64 << 20, 'x');
  write_file(site_ / "big.html",
             "<title>big</title><a id=a href='big.bin' download>get</a><script>onload = () => a.click();</script>");
  fs::create_directories(downloads_);
  ASSERT_TRUE(host_->open_pane(6, url("big.html")).has_value());
  show(6);
  GtkFileChooser* dialog = wait_for_save_dialog();
  ASSERT_NE(dialog, nullptr) << "no save dialog";
  answer(dialog, downloads_ / "big.bin");
  const auto started = wait_for<be::Download>([](const be::Download&) { return true; });
  ASSERT_TRUE(started);
  host_->cancel_download(started->download_id);
  const auto ended = wait_download_ended();
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->state, app::DownloadState::Cancelled);
  pump_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(started->path)) << started->path;
  EXPECT_FALSE(fs::exists(started->path + ".wkdownload")) << started->path;
}

// A download whose pane closes, or whose host goes with the last browser tab, is cancelled:
// it says so, and leaves nothing behind.
TEST_F(BrowserDisplay, ADownloadEndsCancelledWithItsPaneOrItsHost) {
  std::ofstream(site_ / "big.bin", std::ios::binary) << std::string(64 << 20, 'x');
  write_file(site_ / "big.html",
             "<title>big</title><a id=a href='big.bin' download>get</a><script>onload = () => "
             "a.click();</script>");
  fs::create_directories(downloads_);
  for (const bool host_goes : {false, true}) {
    SCOPED_TRACE(host_goes ? "the host goes" : "the pane closes");
    const std::uint64_t pane = host_goes ? 8 : 7;
    ASSERT_TRUE(host_->open_pane(pane, url("big.html")).has_value());
    show(pane);
    GtkFileChooser* dialog = wait_for_save_dialog();
    ASSERT_NE(dialog, nullptr) << "no save dialog";
    answer(dialog, downloads_ / ("big" + std::to_string(pane) + ".bin"));
    const auto started =
        wait_for<be::Download>([&](const be::Download& d) { return !d.path.empty(); });
    ASSERT_TRUE(started);
    ASSERT_EQ(started->pane_id, pane);
    if (host_goes) {
      host_.reset();
    } else {
      ASSERT_TRUE(host_->sync_views({}, {}).has_value());
    }
    const auto ended = wait_download_ended();
    ASSERT_TRUE(ended) << "no end reported";
    EXPECT_EQ(ended->download_id, started->download_id);
    EXPECT_EQ(ended->state, app::DownloadState::Cancelled);
    pump_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(started->path)) << started->path;
    EXPECT_FALSE(fs::exists(started->path + ".wkdownload")) << started->path;
  }
}

// What the view cannot show (an archive, bytes of no known type) is downloaded, whether opened
// or reached by a link, and its load is reported as no failure.
TEST_F(BrowserDisplay, AResponseTheViewCannotShowIsDownloaded) {
  write_file(site_ / "archive.zip", "zip bytes");
  write_file(site_ / "data.bin", "raw bytes");
  write_file(site_ / "link.html",
             "<title>link</title><a id=a href='data.bin'>get</a><script>onload = () => "
             "a.click();</script>");
  fs::create_directories(downloads_);
  struct Case {
    std::string open, name, body;
  };
  for (const Case& c : {Case{"archive.zip", "archive.zip", "zip bytes"},
                        Case{"link.html", "data.bin", "raw bytes"}}) {
    SCOPED_TRACE(c.open);
    seen_.clear();
    ASSERT_TRUE(host_->open_pane(7, url(c.open)).has_value());
    show(7);
    GtkFileChooser* dialog = wait_for_save_dialog();
    ASSERT_NE(dialog, nullptr) << "not downloaded";
    EXPECT_EQ(offered(dialog), downloads_ / c.name);
    answer(dialog, offered(dialog));
    const auto done = wait_download_ended();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->state, app::DownloadState::Done);
    EXPECT_EQ(done->pane_id, 7u);
    std::ifstream in(downloads_ / c.name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.body);
    EXPECT_TRUE(std::ranges::none_of(seen_, [](const app::BrowserEvent& e) {
      const auto* state = std::get_if<be::NavigationState>(&e);
      return state != nullptr && state->web_error_status;
    })) << "the download was reported as a failed load";
  }
}

// A name of 300 bytes is past what the file system takes: it is offered, and saved, under the
// name cut, before its extension and
// between characters, to 244 bytes: 255 less the ".wkdownload" WebKit writes it under first.
TEST_F(BrowserDisplay, ADownloadNamedPastTheFileSystemsLimitIsSavedUnderAShortenedName) {
  std::string name;
  for (int i = 0; i < 148; ++i) name += "\u00fc";
  ASSERT_EQ((name + ".txt").size(), 300u);
  const auto done = download_payload_as(name + ".txt");
  ASSERT_TRUE(done);
  EXPECT_EQ(done->state, app::DownloadState::Done) << done->error;
  const fs::path saved = downloads_ / (name.substr(0, 240) + ".txt");
  EXPECT_EQ(done->path, saved.string());
  std::ifstream in(saved, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "payload bytes");
}

// WebKit failing to write a download's data (here a folder stands where it writes them) was
// reported as "The download failed."; its notice says why the file was not saved.
TEST_F(BrowserDisplay, ADownloadWhoseDataCannotBeWrittenSaysWhy) {
  fs::create_directories(downloads_ / "payload.txt.wkdownload");
  const auto ended = download_payload_as("payload.txt");
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->state, app::DownloadState::NotSaved);
  EXPECT_EQ(notice_text(*ended).rfind("Couldn't save the download: ", 0), 0u)
      << notice_text(*ended);
  EXPECT_FALSE(fs::exists(downloads_ / "payload.txt"));
}

// A renderer killed is reloaded once; killed again within the window, the pane shows its
// failure and no renderer comes back.
TEST_F(BrowserDisplay, AKilledRendererReloadsOnceAndASecondDeathStaysDown) {
  write_file(site_ / "live.html", "<title>live</title><body>live</body>");
  ASSERT_TRUE(host_->open_pane(6, url("live.html")).has_value());
  show(6);
  ASSERT_TRUE(wait_loaded(6, "live"));
  const auto kill_renderers = [] {
    // The view made ahead for the next pane may still be starting.
    EXPECT_TRUE(host::testing::run_main_loop_until(
        [] { return std::ranges::all_of(descendants_named("WebKitWebProces"), sent_its_id); },
        std::chrono::seconds(20)));
    const auto pids = descendants_named("WebKitWebProces");
    for (pid_t pid : pids) ::kill(pid, SIGKILL);
    return pids.size();
  };
  ASSERT_GT(kill_renderers(), 0u);
  EXPECT_TRUE(wait_for<be::ProcessFailed>([](const be::ProcessFailed&) { return true; }));
  seen_.clear();
  ASSERT_TRUE(wait_loaded(6, "live")) << "not reloaded";
  ASSERT_GT(kill_renderers(), 0u);
  const auto down = wait_for<be::NavigationState>(
      [](const be::NavigationState& s) { return s.process_failure_kind.has_value(); });
  ASSERT_TRUE(down);
  EXPECT_EQ(down->pane_id, 6u);
  pump_for(std::chrono::seconds(1));
  EXPECT_TRUE(descendants_named("WebKitWebProces").empty());
  int loads = 0;
  for (const app::BrowserEvent& event : seen_) loads += std::holds_alternative<be::NavigationCompleted>(event);
  EXPECT_EQ(loads, 1) << "reloaded after the second death";
  screenshot("renderer_down");
}

// Editing commands walk into a same-origin frame's focused field; at a cross-origin frame the
// walk stops, and the frame's field is left as it was.
TEST_F(BrowserDisplay, EditingReachesASameOriginFrameAndStopsAtACrossOriginOne) {
  test_support::HttpServer other(site_);
  write_file(site_ / "field.html",
             "<input id=f><script>"
             "f.addEventListener('input', () => parent.postMessage('v:' + f.value, '*'));"
             "f.focus(); parent.postMessage('ready', '*');"
             "</script>");
  const std::string frame_page =
      "<title>start</title><iframe id=fr src='{src}'></iframe>"
      "<script>onmessage = e => { document.title = e.data; };</script>";
  const auto page_with = [&](const std::string& src) {
    std::string html = frame_page;
    html.replace(html.find("{src}"), 5, src);
    return html;
  };
  write_file(site_ / "same.html", page_with("field.html"));
  write_file(site_ / "cross.html",
             page_with("http://127.0.0.1:" + std::to_string(other.port()) + "/field.html"));

  ASSERT_TRUE(host_->open_pane(8, url("same.html")).has_value());
  show(8);
  ASSERT_TRUE(wait_loaded(8, "ready"));
  ASSERT_TRUE(host_->focus(8, 0).has_value());
  ASSERT_TRUE(host_->editing_command(8, app::browser_command::InsertText{"abc \"q\""}).has_value());
  EXPECT_TRUE(wait_loaded(8, "v:abc \"q\"")) << "the frame's field did not get the text";
  // A second paste into the same page.
  ASSERT_TRUE(host_->editing_command(8, app::browser_command::InsertText{"!"}).has_value());
  EXPECT_TRUE(wait_loaded(8, "v:abc \"q\"!")) << "a second paste did not arrive";
  ASSERT_TRUE(host_->editing_command(8, app::browser_command::SelectAll{}).has_value());
  ASSERT_TRUE(host_->editing_command(8, app::browser_command::DeleteSelection{}).has_value());
  EXPECT_TRUE(wait_loaded(8, "v:")) << "select all and delete did not empty the field";

  ASSERT_TRUE(host_->editing_command(8, app::browser_command::Navigate{url("cross.html")}).has_value());
  ASSERT_TRUE(wait_loaded(8, "ready"));
  seen_.clear();
  ASSERT_TRUE(host_->editing_command(8, app::browser_command::InsertText{"abc"}).has_value());
  pump_for(std::chrono::seconds(1));
  for (const app::BrowserEvent& event : seen_) {
    if (const auto* s = std::get_if<be::NavigationState>(&event)) {
      EXPECT_NE(s->title, "v:abc") << "text went into another origin's frame";
    }
  }
}

// The page's menu hears from the page what the engine does not say: the child frame under the
// pointer and its selection, whether media is a video, and never a password's selection.
TEST_F(BrowserDisplay, ThePagesMenuKnowsTheFrameTheSelectionAndTheMediaUnderThePointer) {
  write_file(site_ / "inner.html",
             "<body style='margin:0'><p id=p style='margin:0;font-size:40px'>inner words</p>"
             "<script>getSelection().selectAllChildren(p);</script>");
  write_file(site_ / "clip.webm", "not a video");
  write_file(site_ / "outer.html",
             "<title>ready</title><body style='margin:0'>"
             "<iframe src='inner.html' style='position:absolute;left:0;top:0;width:200px;height:100px;border:0'></iframe>"
             "<video src='clip.webm' style='position:absolute;left:220px;top:0;width:160px;height:100px'></video>"
             "<input type=password value=secret style='position:absolute;left:0;top:150px;width:300px;"
             "height:60px;font-size:32px'>");
  ASSERT_TRUE(host_->open_pane(15, url("outer.html")).has_value());
  show(15);
  ASSERT_TRUE(wait_loaded(15, "ready"));
  const std::string window = display_->wait_for_window("browser-test");
  ASSERT_FALSE(window.empty());
  const std::string xdotool = testing::program_path("xdotool");
  const auto menu_at = [&](int x, int y) {
    display_->run({xdotool, "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "3"});
    return wait_for<be::ContextMenu>([](const be::ContextMenu&) { return true; });
  };

  const auto framed = menu_at(40, 30);
  ASSERT_TRUE(framed) << "no menu in the frame";
  EXPECT_EQ(framed->info.frame_uri, url("inner.html"));
  EXPECT_FALSE(framed->info.is_main_frame);
  EXPECT_EQ(framed->info.page_uri, url("outer.html"));
  EXPECT_EQ(framed->info.selection_text, "inner words");

  const auto video = menu_at(300, 50);
  ASSERT_TRUE(video) << "no menu on the video";
  EXPECT_EQ(video->info.source_uri, url("clip.webm"));
  EXPECT_EQ(video->info.kind, 4);
  EXPECT_TRUE(video->info.is_main_frame);
  EXPECT_EQ(video->info.frame_uri, std::nullopt);

  // A password's selected characters are never told.
  display_->run({xdotool, "mousemove", "--window", window, "40", "180", "click", "--repeat", "2", "--delay", "80", "1"});
  pump_for(std::chrono::milliseconds(300));
  const auto secret = menu_at(40, 180);
  ASSERT_TRUE(secret) << "no menu in the password field";
  EXPECT_TRUE(secret->info.is_editable);
  EXPECT_EQ(secret->info.selection_text, std::nullopt);
}

// A page that opens windows in a loop without a user's gesture opens none.
TEST_F(BrowserDisplay, WindowsOpenedWithoutAGestureAreBlocked) {
  write_file(site_ / "small.html", "<title>small</title>small");
  write_file(site_ / "popups.html",
             "<title>start</title><script>onload = () => { let n = 0;"
             "for (let i = 0; i < 50; ++i) if (window.open('small.html?' + i)) ++n;"
             "document.title = 'opened ' + n; };</script>");
  ASSERT_TRUE(host_->open_pane(9, url("popups.html")).has_value());
  show(9);
  ASSERT_TRUE(wait_loaded(9, "opened 0"));
  pump_for(std::chrono::milliseconds(500));
  for (const app::BrowserEvent& event : seen_) {
    EXPECT_FALSE(std::holds_alternative<be::NewWindowRequested>(event));
  }
  EXPECT_EQ(host_->pane_ids().size(), 1u);
}

// Clearing the browsing data takes the cookies with it.
TEST_F(BrowserDisplay, ClearedDataLeavesNoCookie) {
  write_file(site_ / "cookie.html",
             "<script>if (location.search == '?set') document.cookie = 'k=v; max-age=3600';"
             "document.title = 'cookie:' + document.cookie;</script>");
  ASSERT_TRUE(host_->open_pane(10, url("cookie.html?set")).has_value());
  show(10);
  ASSERT_TRUE(wait_loaded(10, "cookie:k=v"));
  ASSERT_TRUE(host_->editing_command(10, app::browser_command::Navigate{url("cookie.html")}).has_value());
  ASSERT_TRUE(wait_loaded(10, "cookie:k=v")) << "the cookie was not kept between pages";
  ASSERT_TRUE(host_->clear_browsing_data().has_value());
  const auto cleared = wait_for<be::BrowsingDataCleared>([](const be::BrowsingDataCleared&) { return true; });
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared->error.has_value()) << *cleared->error;
  ASSERT_TRUE(host_->editing_command(10, app::browser_command::Navigate{url("cookie.html?again")}).has_value());
  EXPECT_TRUE(wait_loaded(10, "cookie:"));
}

// The page waits for the user's answer and gets what was answered; the question names the
// origin alone, never the user information a page can pass itself off by.
TEST_F(BrowserDisplay, PermissionQuestionsNameTheBareOriginAndThePageGetsTheAnswer) {
  write_file(site_ / "geo.html",
             "<title>asking</title><script>navigator.geolocation.getCurrentPosition("
             "() => { document.title = 'geo:granted'; },"
             "e => { document.title = e.code == 1 ? 'geo:denied' : 'geo:granted'; });</script>");
  const std::string origin = "http://127.0.0.1:" + std::to_string(server_.port());
  const std::string spoofing = "http://bank.example@127.0.0.1:" + std::to_string(server_.port()) + "/geo.html";
  for (const bool allow : {true, false}) {
    const std::uint64_t pane = allow ? 11 : 12;
    ASSERT_TRUE(host_->open_pane(pane, allow ? url("geo.html") : spoofing).has_value());
    show(pane);
    const auto asked = wait_for<be::PermissionRequested>([](const be::PermissionRequested&) { return true; });
    ASSERT_TRUE(asked) << "no question for the location";
    EXPECT_NE(asked->message.find(origin), std::string::npos) << asked->message;
    EXPECT_EQ(asked->message.find("bank.example"), std::string::npos) << asked->message;
    EXPECT_EQ(asked->question, "Allow access to your location?");
    ASSERT_TRUE(platform_->answer_permission_request(asked->request_id, allow));
    EXPECT_TRUE(wait_loaded(pane, allow ? "geo:granted" : "geo:denied"));
    EXPECT_FALSE(platform_->answer_permission_request(asked->request_id, allow)) << "answered twice";
    ASSERT_TRUE(host_->sync_views({}, {}).has_value());
  }
}

// Notifications are asked for from a click in the page, as WebKit wants a user's gesture.
TEST_F(BrowserDisplay, ANotificationRequestFromAClickIsAskedAndAnswered) {
  write_file(site_ / "notify.html",
             "<title>ready</title><style>html,body{margin:0;height:100%}</style>"
             "<body onclick=\"Notification.requestPermission().then(p => { document.title = 'notify:' + p; })\">"
             "</body>");
  const std::string window = display_->wait_for_window("browser-test");
  ASSERT_FALSE(window.empty());
  const std::string xdotool = testing::program_path("xdotool");
  for (const bool allow : {true, false}) {
    const std::uint64_t pane = allow ? 13 : 14;
    ASSERT_TRUE(host_->open_pane(pane, url("notify.html")).has_value());
    show(pane);
    ASSERT_TRUE(wait_loaded(pane, "ready"));
    display_->run({xdotool, "windowactivate", "--sync", window});
    display_->run({xdotool, "mousemove", "--window", window, "200", "150", "click", "1"});
    const auto asked = wait_for<be::PermissionRequested>([](const be::PermissionRequested&) { return true; });
    ASSERT_TRUE(asked) << "no question for notifications";
    EXPECT_EQ(asked->question, "Allow notifications?");
    ASSERT_TRUE(platform_->answer_permission_request(asked->request_id, allow));
    EXPECT_TRUE(wait_loaded(pane, allow ? "notify:granted" : "notify:denied"));
    ASSERT_TRUE(host_->sync_views({}, {}).has_value());
  }
}

// The camera is asked for from a click; the page reports what getUserMedia gave it. Xvfb has
// no camera: with none, WebKit refuses before any question (the page gets OverconstrainedError),
// so the test turns on WebKit's stand-in cameras in the views, as the program never does.
TEST_F(BrowserDisplay, ACameraRequestIsAskedAndThePageGetsTheAnswer) {
  write_file(site_ / "camera.html",
             "<title>ready</title><style>html,body{margin:0;height:100%}</style>"
             "<body onclick=\"navigator.mediaDevices.getUserMedia({video: true})"
             ".then(s => { s.getTracks().forEach(t => t.stop()); document.title = 'camera:granted'; },"
             " e => { document.title = 'camera:' + e.name; })\"></body>");
  const std::string window = display_->wait_for_window("browser-test");
  ASSERT_FALSE(window.empty());
  const std::string xdotool = testing::program_path("xdotool");
  const auto click = [&](std::uint64_t pane, bool stand_in_cameras) {
    ASSERT_TRUE(host_->open_pane(pane, url("camera.html")).has_value());
    GtkOverlay* layer = (*window_)->browser_layer();
    for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(layer)); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
      if (WEBKIT_IS_WEB_VIEW(child)) {
        webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(child)),
                                                        stand_in_cameras);
      }
    }
    show(pane);
    ASSERT_TRUE(wait_loaded(pane, "ready"));
    display_->run({xdotool, "windowactivate", "--sync", window});
    display_->run({xdotool, "mousemove", "--window", window, "200", "150", "click", "1"});
  };

  click(15, false);
  EXPECT_TRUE(wait_loaded(15, "camera:OverconstrainedError")) << "no camera, no question";
  for (const auto& event : seen_) EXPECT_FALSE(std::holds_alternative<be::PermissionRequested>(event));
  ASSERT_TRUE(host_->sync_views({}, {}).has_value());

  for (const bool allow : {true, false}) {
    const std::uint64_t pane = allow ? 16 : 17;
    click(pane, true);
    const auto asked = wait_for<be::PermissionRequested>([](const be::PermissionRequested&) { return true; });
    ASSERT_TRUE(asked) << "no question for the camera";
    EXPECT_EQ(asked->question, "Allow access to your camera?");
    EXPECT_EQ(asked->message, "http://127.0.0.1:" + std::to_string(server_.port()) + " wants to use your camera.");
    ASSERT_TRUE(platform_->answer_permission_request(asked->request_id, allow));
    EXPECT_TRUE(wait_loaded(pane, allow ? "camera:granted" : "camera:NotAllowedError"));
    ASSERT_TRUE(host_->sync_views({}, {}).has_value());
  }
}

// Fifty panes opened and closed leave no renderer and no view in the window's layer.
TEST_F(BrowserDisplay, FiftyPanesOpenedAndClosedLeaveNoRendererOrView) {
  GtkWidget* layer = GTK_WIDGET((*window_)->browser_layer());
  int before = 0;
  for (GtkWidget* w = gtk_widget_get_first_child(layer); w != nullptr; w = gtk_widget_get_next_sibling(w)) ++before;
  write_file(site_ / "small.html", "<title>small</title>small");
  for (std::uint64_t round = 0; round < 5; ++round) {
    std::vector<std::uint64_t> ids;
    std::vector<app::BrowserView> views;
    for (std::uint64_t i = 0; i < 10; ++i) {
      const std::uint64_t id = 100 + round * 10 + i;
      ASSERT_TRUE(host_->open_pane(id, url("small.html")).has_value());
      ids.push_back(id);
      views.push_back({static_cast<std::uint32_t>(i * 20), 0, 200, 200, id, false, false});
    }
    ASSERT_TRUE(host_->sync_views(ids, views).has_value());
    std::set<std::uint64_t> loaded;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (loaded.size() < ids.size() && std::chrono::steady_clock::now() < deadline) {
      pump_for(std::chrono::milliseconds(20));
      for (const app::BrowserEvent& event : seen_) {
        if (const auto* done = std::get_if<be::NavigationCompleted>(&event)) loaded.insert(done->pane_id);
      }
    }
    ASSERT_EQ(loaded.size(), ids.size());
    ASSERT_TRUE(host_->sync_views({}, {}).has_value());
  }
  EXPECT_FALSE(host_->has_panes());
  int after = 0;
  for (GtkWidget* w = gtk_widget_get_first_child(layer); w != nullptr; w = gtk_widget_get_next_sibling(w)) ++after;
  EXPECT_EQ(after, before);
  host_.reset();
  wait_for_no_engine_processes();
  EXPECT_TRUE(descendants_named("WebKitWebProces").empty());
  EXPECT_TRUE(descendants_named("WebKitNetworkPr").empty());
}

// Where the frames go to an X window of their own over the canvas, a shown pane still shows
// through them at its place; a suppressed or hidden one leaves the frame in view.
TEST_F(BrowserDisplay, AShownPaneShowsThroughTheFramesPutOverTheCanvas) {
  write_file(site_ / "solid.html",
             "<title>solid</title><style>html,body{margin:0;height:100%;background:#3366cc}</style>");
  ASSERT_TRUE(host_->open_pane(5, url("solid.html")).has_value());
  HostWindow& window = **window_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (window.inner_size().width < 600 && std::chrono::steady_clock::now() < deadline) {
    pump_for(std::chrono::milliseconds(20));
  }
  const app::PixelSize size = window.inner_size();
  ASSERT_GE(size.width, 600u);
  ASSERT_GE(size.height, 400u);
  // A green frame over the whole canvas (bytes R, G, B, A).
  const std::vector<std::uint32_t> pixels(std::size_t{size.width} * size.height, 0xFF00FF00u);
  const render::DamageRect all{0, 0, size.width, size.height};
  window.present_frame({pixels, std::uint64_t{pixels.size()} * 4, {&all, 1}, size.width, size.height});
  show(5);
  ASSERT_TRUE(wait_loaded(5, "solid"));
  const testing::PixelTest page = testing::near_color(0x33, 0x66, 0xcc);
  const testing::PixelTest frame = testing::near_color(0x00, 0xff, 0x00);
  // The page, once drawn, fills the pane's rectangle and no more; the frame shows around it.
  testing::Screenshot shot;
  const auto drawn = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    pump_for(std::chrono::milliseconds(100));
    shot = testing::take_screenshot(*display_);
  } while (shot.count(page) < 400 * 300 && std::chrono::steady_clock::now() < drawn);
  screenshot("through_frames");
  const testing::PixelBox box = shot.box(page, 50);
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(box.right - box.left + 1, 400);
  EXPECT_EQ(box.bottom - box.top + 1, 300);
  EXPECT_GT(shot.count_in(box.right + 1, box.top, shot.width, box.bottom + 1, frame), 0);

  ASSERT_TRUE(host_->sync_views({5}, {{0, 0, 400, 300, 5, true, false}}).has_value());
  pump_for(std::chrono::milliseconds(300));
  EXPECT_EQ(testing::take_screenshot(*display_).count(page), 0) << "suppressed";
  ASSERT_TRUE(host_->sync_views({5}, {{0, 0, 400, 300, 5, false, false}}).has_value());
  pump_for(std::chrono::milliseconds(300));
  EXPECT_GT(testing::take_screenshot(*display_).count(page), 400 * 290) << "shown again";
  ASSERT_TRUE(host_->sync_views({5}, {}).has_value());
  pump_for(std::chrono::milliseconds(300));
  EXPECT_EQ(testing::take_screenshot(*display_).count(page), 0) << "hidden";
}

}  // namespace
}  // namespace vexa::host::browser
