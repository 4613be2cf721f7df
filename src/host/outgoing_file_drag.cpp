/*
 * Runs a GDK drag whose content is a provider type of its own. Starting the drag gives the
 * provider a share of the worker and ties one Ending to the drag's two closing signals. A read by
 * the receiver becomes a Write that passes from the request to the worker's callback, then to an
 * idle call on the main loop, then to the end of the stream write. Exactly one of these steps owns
 * the Write at a time, and the one that completes the task frees it.
 */
#include "host/outgoing_file_drag.h"

#include <utility>

#include "host/glib_ptr.h"

namespace vexa::host {

namespace {

constexpr const char* kUriList = "text/uri-list";

// The content of the drag: one per drag, holding the worker.
struct OutgoingContent {
  // Has to stay the first member: GObject and the reinterpret_casts below treat a pointer to the
  // parent as a pointer to the whole.
  GdkContentProvider parent_instance;
  // A plain pointer, because GObject hands out zeroed memory and runs no C++ constructor or
  // destructor for it.
  std::shared_ptr<transport::OutgoingDrag>* drag;  // owned; deleted in finalize
};

struct OutgoingContentClass {
  GdkContentProviderClass parent_class;
};

GType outgoing_content_get_type();

// One read of the drag's files by the receiver, from the request to the written answer.
struct Write {
  GObjectPtr<GTask> task;
  GObjectPtr<GOutputStream> stream;
  transport::OutgoingFiles files;
  // Kept here because the asynchronous write does not copy its buffer; the text must stay
  // unchanged until `written` runs.
  std::string text;
};

void written(GObject* stream, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Write> write(static_cast<Write*>(data));
  GError* error = nullptr;
  if (g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, &error)) {
    g_task_return_boolean(write->task.get(), TRUE);
  } else {
    // The task takes over the error, so it is not freed here.
    g_task_return_error(write->task.get(), error);
  }
}

// On the UI thread once the worker answered.
gboolean answer(gpointer data) {
  std::unique_ptr<Write> write(static_cast<Write*>(data));
  if (!write->files) {
    g_task_return_new_error(write->task.get(), G_IO_ERROR, G_IO_ERROR_FAILED, "%s", write->files.error().c_str());
    return G_SOURCE_REMOVE;
  }
  write->text = uri_list_text(*write->files);
  // Ownership passes to `written`, which is called whether the write succeeds or fails.
  Write* raw = write.release();
  g_output_stream_write_all_async(raw->stream.get(), raw->text.data(), raw->text.size(),
                                  g_task_get_priority(raw->task.get()), g_task_get_cancellable(raw->task.get()),
                                  written, raw);
  return G_SOURCE_REMOVE;
}

GdkContentFormats* outgoing_ref_formats(GdkContentProvider*) {
  // The types listed here must match what outgoing_write_async accepts.
  const char* types[] = {kUriList};
  return gdk_content_formats_new(types, 1);
}

void outgoing_write_async(GdkContentProvider* provider, const char* mime_type, GOutputStream* stream,
                          int io_priority, GCancellable* cancellable, GAsyncReadyCallback callback,
                          gpointer user_data) {
  // The task holds a reference to the provider, so the worker's share in it lasts at least until
  // the read is answered.
  auto* write = new Write{GObjectPtr<GTask>::adopt(g_task_new(provider, cancellable, callback, user_data)),
                          GObjectPtr<GOutputStream>::retain(stream), std::unexpected(std::string()), {}};
  g_task_set_priority(write->task.get(), io_priority);
  // Nothing has been handed on yet, so this path answers and frees the Write itself. A request for
  // "text/plain", for example, ends here.
  if (g_strcmp0(mime_type, kUriList) != 0) {
    g_task_return_new_error(write->task.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "%s is not offered", mime_type);
    delete write;
    return;
  }
  auto* content = reinterpret_cast<OutgoingContent*>(provider);
  // The worker answers on its own thread (or at once): the answer goes back to the UI thread.
  (*content->drag)->fetch([write](const transport::OutgoingFiles& files) {
    // The list is copied, as the reference is only good during the callback. The callback must run
    // exactly once: a second run would touch a freed Write, and none at all would leave the
    // receiver waiting.
    write->files = files;
    g_idle_add(answer, write);
  });
}

gboolean outgoing_write_finish(GdkContentProvider*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

void outgoing_finalize(GObject* object) {
  auto* content = reinterpret_cast<OutgoingContent*>(object);
  // Gives up only the content's share; a drag object or a caller may still hold the worker.
  delete content->drag;
  content->drag = nullptr;
  // The parent is looked up from the instance's own class, which works as long as no type derives
  // from this one: a derived instance would be led back to this function.
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

void outgoing_class_init(gpointer klass, gpointer) {
  G_OBJECT_CLASS(klass)->finalize = outgoing_finalize;
  auto* provider = GDK_CONTENT_PROVIDER_CLASS(klass);
  provider->ref_formats = outgoing_ref_formats;
  provider->write_mime_type_async = outgoing_write_async;
  provider->write_mime_type_finish = outgoing_write_finish;
}

GType outgoing_content_get_type() {
  // A type name can be registered only once per process; the static local sees to that, also when
  // threads race for the first call.
  static const GType type = [] {
    GTypeInfo info{};
    info.class_size = sizeof(OutgoingContentClass);
    info.class_init = outgoing_class_init;
    info.instance_size = sizeof(OutgoingContent);
    return g_type_register_static(GDK_TYPE_CONTENT_PROVIDER, "VexaOutgoingContent", &info, GTypeFlags(0));
  }();
  return type;
}

// The drag's end: the signals of one GdkDrag, until the first of them.
struct Ending {
  std::function<void(bool)> ended;
  GObjectPtr<GdkDrag> drag;
};

void finish(GdkDrag* drag, gpointer data, bool dropped) {
  std::unique_ptr<Ending> ending(static_cast<Ending*>(data));
  // Both signals were connected with this same data, so one call removes both handlers and neither
  // can reach the Ending after it is freed.
  g_signal_handlers_disconnect_by_data(drag, data);
  // The drag is let go of once its signal has returned.
  g_idle_add(
      +[](gpointer held) {
        g_object_unref(held);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(drag));
  // Comes last, when no handler is left and the idle call's reference keeps the drag alive
  // whatever the callback does.
  if (ending->ended) ending->ended(dropped);
}

}  // namespace

std::string uri_list_text(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    GFreePtr<char> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) continue;
    text += uri.get();
    text += "\r\n";
  }
  return text;
}

OutgoingFileDrag::OutgoingFileDrag(std::shared_ptr<transport::OutgoingDrag> drag, std::string label)
    : drag_(std::move(drag)), label_(std::move(label)) {}

bool OutgoingFileDrag::begin(GdkSurface* surface, GdkDevice* device, std::function<void(bool)> ended) {
  if (surface == nullptr || device == nullptr) return false;
  auto* content = static_cast<OutgoingContent*>(g_object_new(outgoing_content_get_type(), nullptr));
  // A separate share, so that the content can outlive this object.
  content->drag = new std::shared_ptr<transport::OutgoingDrag>(drag_);
  GObjectPtr<GdkContentProvider> provider = GObjectPtr<GdkContentProvider>::adopt(GDK_CONTENT_PROVIDER(content));
  // Only copying is offered, so a receiver is never given the choice of a move.
  GdkDrag* started = gdk_drag_begin(surface, device, provider.get(), GDK_ACTION_COPY, 0, 0);
  // `ended` is not called on this path; the false return is the only report.
  if (started == nullptr) return false;
  GtkWidget* icon = gtk_drag_icon_get_for_drag(started);
  gtk_drag_icon_set_child(GTK_DRAG_ICON(icon), gtk_label_new(label_.c_str()));
  // gdk_drag_begin returns a reference the caller owns, and the Ending takes it over. Both signals
  // share this one object, and `finish` frees it.
  auto* ending = new Ending{std::move(ended), GObjectPtr<GdkDrag>::adopt(started)};
  // The receiver reads the files after the drop: the drag (and with it the worker) lives until
  // it says it has finished, or until the drag is cancelled.
  g_signal_connect(started, "dnd-finished", G_CALLBACK(+[](GdkDrag* drag, gpointer data) { finish(drag, data, true); }),
                   ending);
  g_signal_connect(started, "cancel",
                   G_CALLBACK(+[](GdkDrag* drag, GdkDragCancelReason, gpointer data) { finish(drag, data, false); }),
                   ending);
  return true;
}

}  // namespace vexa::host
