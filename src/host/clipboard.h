// Clipboard: the display's clipboard (CLIPBOARD on X11) and its primary selection, as the
// application reads and writes them. Reads are asynchronous: their answers come from the main
// loop and hold nothing of this object, which may be gone by then.
#pragma once

#include "app/model/app_clipboard.h"

#include <gdk/gdk.h>

namespace vexa::host {

class Clipboard final : public app::AppClipboard {
 public:
  explicit Clipboard(GdkDisplay* display) : display_(display) {}
  // The display outlives the App that owns this.
  bool write_text(std::string_view text) override;
  void read_text(TextDone done) override;
  std::vector<std::string> available_formats() override;
  void read(std::string_view media_type, BytesDone done) override;
  void write_primary_text(std::string_view text) override;
  void read_primary_text(TextDone done) override;

 private:
  GdkDisplay* display_;
};

}  // namespace vexa::host
