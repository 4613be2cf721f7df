// gtk_floor.c - the least a GTK 4 program needs to show a window: one window of vexa's bench
// size with a drawing area that paints the start probe's red bar, and nothing else (no fonts,
// no pty). Its start time and memory are what GTK itself costs under the bench's conditions.
#include <gtk/gtk.h>

static void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data) {
  (void)area, (void)width, (void)height, (void)data;
  cairo_set_source_rgb(cr, 0.8, 0.0, 0.0);
  cairo_rectangle(cr, 0, 0, 480, 16);
  cairo_fill(cr);
}

static void activate(GtkApplication* app, gpointer data) {
  (void)data;
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1620, 915);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), draw, NULL, NULL);
  gtk_window_set_child(GTK_WINDOW(window), area);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
  GtkApplication* app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
