// gtk_floor.c - the least a GTK 4 program needs to show a window: one window of vexa's bench
// size with a drawing area that paints the start probe's red bar, and nothing else (no fonts,
// no pty). Its start time and memory are what GTK itself costs under the bench's conditions.
// Each press of 'x' paints a block beside the bar in the other of two colours, so the echo
// probe's key to paint is GTK's own event road and frame with no program behind them.
#include <gtk/gtk.h>

static gboolean lit;

static void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data) {
  (void)area, (void)width, (void)height, (void)data;
  cairo_set_source_rgb(cr, 0.8, 0.0, 0.0);
  cairo_rectangle(cr, 0, 0, 480, 16);
  cairo_fill(cr);
}

// The block is a widget of its own, so that a press redraws its cell and not the window.
static void draw_block(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer data) {
  (void)area, (void)data;
  cairo_set_source_rgb(cr, lit ? 0.9 : 0.1, lit ? 0.9 : 0.1, lit ? 0.9 : 0.1);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
}

static gboolean key_pressed(GtkEventControllerKey* keys, guint keyval, guint code,
                            GdkModifierType state, gpointer area) {
  (void)keys, (void)code, (void)state;
  if (keyval != GDK_KEY_x) return FALSE;
  lit = !lit;
  gtk_widget_queue_draw(GTK_WIDGET(area));
  return TRUE;
}

static void activate(GtkApplication* app, gpointer data) {
  (void)data;
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1620, 915);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area), draw, NULL, NULL);
  GtkWidget* block = gtk_drawing_area_new();
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(block), draw_block, NULL, NULL);
  gtk_widget_set_size_request(block, 8, 16);
  gtk_widget_set_halign(block, GTK_ALIGN_START);
  gtk_widget_set_valign(block, GTK_ALIGN_START);
  gtk_widget_set_margin_top(block, 24);
  GtkWidget* overlay = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay), area);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), block);
  gtk_window_set_child(GTK_WINDOW(window), overlay);
  GtkEventController* keys = gtk_event_controller_key_new();
  g_signal_connect(keys, "key-pressed", G_CALLBACK(key_pressed), block);
  gtk_widget_add_controller(window, keys);
  gtk_window_present(GTK_WINDOW(window));
}

int main(int argc, char** argv) {
  GtkApplication* app = gtk_application_new(NULL, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), NULL);
  const int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  return status;
}
