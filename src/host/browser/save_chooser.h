// SaveChooser: the desktop's save dialog for one download (GtkFileChooserNative, which goes
// through the desktop portal where there is one), modal over the window, starting in a folder
// with a name filled in. It answers once: the path chosen, or none when the user cancelled or
// no path came back. Destroyed before then, it closes the dialog and answers nothing.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/glib_ptr.h"

namespace vexa::host::browser {

class SaveChooser {
 public:
  using Answer = std::function<void(std::optional<std::filesystem::path>)>;
  SaveChooser(GtkWindow* parent, const std::filesystem::path& folder, const std::string& name,
              Answer answer);
  SaveChooser(const SaveChooser&) = delete;
  SaveChooser& operator=(const SaveChooser&) = delete;
  ~SaveChooser();

 private:
  static void on_response(GtkNativeDialog* dialog, int response, gpointer self);

  GObjectPtr<GtkFileChooserNative> dialog_;
  SignalHandler response_;
  Answer answer_;
};

}  // namespace vexa::host::browser
