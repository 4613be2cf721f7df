// LinkHover: web links under the pointer. While Ctrl is held over a terminal cell whose
// hyperlink is an http or https address, the link's cells are underlined and the pointer becomes
// a hand; a Ctrl+click asks "Visit this link?" before anything is opened. It owns the session
// whose link is underlined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/input/key_routing.h"
#include "app/model/app_context.h"
#include "app/model/dock_tree.h"
#include "app/model/prompt_action.h"
#include "app/pages/page_stacks.h"
#include "app/pages/prompt_dialog.h"
#include "app/terminal_view/pointer_selection.h"
#include "app/terminal_view/scrollbar_input.h"
#include "render/renderer.h"

namespace vexa::app {

// A terminal pane's cell under a window point.
struct PaneCell {
  DockPath path;
  std::size_t index = 0;
  std::pair<std::uint16_t, std::uint16_t> cell;  // row, column
};

class LinkHover {
 public:
  LinkHover(AppContext& context, const KeyRouting& keys, const PointerSelection& pointer,
            const ScrollbarInput& scrollbar, const PageStacks& pages, PromptQueue& prompts)
      : context_(context),
        keys_(keys),
        pointer_(pointer),
        scrollbar_(scrollbar),
        pages_(pages),
        prompts_(prompts) {}

  // Follows the last pointer position; true when the underlined link changed.
  bool update();
  // A left press with Ctrl on a link asks before it opens; true when it did.
  bool open_at(double x, double y);

 private:
  std::optional<std::pair<PaneCell, std::string>> web_link_at(double x, double y) const;
  void set_spans(SessionId id, std::vector<render::CellSpan> spans);
  void update_cursor();

  AppContext& context_;
  const KeyRouting& keys_;
  const PointerSelection& pointer_;
  const ScrollbarInput& scrollbar_;
  const PageStacks& pages_;
  PromptQueue& prompts_;
  std::optional<SessionId> hovered_;
};

}  // namespace vexa::app
