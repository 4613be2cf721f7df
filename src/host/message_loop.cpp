#include "host/message_loop.h"

#include "host/glib_ptr.h"
#include "host/wait_timeout.h"

#include <glib-unix.h>

#include <utility>

namespace vexa::host {

namespace {

constexpr base::Duration kFirstSizeWait = base::Duration::from_millis(2000);

struct WakeWatch {
  HostWindow* window;
  LoopWaker* waker;
  GSource* source;  // until the first frame is drawn; then at the default priority
};

gboolean on_wake(gint, GIOCondition, gpointer data) {
  auto* watch = static_cast<WakeWatch*>(data);
  watch->waker->acknowledge();
  watch->window->pump().woken();
  watch->window->paint_if_due();
  if (watch->source != nullptr && watch->window->frame_presented()) {
    g_source_set_priority(std::exchange(watch->source, nullptr), G_PRIORITY_DEFAULT);
  }
  return G_SOURCE_CONTINUE;
}

// Waits for input at most timeout_ms (none: without limit).
void wait_for_input(GMainContext* context, std::optional<uint32_t> timeout_ms) {
  GSource* timeout = nullptr;
  if (timeout_ms) {
    timeout = g_timeout_source_new(*timeout_ms);
    g_source_set_callback(timeout, +[](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr,
                          nullptr);
    g_source_attach(timeout, context);
  }
  g_main_context_iteration(context, TRUE);
  if (timeout != nullptr) {
    g_source_destroy(timeout);
    g_source_unref(timeout);
  }
}

}  // namespace

void message_loop(const std::shared_ptr<HostWindow>& window, LoopWaker& waker,
                  app::WindowEventHandler& driver, const base::Clock& clock) {
  GMainContext* context = g_main_context_default();
  // Until the first frame, a wake goes before the window's events: the first shell's output
  // was read while GTK handled the window manager's work on the new window, tens of round
  // trips to the server, and the frame with the prompt waited for all of them.
  WakeWatch watch{window.get(), &waker, nullptr};
  const guint wake_id = g_unix_fd_add_full(G_PRIORITY_HIGH, waker.fd(), G_IO_IN, on_wake, &watch, nullptr);
  watch.source = g_main_context_find_source_by_id(context, wake_id);
  SourceId wake_source(wake_id);
  EventPump& pump = window->pump();

  // The driver starts once the window has its first size (or a while has passed), so that
  // the first shell does not start on a terminal of one cell: what it prints at once would
  // scroll away before the terminal grew. Where the size was predicted, the window is shown
  // only after the start: the App is built and the shell runs before the window manager's
  // work on the new window, which the first frame waited behind.
  if (!window->sized()) window->show();
  const base::Instant give_up = base::clock_now(clock) + kFirstSizeWait;
  while (!window->sized() && base::clock_now(clock) < give_up) {
    wait_for_input(context, wait_timeout_ms(give_up, base::clock_now(clock)));
  }
  pump.install(driver, window);
  window->request_redraw();
  window->show();
  while (!pump.quit_requested()) {
    // One pass both looks and dispatches: asking g_main_context_pending first polled every
    // source a second time on each step, a key's echo and its paint included.
    if (g_main_context_iteration(context, FALSE)) continue;
    const std::optional<base::Instant> deadline = pump.tick();
    if (pump.quit_requested()) break;
    if (window->paint_if_due()) continue;  // the frame may ask for the next one: tick again
    const std::optional<uint32_t> timeout = wait_timeout_ms(deadline, base::clock_now(clock));
    if (timeout == 0u) continue;  // the deadline has passed: tick again
    wait_for_input(context, timeout);
  }

  pump.detach();
  wake_source.remove();
  window->destroy();
  // Let GTK finish unmapping before the caller goes on with the shut-down.
  while (g_main_context_pending(context)) g_main_context_iteration(context, FALSE);
}

}  // namespace vexa::host
