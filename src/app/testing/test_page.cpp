/*
 * Serves fixed content to the page system and records what comes back. Rows, buttons and menus
 * carry actions of the page's own family, which return through handle_action and end as notes,
 * changed rows or an answer for the App. Work that finishes later is matched by request number:
 * start_task and the file picker each renew a holder, and on_task_result takes just the events
 * those holders wait for. Notes go to events_ and, when a path is set, to the log; calls that are
 * merely counted go to counts_.
 */
#include "app/testing/test_page.h"

#include <fstream>

#include "app/model/page_event.h"

namespace vexa::app::testing {

namespace {

// The two zeros stay unused here: handle_action looks at the family, the code and the value, which
// holds a row index where one is needed.
PageAction action(std::uint8_t code, std::uint64_t value = 0) {
  return PageAction{kTestFamily, code, 0, 0, value};
}

}  // namespace

TestPage::TestPage(TestPageOptions options) : options_(std::move(options)) {
  rows_.reserve(options_.rows);
  // Labels count from 1 and indices from 0, so "activate 0" in the events means the row shown as
  // "Row 1".
  for (std::size_t i = 0; i < options_.rows; ++i) rows_.push_back("Row " + std::to_string(i + 1));
  std::vector<std::string> paragraphs;
  for (std::size_t i = 0; i < options_.document_lines; ++i) {
    paragraphs.push_back("Line " + std::to_string(i + 1) + " of the test document");
  }
  document_ = new_text_document(std::move(paragraphs), true);
}

void TestPage::note(std::string event) {
  if (options_.log_path) {
    // The stream is a temporary, closed at the end of the statement, so each line is in the file
    // before the next event; append mode keeps the earlier ones.
    std::ofstream(*options_.log_path, std::ios::app) << event << "\n";
  }
  events_.push_back(std::move(event));
}

std::size_t TestPage::count(const std::string& operation) const {
  // Looked up with find, as operator[] would add an entry for each name asked about.
  const auto found = counts_.find(operation);
  return found == counts_.end() ? 0 : found->second;
}

std::string TestPage::title() const {
  ++counts_["title"];
  return "Test page";
}

std::optional<std::string> TestPage::subtitle() const {
  return std::to_string(rows_.size()) + " rows";
}

std::optional<Banner> TestPage::banner() const {
  return Banner{"A page that shows each part the page system draws.", Banner::kInfo};
}

std::vector<ListItem> TestPage::list_items() const {
  ++counts_["list_items"];
  // The list belongs to tab 0; text_document answers for tab 1, so the two are never both filled.
  if (tab_ != 0) return {};
  std::vector<ListItem> items;
  items.reserve(rows_.size());
  for (const std::string& row : rows_) items.push_back({row, "detail of " + row, std::nullopt});
  return items;
}

std::string TestPage::empty_message() const { return "No rows"; }

std::optional<std::string> TestPage::description() const {
  return "Rows open with a double click or Enter; their menus rename and delete.";
}

const TextDocument* TestPage::text_document() const {
  // Points into the page itself, so it holds no longer than the page does.
  return tab_ == 1 ? &document_ : nullptr;
}

std::vector<FooterButton> TestPage::buttons() const {
  return {{action(test_action::kAsk), "Ask", FooterButton::kPrimary},
          {action(test_action::kClose), "Done", FooterButton::kPlain}};
}

PageAction TestPage::item_action(std::size_t row) const {
  return action(test_action::kOpenRow, row);
}

std::vector<MenuEntry> TestPage::item_menu(std::size_t row) const {
  ++counts_["item_menu"];
  return {{"Rename", action(test_action::kRename, row), 0},
          {"Delete", action(test_action::kDelete, row), 0},
          {"Pick Files", action(test_action::kPickFiles, row), 0}};
}

AppAction TestPage::handle_action(const PageAction& a, std::optional<std::size_t> selection) {
  ++counts_["handle_action"];
  // Another family may use the same code numbers, so the tag is checked before the code.
  if (a.tag != kTestFamily) return {};
  switch (a.code) {
    case test_action::kOpenRow:
      note("activate " + std::to_string(a.value));
      return {};
    // Asking runs nothing yet: the prompt carries kConfirmed, which comes back as an action of its
    // own once confirmed. The body has one line more than question_lines, 61 by default.
    case test_action::kAsk: {
      std::string body = "Confirming runs the page's own action.";
      for (std::size_t i = 1; i <= options_.question_lines; ++i) {
        body += "\nLine " + std::to_string(i) + " of the question";
      }
      note("ask");
      return AppAction::Prompt{"Run the action?", std::move(body), "Run",
                               PromptAction::RunPageAction{selection, action(test_action::kConfirmed)}};
    }
    case test_action::kConfirmed:
      note("confirmed");
      return {};
    case test_action::kRename:
      note("rename " + std::to_string(a.value));
      return {};
    case test_action::kDelete:
      // An index past the end changes nothing and leaves no note. After a deletion later rows move
      // down one but keep their labels: with row 0 gone, index 0 is "Row 2".
      if (a.value < rows_.size()) {
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(a.value));
        note("delete " + std::to_string(a.value));
      }
      return {};
    case test_action::kClose:
      note("close");
      return AppAction::ClosePage{};
    case test_action::kPickFiles:
      note("pick");
      // The new number goes out with the request, and pick_ uses it to recognise the picker's
      // answers.
      return AppAction::Request{PageRequest::PickFiles{pick_.renew().first}};
    default:
      return {};
  }
}

std::vector<std::string> TestPage::tabs() const { return {"Rows", "Document"}; }

void TestPage::select_tab(std::size_t index) {
  tab_ = index;
  note("tab " + std::to_string(index));
}

AppAction TestPage::open_action() {
  note("opened");
  return {};
}

AppAction TestPage::close_action() {
  // Notes the rows left, so 40 rows with one deleted give "closed 39".
  note("closed " + std::to_string(rows_.size()));
  return {};
}

void TestPage::on_resume() { ++counts_["on_resume"]; }

std::uint64_t TestPage::start_task() { return task_.renew().first; }

// The event must hold a value on entry. Resetting it tells the caller that the page took it; an
// event meant for someone else is left in place.
AppAction TestPage::on_task_result(std::optional<PageEvent>& event) {
  if (const auto* picked = std::get_if<PickerOutcome>(&*event); picked != nullptr && pick_.awaits(picked->request)) {
    // A picked file leaves the request open, since more may follow under the same number; the
    // other outcomes end it with take.
    if (const auto* file = std::get_if<PickerOutcome::File>(&picked->value)) {
      note("picked " + file->name);
    } else {
      (void)pick_.take(picked->request);
      note(std::holds_alternative<PickerOutcome::FilesDone>(picked->value) ? "picked all" : "picker closed");
    }
    event.reset();
    return {};
  }
  const auto* result = std::get_if<PageTaskResult>(&*event);
  // take ends the wait, so a second result under the same number is not accepted.
  if (result == nullptr || !task_.take(result->request)) return {};
  note("result " + result->outcome.value_or("error: " + result->outcome.error()));
  event.reset();
  return {};
}

}  // namespace vexa::app::testing
