#include "host/keymap_watch.h"

#include "base/unique_fd.h"

#include <gdk/x11/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vexa::host {

namespace {

// A binding of a few keys at once is a tool's spare key; a layout switch changes them all,
// and GDK's own keymap is right for it.
constexpr int kMostKeysPerChange = 8;
constexpr size_t kMostPresses = 256;
// Presses are matched within moments; older ones (maybe typed into another window) go.
constexpr int32_t kLongestKept = 2000;
constexpr int kLevels = 4;
// How long a key event waits for its press to be read by the thread.
constexpr auto kLongestWaitForPress = std::chrono::milliseconds(50);

// A binding's keysym at each shift level; 0 where it has none.
using Levels = std::array<uint32_t, kLevels>;

struct Press {
  uint32_t keycode;
  uint32_t time;  // server time, ms
  Levels keysyms;
};

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// What the thread reads from the server, in the server's order.
struct Notice {
  enum class Kind { Rebound, Pressed } kind;
  unsigned long serial;  // the last request of ours the server had done when it sent this
  uint32_t first;        // Rebound: the keycodes first .. first + count - 1
  uint32_t count;
  uint32_t time;  // Pressed: server time, ms
  // Rebound: the keys' bindings right after this change, where a reply already told them.
  std::optional<std::vector<Levels>> known;
};

bool overlaps(const Notice& a, const Notice& b) {
  return a.first < b.first + b.count && b.first < a.first + a.count;
}

}  // namespace

struct KeymapWatch::State {
  std::unique_ptr<Display, DisplayCloser> display;
  int xkb_event_base = 0;
  int xi_opcode = 0;
  base::UniqueFd stop;
  std::map<uint32_t, Levels> bound;  // keycode -> a short-lived binding; the thread's own
  std::deque<Notice> backlog;        // the thread's own
  std::mutex mutex;
  bool watching = false;       // guarded by mutex: the connection is open and its events chosen
  std::deque<Press> presses;   // guarded by mutex; all-zero keysyms where the binding is unknown
  std::bitset<256> spare;      // guarded by mutex: keycodes tools have bound for a moment
  std::condition_variable press_added;
  std::thread thread;

  // Moves what Xlib has queued into the backlog (input event data is claimed at once: Xlib
  // frees it at the next read).
  void drain_queued() {
    Display* dpy = display.get();
    for (int n = XEventsQueued(dpy, QueuedAlready); n > 0; --n) {
      XEvent event;
      XNextEvent(dpy, &event);
      if (event.type == xkb_event_base) {
        const auto& any = reinterpret_cast<const XkbAnyEvent&>(event);
        if (any.xkb_type != XkbMapNotify) continue;
        const auto& map = reinterpret_cast<const XkbMapNotifyEvent&>(event);
        if (!(map.changed & XkbKeySymsMask) || map.num_key_syms <= 0) continue;
        backlog.push_back({Notice::Kind::Rebound, map.serial,
                           static_cast<uint32_t>(map.first_key_sym),
                           static_cast<uint32_t>(map.num_key_syms), 0, std::nullopt});
        continue;
      }
      XGenericEventCookie& cookie = event.xcookie;
      if (cookie.type != GenericEvent || cookie.extension != xi_opcode) continue;
      if (!XGetEventData(dpy, &cookie)) continue;
      if (cookie.evtype == XI_RawKeyPress) {
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        backlog.push_back({Notice::Kind::Pressed, raw->serial, static_cast<uint32_t>(raw->detail),
                           1, static_cast<uint32_t>(raw->time), std::nullopt});
      }
      XFreeEventData(dpy, &cookie);
    }
  }

  void bind(uint32_t first, const std::vector<Levels>& keys) {
    for (uint32_t i = 0; i < keys.size(); ++i) {
      if (keys[i][0] == NoSymbol) {
        bound.erase(first + i);
      } else {
        bound[first + i] = keys[i];
      }
    }
  }

  // The keys' bindings now. The reply tells the state after every change the server sent
  // before it, which may be later than `notice`: the keys are unknown until the last of those.
  void rebind(const Notice& notice) {
    if (notice.known) {
      bind(notice.first, *notice.known);
      return;
    }
    for (uint32_t i = 0; i < notice.count; ++i) bound.erase(notice.first + i);
    if (notice.count > kMostKeysPerChange) return;
    // A reply could only tell the state after a change already sent (one change comes as
    // several notices): the keys stay unknown until that one.
    drain_queued();
    for (const Notice& later : backlog) {
      if (later.kind == Notice::Kind::Rebound && overlaps(later, notice)) return;
    }
    {
      std::lock_guard lock(mutex);
      for (uint32_t i = 0; i < notice.count && notice.first + i < spare.size(); ++i) {
        spare.set(notice.first + i);
      }
    }
    Display* dpy = display.get();
    const unsigned long asked = NextRequest(dpy);
    int per_keycode = 0;
    KeySym* syms = XGetKeyboardMapping(dpy, static_cast<KeyCode>(notice.first),
                                       static_cast<int>(notice.count), &per_keycode);
    if (syms == nullptr) return;
    std::vector<Levels> keys(notice.count);
    for (uint32_t i = 0; i < notice.count; ++i) {
      for (int level = 0; level < std::min(per_keycode, kLevels); ++level) {
        keys[i][level] = static_cast<uint32_t>(syms[i * per_keycode + level]);
      }
    }
    XFree(syms);
    drain_queued();
    Notice* last = nullptr;
    for (Notice& later : backlog) {
      if (later.serial >= asked) break;
      if (later.kind == Notice::Kind::Rebound && overlaps(later, notice)) last = &later;
    }
    if (last == nullptr) {
      bind(notice.first, keys);
    } else if (last->first == notice.first && last->count == notice.count) {
      last->known = std::move(keys);
    }
  }

  void pressed(const Notice& notice) {
    const auto it = bound.find(notice.first);
    std::lock_guard lock(mutex);
    if (it == bound.end() && !(notice.first < spare.size() && spare.test(notice.first))) return;
    presses.push_back({notice.first, notice.time, it != bound.end() ? it->second : Levels{}});
    while (presses.size() > kMostPresses ||
           static_cast<int32_t>(presses.back().time - presses.front().time) > kLongestKept) {
      presses.pop_front();
    }
    press_added.notify_all();
  }

  void run() {
    pollfd fds[2] = {{ConnectionNumber(display.get()), POLLIN, 0}, {stop.get(), POLLIN, 0}};
    while (true) {
      XEventsQueued(display.get(), QueuedAfterReading);
      drain_queued();
      while (!backlog.empty()) {
        const Notice notice = std::move(backlog.front());
        backlog.pop_front();
        if (notice.kind == Notice::Kind::Rebound) {
          rebind(notice);
        } else {
          pressed(notice);
        }
      }
      if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
      if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP)) != 0) return;
    }
  }

  // Connects and chooses the events; presses are noted from then on.
  bool open(const std::string& name) {
    int error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    display.reset(XkbOpenDisplay(name.c_str(), &xkb_event_base, &error_base, &major, &minor, &reason));
    if (!display || !select_events()) return false;
    std::lock_guard lock(mutex);
    watching = true;
    return true;
  }

  bool select_events() {
    Display* dpy = display.get();
    if (!XkbSelectEventDetails(dpy, XkbUseCoreKbd, XkbMapNotify, XkbKeySymsMask,
                               XkbKeySymsMask)) {
      return false;
    }
    int event_base = 0, error_base = 0;
    if (!XQueryExtension(dpy, "XInputExtension", &xi_opcode, &event_base, &error_base)) {
      return false;
    }
    int major = 2, minor = 0;
    if (XIQueryVersion(dpy, &major, &minor) != Success) return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    if (XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1) != Success) return false;
    XFlush(dpy);
    return true;
  }
};

std::unique_ptr<KeymapWatch> KeymapWatch::start(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return nullptr;
  auto state = std::make_unique<State>();
  state->stop.reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!state->stop) return nullptr;
  // The connection is opened and set up on the thread: its round trips, each behind whatever
  // the server was busy with, held up the window's build and so the first frame.
  state->thread = std::thread([raw = state.get(),
                               name = std::string(DisplayString(gdk_x11_display_get_xdisplay(display)))] {
    if (raw->open(name)) raw->run();
  });
  return std::unique_ptr<KeymapWatch>(new KeymapWatch(std::move(state)));
}

KeymapWatch::KeymapWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

KeymapWatch::~KeymapWatch() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(state_->stop.get(), &one, sizeof one);
  state_->thread.join();
}

std::optional<uint32_t> KeymapWatch::take_press(uint32_t keycode, uint32_t server_time,
                                                uint32_t translated) {
  std::unique_lock lock(state_->mutex);
  // Before the connection is up (or where it could not be had) no press is known.
  if (!state_->watching) return std::nullopt;
  auto& presses = state_->presses;
  const auto find = [&] {
    return std::ranges::find_if(presses, [&](const Press& p) {
      return p.keycode == keycode && p.time == server_time;
    });
  };
  auto it = find();
  // A press the thread has not read yet comes within moments: a spare key's, or one GDK found
  // unbound.
  const bool spare = keycode < state_->spare.size() && state_->spare.test(keycode);
  if (it == presses.end() && (spare || translated == 0)) {
    state_->press_added.wait_for(lock, kLongestWaitForPress, [&] {
      it = find();
      return it != presses.end();
    });
  }
  if (it == presses.end()) return std::nullopt;
  const Levels keysyms = it->keysyms;
  presses.erase(it);
  if (keysyms[0] == 0) return std::nullopt;
  // GDK's keysym of the same binding carries the shift level; only another binding's is late.
  if (translated != 0 && std::ranges::find(keysyms, translated) != keysyms.end()) {
    return std::nullopt;
  }
  return keysyms[0];
}

}  // namespace vexa::host
