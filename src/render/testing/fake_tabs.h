// A dock's tabs as plain records, for tests and benchmarks of the tab strip: titles and states
// set directly, every slot present.
#pragma once

#include <string>
#include <vector>

#include "render/chrome_text.h"

namespace vexa::render::testing {

class FakeTab final : public SessionTabView {
 public:
  explicit FakeTab(std::string text) : text(std::move(text)) {}
  std::uint64_t identity() const override { return id; }
  std::string_view title() const override { return text; }
  bool is_busy() const override { return busy; }
  bool is_set_aside() const override { return false; }
  bool is_pinned() const override { return false; }
  std::uint64_t ordinal() const override { return 0; }
  bool is_home() const override { return false; }
  bool is_muted() const override { return muted; }
  bool is_waiting() const override { return waiting; }
  std::optional<TabProgress> progress() const override { return bar; }
  std::optional<std::string_view> shell_badge() const override { return std::nullopt; }

  std::string text;
  std::uint64_t id = 0;
  bool busy = false;
  bool muted = false;
  bool waiting = false;
  std::optional<TabProgress> bar;
};

// Slots point at tabs the caller owns; a null slot is a tab that is not there.
class FakeTabs final : public DockTabSource {
 public:
  std::uint64_t active_index() const override { return active; }
  std::uint64_t tab_count() const override { return slots.size(); }
  const SessionTabView* tab(std::uint64_t i) const override {
    return i < slots.size() ? slots[i] : nullptr;
  }
  std::vector<const SessionTabView*> slots;
  std::uint64_t active = 0;
};

}  // namespace vexa::render::testing
