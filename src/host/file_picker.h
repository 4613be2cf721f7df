// FilePicker: the desktop's file and folder choosers (GtkFileChooserNative, which goes through
// the desktop portal where there is one), shown without blocking the main loop. Their outcome
// is posted as AppEvent::FileDialogResult events under the caller's request id. One picker is
// open at a time: a new request closes the open one, which answers Closed with the failure
// text of its kind. UI thread only.
#pragma once

#include "app/model/app_event.h"
#include "host/glib_ptr.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <optional>

namespace vexa::host {

class FilePicker {
 public:
  FilePicker(GtkWindow* parent, app::AppEventSender sender) : parent_(parent), sender_(std::move(sender)) {}
  FilePicker(const FilePicker&) = delete;
  FilePicker& operator=(const FilePicker&) = delete;
  ~FilePicker();

  // False when the chooser could not be made.
  bool open(std::uint64_t request, bool folder);

 private:
  struct Open {
    GObjectPtr<GtkFileChooserNative> dialog;
    std::uint64_t request = 0;
    bool folder = false;
    SignalHandler response;
  };
  static void on_response(GtkNativeDialog* dialog, int response, gpointer self);
  void post(std::uint64_t request, app::PickerOutcome::Value outcome);
  // Posts what the chooser answered and lets it go.
  void finish(int response);

  GtkWindow* parent_;
  app::AppEventSender sender_;
  std::optional<Open> open_;
};

}  // namespace vexa::host
