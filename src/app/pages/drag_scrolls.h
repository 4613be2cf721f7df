// DragScrolls: the lists that sit over the terminals under the wheel and the finger. The wheel
// at the pointer moves the open dialog's body, the open menu or the shown page's body; a finger
// drags them, past their ends with the rubber band, and a release flings on by the drag's
// velocity or springs back from the overscroll. It owns the finger drag under way.
#pragma once

#include <cstdint>
#include <optional>

#include "app/dock/drag_gesture.h"
#include "app/model/app_context.h"
#include "app/model/window_event.h"
#include "base/clock.h"

namespace vexa::app {

class PageStacks;
class PopupMenu;
class PromptQueue;

class DragScrolls {
 public:
  // A released drag flings over this long; an overscroll springs back over the shorter time.
  static constexpr base::Duration kFling = base::Duration::from_millis(700);
  static constexpr base::Duration kRelax = base::Duration::from_millis(160);
  // A wheel notch's glide.
  static constexpr base::Duration kNotch = base::Duration::from_millis(160);

  DragScrolls(AppContext& context, PromptQueue& prompts, PopupMenu& menu, PageStacks& pages)
      : context_(context), prompts_(prompts), menu_(menu), pages_(pages) {}

  // The wheel over the open dialog, the open menu (outside it closes it) or the shown page;
  // none when none of them is open and the terminals get it.
  std::optional<bool> wheel(const WindowEvent::Wheel& wheel);
  // A finger armed at the press on what is open; moved past the slop (none when nothing is
  // armed); released, flung or sprung back, only sprung back when cancelled (false when the
  // finger never dragged).
  void arm(double x, double y);
  std::optional<bool> drag_to(double x, double y);
  bool finish(bool cancelled);
  [[nodiscard]] bool armed() const { return gesture_.has_value(); }

 private:
  enum class Target : std::uint8_t { Dialog, Page, Menu };

  AppContext& context_;
  PromptQueue& prompts_;
  PopupMenu& menu_;
  PageStacks& pages_;
  Target target_ = Target::Dialog;
  std::uint64_t page_ = 0;  // the page record's serial, for a page
  std::optional<DragGesture> gesture_;
};

}  // namespace vexa::app
