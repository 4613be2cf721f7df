// TestPage: a page for tests that shows every part the page system draws: a banner, two tabs (a
// list of rows with row menus, one of which opens the file picker, and a document), footer
// buttons (one asks a question with a long body) and a description. It counts what the App asks of it, and can append what happens to a
// log file, one line per event, for tests that drive the real window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/model/app_action.h"
#include "app/model/page.h"
#include "app/model/page_requests.h"

namespace vexa::app::testing {

// The page's own action family.
inline constexpr std::uint8_t kTestFamily = 200;
namespace test_action {
inline constexpr std::uint8_t kOpenRow = 1;
inline constexpr std::uint8_t kAsk = 2;
inline constexpr std::uint8_t kConfirmed = 3;
inline constexpr std::uint8_t kRename = 4;
inline constexpr std::uint8_t kDelete = 5;
inline constexpr std::uint8_t kClose = 6;
inline constexpr std::uint8_t kPickFiles = 7;
}  // namespace test_action

struct TestPageOptions {
  std::size_t rows = 40;
  std::size_t document_lines = 120;
  std::size_t question_lines = 60;
  // Where events are written; none keeps them in memory only.
  std::optional<std::string> log_path;
};

class TestPage final : public Page {
 public:
  explicit TestPage(TestPageOptions options);

  std::string title() const override;
  std::optional<std::string> subtitle() const override;
  std::optional<Banner> banner() const override;
  std::vector<ListItem> list_items() const override;
  std::string empty_message() const override;
  std::optional<std::string> description() const override;
  const TextDocument* text_document() const override;
  std::vector<FooterButton> buttons() const override;
  PageAction item_action(std::size_t row) const override;
  std::vector<MenuEntry> item_menu(std::size_t row) const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;
  std::vector<std::string> tabs() const override;
  std::size_t selected_tab() const override { return tab_; }
  void select_tab(std::size_t index) override;
  AppAction open_action() override;
  AppAction close_action() override;
  void on_resume() override;
  AppAction on_task_result(std::optional<PageEvent>& event) override;

  // Starts background work: its request number, to answer with a PageTaskResult.
  std::uint64_t start_task();

  // What happened, one entry per event ("activate 3", "confirmed", ...), and how often each
  // operation the App calls ran.
  const std::vector<std::string>& events() const { return events_; }
  std::size_t count(const std::string& operation) const;

 private:
  void note(std::string event);

  TestPageOptions options_;
  std::vector<std::string> rows_;
  TextDocument document_;
  std::size_t tab_ = 0;
  RequestHolder task_;
  RequestHolder pick_;
  std::vector<std::string> events_;
  mutable std::map<std::string, std::size_t> counts_;
};

}  // namespace vexa::app::testing
