// PressTarget: what lies under a window point, as WindowHitTest finds it by asking the layers
// of the window from the top: the touch key bar, the context menu, the message dialog, the
// window-wide page, the focus list, the toasts, the dividers and the chrome, then in the pane
// under the point its page, its status card, its scrollbar and its cells. A modal layer claims
// the whole window: outside it, the answer is its Outside target, so nothing below reacts.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "app/model/dock_layout.h"
#include "app/model/dock_tree.h"
#include "app/model/session.h"
#include "render/focus_popover.h"
#include "render/key_bar.h"
#include "render/message_dialog.h"
#include "render/page_layout.h"
#include "render/tab_bar_layout.h"

namespace vexa::app {

struct PressTarget {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  // Between two keys of the bar: no key.
  struct KeyBarKey {
    std::optional<render::KeyBarKind> key;
    friend bool operator==(const KeyBarKey&, const KeyBarKey&) = default;
  };
  struct MenuItem {
    std::optional<std::size_t> row;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
  };
  struct OutsideMenu {
    friend bool operator==(const OutsideMenu&, const OutsideMenu&) = default;
  };
  // No element: the dialog's body text or its box around the elements.
  struct DialogElement {
    std::optional<render::DialogTarget> element;
    friend bool operator==(const DialogElement&, const DialogElement&) = default;
  };
  struct OutsideDialog {
    friend bool operator==(const OutsideDialog&, const OutsideDialog&) = default;
  };
  // No element: the page's text or its card around the elements.
  struct PageElement {
    std::optional<render::PageHit> element;
    friend bool operator==(const PageElement&, const PageElement&) = default;
  };
  struct OutsidePage {
    friend bool operator==(const OutsidePage&, const OutsidePage&) = default;
  };
  // A session's page in a dock that is not the focused one.
  struct UnfocusedPagePane {
    DockPath path; std::size_t index = 0;
    friend bool operator==(const UnfocusedPagePane&, const UnfocusedPagePane&) = default;
  };
  // No item: the list's panel around its items.
  struct FocusListItem {
    std::optional<render::FocusPopoverItem> item;
    friend bool operator==(const FocusListItem&, const FocusListItem&) = default;
  };
  struct OutsideFocusList {
    friend bool operator==(const OutsideFocusList&, const OutsideFocusList&) = default;
  };
  struct ToastButton {
    std::size_t toast = 0; std::uint8_t part = 0;
    friend bool operator==(const ToastButton&, const ToastButton&) = default;
  };
  struct Divider {
    SplitDividerHit divider;
    friend bool operator==(const Divider&, const Divider&) = default;
  };
  struct Chrome {
    DockPath path; render::ChromeHit hit;
    friend bool operator==(const Chrome&, const Chrome&) = default;
  };
  // No button: the card's text.
  struct StatusCard {
    SessionId session; std::optional<std::size_t> button;
    friend bool operator==(const StatusCard&, const StatusCard&) = default;
  };
  struct ScrollbarThumb {
    DockPath path; std::size_t index = 0;
    friend bool operator==(const ScrollbarThumb&, const ScrollbarThumb&) = default;
  };
  struct ScrollbarTrack {
    DockPath path; std::size_t index = 0;
    friend bool operator==(const ScrollbarTrack&, const ScrollbarTrack&) = default;
  };
  struct TerminalCell {
    DockPath path;
    std::size_t index = 0;
    std::pair<std::uint16_t, std::uint16_t> cell;  // row, column
    friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
  };

  using Value = std::variant<None, KeyBarKey, MenuItem, OutsideMenu, DialogElement, OutsideDialog,
                             PageElement, OutsidePage, UnfocusedPagePane, FocusListItem,
                             OutsideFocusList, ToastButton, Divider, Chrome, StatusCard,
                             ScrollbarThumb, ScrollbarTrack, TerminalCell>;
  // Out of line: the variant's copies, moves, destruction and comparison are instantiated
  // once, in press_target.cpp, not in every file that includes this header.
  PressTarget();
  PressTarget(const PressTarget&);
  PressTarget(PressTarget&&) noexcept;
  PressTarget& operator=(const PressTarget&);
  PressTarget& operator=(PressTarget&&) noexcept;
  ~PressTarget();
  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, PressTarget> && std::constructible_from<Value, T>)
  PressTarget(T&& target) : value(std::forward<T>(target)) {}  // NOLINT: implicit by design

  Value value;
  bool operator==(const PressTarget&) const;

  template <typename T>
  [[nodiscard]] bool is() const { return std::holds_alternative<T>(value); }
  template <typename T>
  [[nodiscard]] const T* get() const { return std::get_if<T>(&value); }
};

}  // namespace vexa::app
