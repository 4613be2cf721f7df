// DropTarget: files and text dragged onto a widget. It asks the application once per drag
// which of the offered kinds it takes (through the event pump), reports the drag's position
// while it moves, and turns a drop into one WindowEvent::FileDrop. The question waits for the
// drag's first position: on X11 GTK enters a drag from another program before any position is
// known and reports (0, 0) for it, which would ask about the wrong place. Files come as file URIs of
// their local paths; a file with no local path comes as its own URI, which the application
// refuses. UI thread only.
#pragma once

#include "app/model/window_event_handler.h"
#include "host/event_pump.h"
#include "host/glib_ptr.h"

#include <gtk/gtk.h>

#include <memory>
#include <vector>

namespace vexa::host {

class DropTarget {
 public:
  // Positions go out in device pixels: the widget's points times its scale factor.
  DropTarget(GtkWidget* widget, EventPump& pump);
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;
  ~DropTarget();

 private:
  // Shared with the drop's read, which may finish after this target is gone.
  struct State {
    GtkWidget* widget = nullptr;
    EventPump* pump = nullptr;
    std::vector<app::DropFormat> offered;
    bool asked = false;  // once per drag, at its first position
    app::DropAnswer answer = app::DropAnswer::Refuse;
  };
  // The application's answer for the drag, asked at this position when not asked yet.
  app::DropAnswer answer_at(double x, double y);

  static GdkDragAction on_enter(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer self);
  static GdkDragAction on_motion(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer self);
  static void on_leave(GtkDropTargetAsync*, GdkDrop* drop, gpointer self);
  static gboolean on_drop(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer self);
  app::PointPx device_point(double x, double y) const;

  std::shared_ptr<State> state_;
  std::vector<SignalHandler> signals_;
};

}  // namespace vexa::host
