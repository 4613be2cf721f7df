/*
 * Turns a GTK drag over a widget into one question to the pump, position events, and a single drop
 * event. Entering records what is offered, the first motion or drop asks through answer_at, and
 * later motions reuse that stored answer. An accepted drop starts an asynchronous read whose
 * callback finishes the GdkDrop and pushes the result. The callback holds the shared state only
 * weakly, so a read that outlives the target pushes nothing.
 */
#include "host/drop_target.h"

#include <string>
#include <utility>

namespace vexa::host {

namespace {

std::vector<app::DropFormat> offered_formats(GdkDrop* drop) {
  // A drag offers media types; the gtypes they can be read as are added first.
  GdkContentFormats* formats =
      gdk_content_formats_union_deserialize_gtypes(gdk_content_formats_ref(gdk_drop_get_formats(drop)));
  // Both kinds may be listed: a drag offering text/uri-list and text/plain gives {Files, Text}.
  // The application picks one through its answer.
  std::vector<app::DropFormat> offered;
  if (gdk_content_formats_contain_gtype(formats, GDK_TYPE_FILE_LIST)) offered.push_back(app::DropFormat::Files);
  if (gdk_content_formats_contain_gtype(formats, G_TYPE_STRING)) offered.push_back(app::DropFormat::Text);
  gdk_content_formats_unref(formats);
  return offered;
}

GdkDragAction action_for(app::DropAnswer answer) {
  return answer == app::DropAnswer::Refuse ? GdkDragAction(0) : GDK_ACTION_COPY;
}

// The URI of a file's local path; a file with none keeps its own URI.
std::string local_file_uri(GFile* file) {
  GFreePtr<char> path(g_file_get_path(file));
  GFreePtr<char> uri(path ? g_filename_to_uri(path.get(), nullptr, nullptr) : g_file_get_uri(file));
  return uri ? std::string(uri.get()) : std::string();
}

// Owned by the pending read and freed in drop_read. The weak pointer is used only to tell whether
// pump may still be used.
struct DropRead {
  std::weak_ptr<void> target;
  EventPump* pump = nullptr;
  app::DropFormat kind = app::DropFormat::Files;
};

void drop_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<DropRead> read(static_cast<DropRead*>(data));
  GdkDrop* drop = GDK_DROP(source);
  GError* raw = nullptr;
  const GValue* value = gdk_drop_read_value_finish(drop, result, &raw);
  GErrorPtr error(raw);
  app::WindowEvent::FileDrop event;
  event.offered = read->kind;
  if (value != nullptr && read->kind == app::DropFormat::Files && G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
    std::vector<std::string> files;
    for (GSList* item = static_cast<GSList*>(g_value_get_boxed(value)); item != nullptr; item = item->next) {
      std::string uri = local_file_uri(G_FILE(item->data));
      if (!uri.empty()) files.push_back(std::move(uri));
    }
    event.files = std::move(files);
  } else if (value != nullptr && read->kind == app::DropFormat::Text && G_VALUE_HOLDS_STRING(value)) {
    if (const char* text = g_value_get_string(value)) event.text = text;
  }
  // The drop has to be finished after a failed read too, with no action, and even when the target
  // is gone. The value belongs to the drop, so its contents are copied into the event before this.
  gdk_drop_finish(drop, value != nullptr ? GDK_ACTION_COPY : GdkDragAction(0));
  // A failed read is still reported, as an event with its kind but neither files nor text.
  if (!read->target.expired()) read->pump->push_event(std::move(event));
}

}  // namespace

DropTarget::DropTarget(GtkWidget* widget, EventPump& pump) : state_(std::make_shared<State>()) {
  state_->widget = widget;
  state_->pump = &pump;
  GdkContentFormatsBuilder* builder = gdk_content_formats_builder_new();
  gdk_content_formats_builder_add_gtype(builder, GDK_TYPE_FILE_LIST);
  gdk_content_formats_builder_add_gtype(builder, G_TYPE_STRING);
  GtkDropTargetAsync* target =
      gtk_drop_target_async_new(gdk_content_formats_builder_free_to_formats(builder), GDK_ACTION_COPY);
  signals_.emplace_back(target, "drag-enter", G_CALLBACK(on_enter), this);
  signals_.emplace_back(target, "drag-motion", G_CALLBACK(on_motion), this);
  signals_.emplace_back(target, "drag-leave", G_CALLBACK(on_leave), this);
  signals_.emplace_back(target, "drop", G_CALLBACK(on_drop), this);
  // The widget takes ownership of the controller, so there is no reference to release here.
  gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(target));
}

// state_ is the only strong reference, so dropping it is what makes a pending drop_read see an
// expired target.
DropTarget::~DropTarget() = default;

// With a scale factor of 2, (10.5, 20) becomes (21, 40). The factor is read on each call, so a
// change during a drag is followed.
app::PointPx DropTarget::device_point(double x, double y) const {
  const double scale = gtk_widget_get_scale_factor(state_->widget);
  return {x * scale, y * scale};
}

app::DropAnswer DropTarget::answer_at(double x, double y) {
  // asked is set before the pump is called, so a nested call during the question gets the Refuse
  // left by on_enter instead of asking twice.
  State& state = *state_;
  if (!std::exchange(state.asked, true)) {
    // A busy or absent driver refuses, and the drag is not asked about again.
    state.answer = state.pump->drag_over(state.offered, device_point(x, y));
  }
  return state.answer;
}

GdkDragAction DropTarget::on_enter(GtkDropTargetAsync*, GdkDrop* drop, double, double, gpointer self) {
  State& state = *static_cast<DropTarget*>(self)->state_;
  // The window's own outgoing drag (remote items) is not dropped back into it.
  state.offered = gdk_drop_get_drag(drop) != nullptr ? std::vector<app::DropFormat>{} : offered_formats(drop);
  state.asked = false;
  state.answer = app::DropAnswer::Refuse;
  // Taken until the application says otherwise at the first position.
  return state.offered.empty() ? GdkDragAction(0) : GDK_ACTION_COPY;
}

GdkDragAction DropTarget::on_motion(GtkDropTargetAsync*, GdkDrop*, double x, double y, gpointer self) {
  auto* target = static_cast<DropTarget*>(self);
  // Read before answer_at sets the flag. The first position already reached the application with
  // the question, so only later ones are pushed as DragOver.
  const bool first = !target->state_->asked;
  const app::DropAnswer answer = target->answer_at(x, y);
  if (answer != app::DropAnswer::Refuse && !first) {
    const app::PointPx at = target->device_point(x, y);
    target->state_->pump->push_event(app::WindowEvent::DragOver{at.x, at.y});
  }
  return action_for(answer);
}

void DropTarget::on_leave(GtkDropTargetAsync*, GdkDrop*, gpointer self) {
  State& state = *static_cast<DropTarget*>(self)->state_;
  state.answer = app::DropAnswer::Refuse;
  // Until the next on_enter clears this, answer_at returns Refuse without calling the pump.
  state.asked = true;
}

gboolean DropTarget::on_drop(GtkDropTargetAsync*, GdkDrop* drop, double x, double y, gpointer self) {
  auto* target = static_cast<DropTarget*>(self);
  const app::DropAnswer answer = target->answer_at(x, y);
  // The local copy decides this drop; the stored answer is reset so that a later motion without a
  // new enter is refused.
  target->state_->answer = app::DropAnswer::Refuse;
  if (answer == app::DropAnswer::Refuse) return FALSE;
  const app::PointPx at = target->device_point(x, y);
  // The drop event filled in by drop_read has no position, so the final one is pushed before the
  // read starts.
  target->state_->pump->push_event(app::WindowEvent::DragOver{at.x, at.y});
  const bool files = answer == app::DropAnswer::AcceptFiles;
  auto* read = new DropRead{target->state_, target->state_->pump,
                            files ? app::DropFormat::Files : app::DropFormat::Text};
  gdk_drop_read_value_async(drop, files ? GDK_TYPE_FILE_LIST : G_TYPE_STRING, G_PRIORITY_DEFAULT, nullptr,
                            drop_read, read);
  return TRUE;
}

}  // namespace vexa::host
