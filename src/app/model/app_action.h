// AppAction: what pages and commands hand back for the App to carry out
// (AppCore::perform_action). An owned value: dropping it releases everything it holds. Each issue
// that produces an action adds its variant here and its handler in AppCore::perform_action.
#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/launcher.h"
#include "app/model/page.h"
#include "app/model/page_request.h"
#include "app/model/prompt_action.h"
#include "app/model/settings_action.h"

namespace vexa::app {

struct AppAction {
  // Nothing to do; the page handled the input itself.
  struct None {};
  // Pushes a page: onto the active session's page stack when that session has one, else onto
  // the App's.
  struct PushPage {
    std::unique_ptr<Page> page;
  };
  // Closes the current page; with_tab closes its tab instead when it is the only page there.
  struct ClosePage {
    bool with_tab = false;
  };
  // Asks a question; confirming carries the prompt action out.
  struct Prompt {
    std::string title;
    std::string message;
    std::string button;
    PromptAction action;
    // Confirming is the risky choice: Cancel is focused, and the button has no key letter.
    bool cautious = false;
  };
  // Opens the context menu of a row of the current page.
  struct OpenRowMenu {
    std::size_t row = 0;
  };
  // Opens a menu of the entries at the element the current page's focus is anchored to.
  struct OpenMenu {
    std::vector<MenuEntry> entries;
  };
  // Inserts the text into the focused text target.
  struct InsertText {
    std::string text;
  };
  // Hands the focused text target's text (empty without one) to the current page.
  struct TakeText {};
  // Open a link in the system's handler.
  struct OpenUrl {
    std::string url;
  };
  // Puts the text on the clipboard.
  struct CopyText {
    std::string text;
  };
  // Hands the clipboard's text (empty without one) to the current page's accept_text.
  struct PasteToPage {};
  // Work for the App: a page request.
  struct Request {
    PageRequest request;
  };
  // Opens what the request names: a page, or a session in the dock tree.
  struct Launch {
    LaunchRequest request;
  };
  // Closes the current page, then runs the page request or opens what the launch names.
  struct CloseThen {
    std::variant<PageRequest, LaunchRequest> next;
  };

  // Work for the App on the settings a page edits.
  struct ChangeSettings {
    SettingsAction action;
  };

  using Value = std::variant<None, PushPage, ClosePage, Prompt, OpenRowMenu, OpenMenu, InsertText,
                             TakeText, OpenUrl, CopyText, PasteToPage, Request, Launch, CloseThen,
                             ChangeSettings>;

  // Out of line, with the destructor and the moves: the variant's destruction and moves are
  // instantiated once, in app_action.cpp, not in every file that includes this header.
  AppAction();
  AppAction(AppAction&&) noexcept;
  AppAction& operator=(AppAction&&) noexcept;
  ~AppAction();
  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, AppAction> && std::constructible_from<Value, T>)
  AppAction(T&& action) : value(std::forward<T>(action)) {}  // NOLINT: implicit by design

  [[nodiscard]] bool is_none() const { return std::holds_alternative<None>(value); }

  Value value;
};

}  // namespace vexa::app
