// terminal: one terminal engine instance: the parser, the screen, and everything the
// program's output sets besides cells (titles, colours, hyperlinks, notifications,
// progress, clipboard writes) together with the replies it sends back through the writer.
// It knows nothing of the application; the binding in src/terminal/ reads it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vt/detail/apc.h"
#include "vt/detail/link_table.h"
#include "vt/detail/parser.h"
#include "vt/detail/screen.h"

namespace vexa::vt {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Colors {
  std::array<Rgb, 256> palette{};
  Rgb foreground{};
  Rgb background{};
  std::optional<Rgb> cursor;  // none: the cell's own colours
  friend bool operator==(const Colors&, const Colors&) = default;
};

// The code of a pointer shape named by OSC 22 (CSS names; 0 is "default").
std::optional<std::uint32_t> mouse_shape_code(std::string_view name);

// The xterm palette: 16 ANSI colours, the 6x6x6 cube and the grey ramp.
Colors default_colors();

struct Notification {
  std::string title;
  std::optional<std::string> body;
  std::uint8_t source = 0;  // 0 the program's own; others are set by whoever pushes one
};

struct Progress {
  enum class State : std::uint8_t { remove, normal, error, indeterminate, paused };
  State state = State::remove;
  std::uint8_t percent = 0;
};

// Flags set while output is parsed and taken by the reader.
struct Events {
  bool title_changed = false;
  bool pwd_changed = false;
  bool bell = false;
  bool kitty_notification_completed = false;
  bool colors_changed = false;
};

class Terminal {
 public:
  using Writer = std::function<void(std::string_view reply)>;
  // Answers a clipboard read (OSC 52 ?): the text, or none to refuse.
  using ClipboardReader = std::function<std::optional<std::string>()>;

  Terminal(std::uint16_t cols, std::uint16_t rows);

  void feed(std::span<const std::uint8_t> bytes);
  void feed(std::string_view bytes) {
    feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
  void resize(std::uint16_t cols, std::uint16_t rows, std::uint32_t cell_width_px,
              std::uint32_t cell_height_px);
  std::uint32_t cell_width_px() const { return cell_width_px_; }
  std::uint32_t cell_height_px() const { return cell_height_px_; }

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  const Modes& modes() const { return screen_.modes(); }
  Modes& modes() { return screen_.modes(); }
  // The kitty keyboard flags of the screen being shown.
  KittyKeyboardStack& kitty_keyboard() {
    return screen_.alternate_active() ? modes().kitty_alternate : modes().kitty_main;
  }

  void set_writer(Writer w) { writer_ = std::move(w); }
  void set_apc_handler(ApcHandler h) { apc_handler_ = std::move(h); }
  void set_clipboard_reader(ClipboardReader r) { clipboard_reader_ = std::move(r); }
  // Sends bytes to the program, as replies do.
  void reply(std::string_view bytes) {
    if (writer_) writer_(bytes);
  }

  // Colours: the defaults the application gives, and the ones in force after OSC changes.
  void set_default_colors(const Colors& c);
  const Colors& colors() const { return colors_; }
  const Colors& default_colors_set() const { return defaults_; }

  const std::string& title() const { return title_; }
  const std::string& pwd() const { return pwd_; }
  std::optional<std::string> take_clipboard_write();
  std::vector<Notification> take_notifications();
  // Queues a notification; at most max_notifications wait, the oldest going first.
  static constexpr std::size_t max_notifications = 16;
  void push_notification(Notification n);
  // The last progress report since the previous take, if any.
  std::optional<Progress> take_progress();
  const std::optional<std::string>& mouse_shape() const { return mouse_shape_; }
  Events take_events();
  const LinkTable& links() const { return links_; }

  // Whether the cursor stands in a prompt or the command line being typed at it.
  bool cursor_at_prompt() const;

 private:
  friend struct Dispatch;

  Parser parser_;
  Screen screen_;
  std::uint32_t cell_width_px_ = 0;
  std::uint32_t cell_height_px_ = 0;
  Writer writer_;
  ApcHandler apc_handler_;
  ClipboardReader clipboard_reader_;
  Colors defaults_;
  Colors colors_;
  std::string title_;
  std::string icon_title_;
  std::vector<std::string> title_stack_;
  std::string pwd_;
  std::optional<std::string> clipboard_write_;
  std::deque<Notification> notifications_;
  std::optional<Progress> progress_;
  std::optional<std::string> mouse_shape_;
  Events events_;
  LinkTable links_;
  // OSC 133: where the prompt and its input began, and whether a command is running.
  enum class Semantic : std::uint8_t { none, prompt, input, output };
  Semantic semantic_ = Semantic::none;
  // kitty notifications (OSC 99) assembled across chunks, by id.
  struct PendingNotification {
    std::string id;
    std::string title;
    std::string body;
  };
  std::vector<PendingNotification> pending_kitty_;
};

}  // namespace vexa::vt
