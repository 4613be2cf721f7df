// FakeClipboard: an AppClipboard for tests. Records what is written; a read answers `text` at
// once, as the main loop would later.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_clipboard.h"

namespace vexa::app {

class FakeClipboard final : public AppClipboard {
 public:
  FakeClipboard(std::vector<std::string>& writes, std::optional<std::string>& text)
      : writes_(writes), text_(text) {}
  bool write_text(std::string_view text) override {
    writes_.emplace_back(text);
    return true;
  }
  void read_text(std::function<void(std::optional<std::string>)> done) override { done(text_); }

 private:
  std::vector<std::string>& writes_;
  std::optional<std::string>& text_;
};

}  // namespace vexa::app
