// The binding over the engine terminal: options, size, viewport, modes, reports and encoders.
// The render snapshot is in snapshot.cpp.
#include "terminal/terminal.h"

#include <algorithm>

#include "terminal/engine_colors.h"
#include "unicode/white_space.h"
#include "vt/encode_key.h"
#include "vt/paste.h"

namespace vexa::terminal {

std::expected<std::unique_ptr<Terminal>, TerminalError> Terminal::create(
    std::uint16_t cols, std::uint16_t rows, const TerminalColors& colors) {
  if (cols == 0 || rows == 0) {
    return std::unexpected(TerminalError{TerminalError::Kind::TerminalNew, "size"});
  }
  std::unique_ptr<Terminal> terminal(new Terminal(cols, rows));
  terminal->set_colors(colors);
  return terminal;
}

Terminal::Terminal(std::uint16_t cols, std::uint16_t rows)
    : engine_(vt::ColCount(cols), vt::RowCount(rows)),
      graphics_(std::make_unique<vt::TerminalGraphics>(engine_, vt::KittyGraphicsLimits{},
                                                       &follower_)) {
  follower_.terminal = this;
}

std::expected<void, TerminalError> Terminal::set_scrollback_limit(
    std::optional<std::uint32_t> lines) {
  engine_.set_scrollback_limit(lines ? std::optional<std::size_t>(*lines) : std::nullopt);
  return {};
}

std::expected<void, TerminalError> Terminal::set_default_cursor(std::uint8_t style, bool blink) {
  if (style > 2) {
    return std::unexpected(TerminalError{TerminalError::Kind::TerminalOp, "cursor style"});
  }
  engine_.set_default_cursor(static_cast<vt::CursorStyle>(style), blink);
  return {};
}

void Terminal::set_resize_pull_scrollback(bool on) {
  engine_.set_resize_pull_scrollback(on);
}

void Terminal::set_colors(const TerminalColors& colors) {
  engine_.set_default_colors(detail::engine_colors(colors));
}

std::expected<void, TerminalError> Terminal::resize(std::uint16_t cols, std::uint16_t rows,
                                                    std::uint32_t cell_width,
                                                    std::uint32_t cell_height) {
  if (cols == 0 || rows == 0) {
    return std::unexpected(TerminalError{TerminalError::Kind::TerminalOp, "resize"});
  }
  engine_.resize(vt::ColCount(cols), vt::RowCount(rows), cell_width, cell_height);
  return {};
}

TerminalSize Terminal::size() const {
  return {engine_.cell_width_px(), engine_.cols().value,
          static_cast<std::uint16_t>(engine_.rows().value), engine_.cell_height_px()};
}

void Terminal::feed(std::span<const std::uint8_t> bytes) { engine_.feed(bytes); }

void Terminal::set_pty_writer(std::function<void(session::Bytes)> writer) {
  writer_ = std::move(writer);
  engine_.set_writer([this](std::string_view reply) {
    if (writer_) writer_(session::Bytes(reply.begin(), reply.end()));
  });
}

void Terminal::clear_pty_writer() {
  engine_.set_writer(nullptr);
  writer_ = nullptr;
}

bool Terminal::kitty_keyboard_active() const { return engine_.kitty_keyboard_flags() != 0; }

std::optional<std::pair<std::uint16_t, std::uint16_t>> Terminal::cursor_position() const {
  return std::pair{engine_.cursor_col().value,
                   static_cast<std::uint16_t>(engine_.cursor_row().value)};
}

bool Terminal::viewport_at_bottom() const { return engine_.viewport_offset().value == 0; }

std::optional<Scrollbar> Terminal::scrollbar() const {
  return Scrollbar{engine_.total_rows().value, engine_.viewport_top().value,
                   engine_.rows().value};
}

void Terminal::scroll_viewport(ScrollTarget target, std::int64_t value) {
  switch (target) {
    case ScrollTarget::Top:
      engine_.scroll_viewport_to_top();
      break;
    case ScrollTarget::Bottom:
      engine_.scroll_viewport_to_bottom();
      break;
    case ScrollTarget::DeltaRows:
      engine_.scroll_viewport_rows(value);
      break;
    case ScrollTarget::ToRow:
      engine_.scroll_viewport_to_row(vt::Row(static_cast<std::uint32_t>(
          std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::uint32_t>::max()))));
      break;
    case ScrollTarget::DeltaPrompts:
      engine_.scroll_viewport_prompts(value);
      break;
  }
  render_state_.mark_full();
}

bool Terminal::alternate_screen_active() const { return engine_.alternate_screen_active(); }

bool Terminal::mouse_tracking() const {
  return engine_.mouse_tracking() != vt::MouseTracking::none;
}

bool Terminal::alternate_scroll_mode() const { return engine_.alternate_scroll(); }

bool Terminal::cursor_at_prompt() const { return engine_.cursor_at_prompt(); }

bool Terminal::focus_reporting() const { return engine_.focus_reporting(); }

bool Terminal::bracketed_paste() const { return engine_.bracketed_paste(); }

bool Terminal::synchronized_output() const { return engine_.synchronized_output(); }

std::expected<void, TerminalError> Terminal::set_synchronized_output(bool on) {
  engine_.set_synchronized_output(on);
  return {};
}

std::optional<std::uint32_t> Terminal::requested_mouse_shape() const {
  const std::optional<std::string>& name = engine_.mouse_shape();
  if (!name) return std::nullopt;
  const std::optional<std::uint32_t> code = vt::mouse_shape_code(*name);
  if (!code || *code == 0) return std::nullopt;
  return code;
}

CallbackFlags Terminal::take_callback_flags() {
  const vt::Events events = engine_.take_events();
  return {events.title_changed, events.pwd_changed, events.bell,
          events.kitty_notification_completed, false};
}

std::optional<std::string> Terminal::take_clipboard_write() {
  return engine_.take_clipboard_write();
}

void Terminal::set_clipboard_reader(std::function<std::optional<std::string>()> reader) {
  engine_.set_clipboard_reader(std::move(reader));
}

std::optional<std::string> Terminal::title() const {
  const std::string_view trimmed = unicode::trim_white_space(engine_.title());
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> Terminal::pwd() const {
  if (engine_.pwd().empty()) return std::nullopt;
  return engine_.pwd();
}

std::vector<DesktopNotification> Terminal::take_desktop_notifications() {
  std::vector<DesktopNotification> out;
  for (vt::Notification& n : engine_.take_notifications()) {
    out.push_back({std::move(n.title), std::move(n.body), n.source});
  }
  return out;
}

void Terminal::push_desktop_notification(DesktopNotification notification) {
  engine_.push_notification(
      {std::move(notification.title), std::move(notification.body), notification.source});
}

ProgressReport Terminal::take_progress() {
  const std::optional<vt::Progress> progress = engine_.take_progress();
  if (!progress) return {};
  return {static_cast<std::uint8_t>(progress->percent ? 1 : 0), progress->percent.value_or(0),
          static_cast<std::uint8_t>(progress->state)};
}

std::optional<std::string> Terminal::encode_key(const vt::KeyEvent& event) {
  std::string bytes = vt::encode_key(event, engine_.key_encoder_options());
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

std::string Terminal::encode_focus(bool gained) const {
  return std::string(vt::encode_focus(gained));
}

}  // namespace vexa::terminal
