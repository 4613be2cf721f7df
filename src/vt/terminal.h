// terminal: one terminal engine instance: the parser, the screen, and everything the
// program's output sets besides cells (titles, colours, hyperlinks, notifications,
// progress, clipboard writes) together with the replies it sends back through the writer.
// It knows nothing of the application; the binding in src/terminal/ reads it through the
// named calls below. Rows count from the top of the scrollback unless said otherwise.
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

#include "vt/clipboard_read.h"
#include "vt/cell.h"
#include "vt/coordinates.h"
#include "vt/detail/apc.h"
#include "vt/detail/link_table.h"
#include "vt/detail/parser.h"
#include "vt/detail/screen.h"
#include "vt/encode_key.h"
#include "vt/encode_mouse.h"
#include "vt/progress.h"

namespace vexa::vt {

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

// Flags set while output is parsed and taken by the reader.
struct Events {
  bool title_changed = false;
  bool pwd_changed = false;
  bool bell = false;
  bool kitty_notification_completed = false;
  bool colors_changed = false;
};

namespace detail {
struct TerminalParts;
}

class Terminal {
 public:
  using Writer = std::function<void(std::string_view reply)>;

  Terminal(ColCount cols, RowCount rows);
  // Its parts point at each other (and kitty graphics at it): it stays where it was made.
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void feed(std::span<const std::uint8_t> bytes);
  void feed(std::string_view bytes) {
    feed({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }
  // The primary page reflows; the alternate one is cut or padded. The cell size answers the
  // program's size reports.
  void resize(ColCount cols, RowCount rows, std::uint32_t cell_width_px,
              std::uint32_t cell_height_px);
  std::uint32_t cell_width_px() const { return cell_width_px_; }
  std::uint32_t cell_height_px() const { return cell_height_px_; }
  ColCount cols() const { return ColCount(screen_.cols()); }
  RowCount rows() const { return RowCount(screen_.rows()); }

  // Options. A scrollback limit of none keeps every line; lines over a lower limit go at once.
  void set_scrollback_limit(std::optional<std::size_t> lines) {
    screen_.set_scrollback_limit(lines);
  }
  // The cursor DECSCUSR 0 returns to.
  void set_default_cursor(CursorStyle style, bool blink) {
    screen_.set_default_cursor(style, blink);
  }
  // A taller page takes lines back from the scrollback.
  void set_resize_pull_scrollback(bool on) { screen_.set_resize_pull_scrollback(on); }

  // The cursor on the active page, its row counted from the page's top.
  Col cursor_col() const { return Col(screen_.cursor().x); }
  Row cursor_row() const { return Row(screen_.cursor().y); }

  // Rows: the scrollback's (none while the alternate page shows), then the active page's.
  RowCount history_size() const {
    return RowCount(static_cast<std::uint32_t>(screen_.history_size()));
  }
  RowCount total_rows() const {
    return RowCount(static_cast<std::uint32_t>(screen_.total_rows()));
  }
  void read_row(Row row, LineCells& out) const { screen_.read_row(row.value, out); }
  // Row y of the viewport, 0 its top: what the render state's rows name.
  void read_viewport_row(Row y, LineCells& out) const {
    screen_.read_row(screen_.viewport_top() + y.value, out);
  }
  std::string row_text(Row row) const { return screen_.row_text(row.value); }
  // The target of a cell's hyperlink id; none for 0 or an id no longer held.
  const std::string* hyperlink_uri(std::uint16_t link) const { return links_.uri(link); }

  // The viewport: its first row, and how many rows it sits above the bottom.
  Row viewport_top() const { return Row(static_cast<std::uint32_t>(screen_.viewport_top())); }
  RowCount viewport_offset() const {
    return RowCount(static_cast<std::uint32_t>(screen_.viewport_offset()));
  }
  void scroll_viewport_rows(std::int64_t delta) { screen_.scroll_viewport_rows(delta); }
  void scroll_viewport_to_top() { screen_.scroll_viewport_to_top(); }
  void scroll_viewport_to_bottom() { screen_.scroll_viewport_to_bottom(); }
  void scroll_viewport_to_row(Row row) { screen_.scroll_viewport_to_row(row.value); }
  // By prompt marks (OSC 133): negative is up.
  void scroll_viewport_prompts(std::int64_t delta) { screen_.scroll_viewport_prompts(delta); }

  // The modes the program set that its readers act on.
  bool alternate_screen_active() const { return screen_.alternate_active(); }
  MouseTracking mouse_tracking() const { return modes().mouse_tracking; }
  bool alternate_scroll() const { return modes().alternate_scroll; }
  bool focus_reporting() const { return modes().focus_reporting; }
  bool bracketed_paste() const { return modes().bracketed_paste; }
  bool reverse_video() const { return modes().reverse_video; }
  bool synchronized_output() const { return modes().synchronized_output; }
  void set_synchronized_output(bool on) { screen_.modes().synchronized_output = on; }
  // The kitty keyboard flags of the page being shown.
  std::uint8_t kitty_keyboard_flags() const { return kitty_keyboard().flags(); }
  // How keys and mouse events are to be encoded in the modes now set.
  KeyEncoderOptions key_encoder_options() const;
  MouseEncoderOptions mouse_encoder_options() const;

  void set_writer(Writer w) { writer_ = std::move(w); }
  void set_apc_handler(ApcHandler h) { apc_handler_ = std::move(h); }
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
  // The clipboard reads asked since the previous take. At most max_clipboard_reads wait; later
  // ones are dropped, so a flood of reads cannot pile up behind a question to the user.
  static constexpr std::size_t max_clipboard_reads = 4;
  std::vector<ClipboardRead> take_clipboard_reads();
  // Replies to a read with the text in base64. A read that is never answered gets no reply.
  void answer_clipboard_read(const ClipboardRead& read, std::string_view text);
  std::vector<Notification> take_notifications();
  // Queues a notification; at most max_notifications wait, the oldest going first.
  static constexpr std::size_t max_notifications = 16;
  void push_notification(Notification n);
  // The last progress report since the previous take, if any.
  std::optional<Progress> take_progress();
  const std::optional<std::string>& mouse_shape() const { return mouse_shape_; }
  Events take_events();

  // Whether the cursor stands in a prompt or the command line being typed at it.
  bool cursor_at_prompt() const;
  // Whether the shell has marked a prompt (OSC 133 A) since the last reset.
  bool prompts_marked() const { return prompts_marked_; }

 private:
  friend struct Dispatch;
  friend struct detail::TerminalParts;

  const Modes& modes() const { return screen_.modes(); }
  const KittyKeyboardStack& kitty_keyboard() const {
    return screen_.alternate_active() ? modes().kitty_alternate : modes().kitty_main;
  }
  KittyKeyboardStack& kitty_keyboard() {
    Modes& m = screen_.modes();
    return screen_.alternate_active() ? m.kitty_alternate : m.kitty_main;
  }

  Parser parser_;
  Screen screen_;
  std::uint32_t cell_width_px_ = 0;
  std::uint32_t cell_height_px_ = 0;
  Writer writer_;
  ApcHandler apc_handler_;
  Colors defaults_;
  Colors colors_;
  std::string title_;
  std::string icon_title_;
  std::vector<std::string> title_stack_;
  std::string pwd_;
  std::optional<std::string> clipboard_write_;
  std::vector<ClipboardRead> clipboard_reads_;
  std::deque<Notification> notifications_;
  std::optional<Progress> progress_;
  std::optional<std::string> mouse_shape_;
  Events events_;
  LinkTable links_;
  // OSC 133: where the prompt and its input began, and whether a command is running.
  enum class Semantic : std::uint8_t { none, prompt, input, output };
  Semantic semantic_ = Semantic::none;
  bool prompts_marked_ = false;
  // kitty notifications (OSC 99) assembled across chunks, by id.
  struct PendingNotification {
    std::string id;
    std::string title;
    std::string body;
  };
  std::vector<PendingNotification> pending_kitty_;
};

}  // namespace vexa::vt
