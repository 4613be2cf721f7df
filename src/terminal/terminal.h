// Terminal: the binding through which the application drives one engine terminal (src/vt): its
// options, size, output, render snapshot, viewport, modes, the reports the program makes
// (title, working directory, bell, notifications, progress, clipboard writes, pointer shape)
// and the encoders of what goes back to the program. It is also what a transport pumps output
// into. The engine stays behind it (terminal_impl.h); the few engine records its calls take or
// give (a key event, a progress report, decoded pixels) are the engine's public ones, declared
// here and defined in vt/key.h, vt/progress.h and vt/kitty_graphics_image.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/grid_coordinates.h"
#include "session/session_terminal.h"
#include "session/terminal_size.h"
#include "terminal/image_placement.h"
#include "terminal/input_records.h"
#include "terminal/render_snapshot.h"
#include "terminal/terminal_colors.h"
#include "terminal/terminal_error.h"
#include "vt/clipboard_read.h"
#include "vt/resolved_cells.h"

namespace vexa::vt {
struct KeyEvent;
struct Progress;
struct RgbaPixels;
}  // namespace vexa::vt

namespace vexa::terminal {

// Rows counted from the top of the scrollback.
struct Scrollbar {
  std::uint64_t total = 0;
  std::uint64_t offset = 0;  // the first row shown
  std::uint64_t visible = 0;
  friend bool operator==(const Scrollbar&, const Scrollbar&) = default;
};

enum class ScrollTarget : std::uint8_t { Top, Bottom, DeltaRows, ToRow, DeltaPrompts };

// The reports taken since the last call.
struct CallbackFlags {
  bool title_changed = false;
  bool pwd_changed = false;
  bool bell = false;
  bool kitty_notification_completed = false;
  bool program_status_changed = false;
};

struct DesktopNotification {
  std::string title;
  std::optional<std::string> body;
  std::uint8_t source = 0;  // 0 the terminal's own (OSC 9, 777, 99); others name who pushed it
  friend bool operator==(const DesktopNotification&, const DesktopNotification&) = default;
};

// An entry a program reported about its own state. No sequence sets one in this build, so a
// terminal never holds any; the type is what the readers of program status take.
struct ProgramStatus {
  std::string app;
  std::string title;
  std::string message;
  bool progress_valid = false;
  std::uint8_t percent = 0;
  std::uint8_t kind = 0;   // 0 none, 1 permission, 2 question, 3 sign-in
  std::uint8_t state = 0;  // 0 idle, 1 working, 2 done, 3 error, 4 blocked
  friend bool operator==(const ProgramStatus&, const ProgramStatus&) = default;
};

// The host's PNG decoder, as the engine takes it (vt::PngDecoder): none when the data is not a
// PNG it can read.
using PngDecoder = std::optional<vt::RgbaPixels> (*)(std::span<const std::uint8_t> png);
// Takes the host's PNG decoder for every terminal of the process; before the first one.
void install_png_decoder(PngDecoder decoder);

class Terminal final : public session::SessionTerminal {
 public:
  [[nodiscard]] static std::expected<std::unique_ptr<Terminal>, TerminalError> create(
      base::ColCount cols, base::RowCount rows, const TerminalColors& colors);
  ~Terminal() override;

  // Options. None keeps every line.
  std::expected<void, TerminalError> set_scrollback_limit(std::optional<std::uint32_t> lines);
  // Style 0 bar, 1 block, 2 underline.
  std::expected<void, TerminalError> set_default_cursor(std::uint8_t style, bool blink);
  void set_resize_pull_scrollback(bool on);
  void set_colors(const TerminalColors& colors);

  // Size; the cell size answers the program's size reports.
  std::expected<void, TerminalError> resize(base::ColCount cols, base::RowCount rows,
                                            std::uint32_t cell_width, std::uint32_t cell_height);
  // The cells and the cell size; the pixel size is the transport's, not known here.
  [[nodiscard]] session::TerminalSize size() const;

  // Output and replies (what the transport uses).
  void feed(std::span<const std::uint8_t> bytes) override;
  void set_pty_writer(std::function<void(session::Bytes)> writer) override;
  void clear_pty_writer() override;
  // win32-input-mode is a console host's protocol; no console host runs here, so the output is
  // never scanned for it (a program printing the switch must not change how keys are sent).
  void scan_win32_input_mode(std::span<const std::uint8_t>) override {}
  session::Win32InputModeChange take_win32_input_mode() override {
    return session::Win32InputModeChange::None;
  }
  [[nodiscard]] bool kitty_keyboard_active() const override;

  // Render state. The next snapshot after mark_dirty holds every row.
  void mark_dirty();
  [[nodiscard]] std::expected<RenderSnapshot, TerminalError> snapshot();
  // Column and row of the cursor on the screen.
  [[nodiscard]] std::optional<std::pair<base::Col, base::Row>> cursor_position() const;

  // Viewport.
  [[nodiscard]] bool viewport_at_bottom() const;
  [[nodiscard]] std::optional<Scrollbar> scrollbar() const;
  // Scrolls and marks the render state dirty.
  void scroll_viewport(ScrollTarget target, std::int64_t value = 0);

  // Modes.
  [[nodiscard]] bool alternate_screen_active() const;
  [[nodiscard]] bool mouse_tracking() const;
  [[nodiscard]] bool alternate_scroll_mode() const;
  [[nodiscard]] bool cursor_at_prompt() const;
  [[nodiscard]] bool prompts_marked() const;
  [[nodiscard]] bool focus_reporting() const;
  // The program asked for pastes inside brackets (2004).
  [[nodiscard]] bool bracketed_paste() const;
  [[nodiscard]] bool synchronized_output() const;
  std::expected<void, TerminalError> set_synchronized_output(bool on);
  // The code of the pointer shape the program asked for (OSC 22), none when it asked for none.
  [[nodiscard]] std::optional<std::uint32_t> requested_mouse_shape() const;

  // Reports.
  CallbackFlags take_callback_flags();
  std::optional<std::string> take_clipboard_write();
  // The program's clipboard reads (OSC 52 ?) since the last take; each is answered later, or
  // never when refused.
  std::vector<vt::ClipboardRead> take_clipboard_reads();
  void answer_clipboard_read(const vt::ClipboardRead& read, std::string_view text);
  // Trimmed; none when empty.
  [[nodiscard]] std::optional<std::string> title() const;
  [[nodiscard]] std::optional<std::string> pwd() const;
  std::vector<DesktopNotification> take_desktop_notifications();
  // Queues a notification with the program's own; the oldest goes when 16 are waiting.
  void push_desktop_notification(DesktopNotification notification);
  // The program's last progress report since the previous take; none when it made none.
  std::optional<vt::Progress> take_progress();
  // Program status: the terminal holds no entries (see ProgramStatus), so these answer none.
  bool take_program_status_changed() { return false; }
  [[nodiscard]] bool has_program_status() const { return false; }
  [[nodiscard]] std::optional<ProgramStatus> program_status() const { return std::nullopt; }
  bool prune_program_status() { return false; }

  // Encoders: the bytes a key event or a focus change sends; none when nothing is sent.
  [[nodiscard]] std::optional<std::string> encode_key(const vt::KeyEvent& event);
  [[nodiscard]] std::string encode_focus(bool gained) const;
  // Mouse reports in the program's tracking mode and format; empty when it wants none.
  [[nodiscard]] std::string encode_mouse(const MouseInput& input);
  // The next motion is reported wherever it is.
  void reset_mouse_encoder();
  // The bytes a paste sends (bracketed: made safe inside the bracket), marking the render state
  // dirty; none for an empty text. They are the user's input, not a reply: the caller sends them
  // where typed input goes, which never drops them.
  [[nodiscard]] std::optional<std::string> paste_text(std::string_view text, bool bracketed);

  // Selection, by points counted from the top of the scrollback; both end cells included.
  std::expected<void, TerminalError> set_selection(ScreenPoint start, ScreenPoint end);
  [[nodiscard]] std::optional<Selection> selection() const;
  void clear_selection();
  [[nodiscard]] std::expected<std::string, TerminalError> selection_text() const;
  [[nodiscard]] std::optional<Selection> select_word_at(base::Row row, base::Col column) const;
  [[nodiscard]] std::optional<Selection> select_line_at(base::Row row, base::Col column) const;

  // The selection gesture; times are the clock's elapsed time.
  GesturePress gesture_press(ScreenPoint point, float x, float y, float repeat_distance,
                             std::chrono::nanoseconds repeat_interval,
                             std::chrono::nanoseconds time);
  std::expected<GestureDrag, TerminalError> gesture_drag(base::Row row, base::Col column,
                                                         float x, float y,
                                                         const GestureGeometry& geometry);
  std::expected<GestureDrag, TerminalError> gesture_autoscroll_tick(
      base::Row row, base::Col column, float x, float y, const GestureGeometry& geometry);
  GestureRelease gesture_release(std::optional<ScreenPoint> point);
  void gesture_reset();

  // Search over the scrollback and the screen.
  std::expected<void, TerminalError> search_set(std::string_view needle);
  void search_clear();
  // None while no search runs.
  [[nodiscard]] std::optional<SearchStatus> search_status() const;
  std::expected<void, TerminalError> search_select(bool previous);
  void search_select_index(std::uint64_t index);
  [[nodiscard]] std::expected<std::vector<SearchMatch>, TerminalError> search_matches() const;
  // The matches with a cell in the viewport.
  [[nodiscard]] std::expected<std::vector<SearchMatch>, TerminalError> search_viewport_matches()
      const;
  // The selected match's first and last rows.
  [[nodiscard]] std::expected<std::optional<std::pair<base::Row, base::Row>>, TerminalError>
  search_selected_match() const;

  // The cell under a point counted from the top of the scrollback.
  [[nodiscard]] std::optional<std::string> hyperlink_at(ScreenPoint point) const;
  [[nodiscard]] std::optional<CellInfo> cell_info_at(base::Row row, base::Col column) const;
  // A whole row's cells at once, for walks over many cells; empty for a row past the buffer.
  void row_cell_info(base::Row row, std::vector<CellInfo>& cells) const;
  // The viewport's cells in the region with every colour resolved to RGB, for pictures of the
  // screen; reading takes no change away from the next snapshot.
  void read_resolved_region(const vt::CellRegion& region, vt::ResolvedRegion& out) const;

  // Kitty graphics. image_placements is none while nothing changed since the last call;
  // forgetting the generation makes the next call answer.
  [[nodiscard]] std::optional<std::vector<ImagePlacement>> image_placements();
  void forget_image_placement_generation();
  [[nodiscard]] std::optional<RgbaImage> kitty_image_rgba(std::uint32_t image_id) const;
  // Advances animations to now; when the next frame is due, none when nothing animates.
  [[nodiscard]] std::optional<std::uint64_t> kitty_graphics_generation(std::uint64_t now_ms);
  // Lets kitty graphics read files, temporary files and shared memory named by the program:
  // for sessions whose programs run on this machine.
  void allow_kitty_local_media();

 private:
  struct Impl;

  explicit Terminal(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

}  // namespace vexa::terminal
