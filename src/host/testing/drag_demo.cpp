// A small window that takes part in drags between programs, as a file manager does. Window
// tests drive it with xdotool:
//   vexa_drag_demo source FILE...  offers the files as one drag from the window's middle;
//   vexa_drag_demo target OUT      takes a drop of files and writes each one's local path, a
//                                  line each, to OUT once the drop's data has arrived.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

void offer(GtkWidget* area, int argc, char** argv) {
  GSList* files = nullptr;
  for (int i = argc - 1; i >= 2; --i) files = g_slist_prepend(files, g_file_new_for_path(argv[i]));
  GdkContentProvider* content = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, files);
  g_slist_free_full(files, g_object_unref);
  GtkDragSource* source = gtk_drag_source_new();
  gtk_drag_source_set_content(source, content);
  gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
  g_object_unref(content);
  gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(source));
}

gboolean dropped(GtkDropTarget*, const GValue* value, double, double, gpointer out) {
  std::ofstream file(static_cast<const char*>(out), std::ios::trunc);
  if (G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
    for (GSList* item = static_cast<GSList*>(g_value_get_boxed(value)); item != nullptr; item = item->next) {
      char* path = g_file_get_path(G_FILE(item->data));
      file << (path != nullptr ? path : "(no local path)") << '\n';
      g_free(path);
    }
  }
  return TRUE;
}

void take(GtkWidget* area, char* out) {
  GtkDropTarget* target = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  g_signal_connect(target, "drop", G_CALLBACK(dropped), out);
  gtk_widget_add_controller(area, GTK_EVENT_CONTROLLER(target));
}

}  // namespace

int main(int argc, char** argv) {
  const bool source = argc >= 2 && std::strcmp(argv[1], "source") == 0;
  const bool target = argc == 3 && std::strcmp(argv[1], "target") == 0;
  if (!source && !target) {
    std::fprintf(stderr, "usage: vexa_drag_demo source FILE... | target OUT\n");
    return 2;
  }
  gtk_init();
  GtkWidget* window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(window), source ? "vexa-drag-source" : "vexa-drop-target");
  gtk_window_set_default_size(GTK_WINDOW(window), 160, 160);
  GtkWidget* area = gtk_label_new(source ? "drag me" : "drop here");
  gtk_window_set_child(GTK_WINDOW(window), area);
  if (source) {
    offer(area, argc, argv);
  } else {
    take(area, argv[2]);
  }
  gtk_window_present(GTK_WINDOW(window));
  // Runs until the test stops it.
  while (true) g_main_context_iteration(nullptr, TRUE);
}
