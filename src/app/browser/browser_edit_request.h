// What a command or menu asks of a browser tab: a command of its page (the browser host's
// editing commands), opening an address, a new title for the tab, or a paste of the clipboard's
// text into the page. AppCore::run_browser_edit_request carries one out.
#pragma once

#include <string>
#include <variant>

#include "app/model/browser_host.h"

namespace vexa::app {

namespace browser_edit {
struct Command { BrowserCommand command; };
struct Open { std::string address; };
struct SetTitle { std::string title; };
// The clipboard is read without waiting; its text reaches the page when it arrives.
struct Paste {};
}  // namespace browser_edit

using BrowserEditRequest =
    std::variant<browser_edit::Command, browser_edit::Open, browser_edit::SetTitle, browser_edit::Paste>;

}  // namespace vexa::app
