// dispatch_modes: SM/RM, DECSET/DECRST and DECRQM.
#include "vt/detail/dispatch.h"

namespace vexa::vt {

namespace {

// DECRQM answers: 0 not recognised, 1 set, 2 reset.
int private_mode_state(const Screen& s, std::uint32_t mode) {
  // The cases here must match those of set_private_mode: a mode that can be set but is missing
  // here would be answered 0, not recognised.
  const Modes& m = s.modes();
  auto b = [](bool on) { return on ? 1 : 2; };
  switch (mode) {
    case 1: return b(m.cursor_keys_application);
    case 3: return b(m.column_132);
    case 5: return b(m.reverse_video);
    case 6: return b(m.origin);
    case 7: return b(m.autowrap);
    case 8: return b(m.autorepeat);
    // Tracking is one enum shared by 9, 1000, 1002 and 1003, so at most one of them reads as set.
    // After 1000 and then 1003 are set, 1000 answers 2 and 1003 answers 1.
    case 9: return b(m.mouse_tracking == MouseTracking::x10);
    case 12: return b(m.cursor_blink);
    case 25: return b(m.cursor_visible);
    case 40: return b(m.allow_column_switch);
    case 45: return b(m.reverse_wrap);
    case 47:
    case 1047:
    // The three numbers differ only in how they enter and leave the alternate screen, so they
    // share one answer.
    case 1049: return b(s.alternate_active());
    case 66: return b(m.keypad_application);
    case 69: return b(m.left_right_margins);
    case 1000: return b(m.mouse_tracking == MouseTracking::normal);
    case 1002: return b(m.mouse_tracking == MouseTracking::button);
    case 1003: return b(m.mouse_tracking == MouseTracking::any);
    case 1004: return b(m.focus_reporting);
    case 1005: return b(m.mouse_format == MouseFormat::utf8);
    case 1006: return b(m.mouse_format == MouseFormat::sgr);
    case 1007: return b(m.alternate_scroll);
    case 1015: return b(m.mouse_format == MouseFormat::urxvt);
    case 1016: return b(m.mouse_format == MouseFormat::sgr_pixels);
    case 1036: return b(m.alt_sends_escape);
    case 1045: return b(m.reverse_wrap_extended);
    // Saving the cursor is an action with no flag in Modes to report, so the mode is recognised
    // but always answers reset.
    case 1048: return 2;
    case 2004: return b(m.bracketed_paste);
    case 2026: return b(m.synchronized_output);
    case 2027: return b(m.grapheme_clusters);
    default: return 0;
  }
}

void set_private_mode(Screen& s, std::uint32_t mode, bool on) {
  Modes& m = s.modes();
  // Resetting a tracking mode clears it only while it is the one in force. With 1002 set after
  // 1000, resetting 1000 leaves button tracking on.
  auto track = [&](MouseTracking which) {
    if (on) {
      m.mouse_tracking = which;
    } else if (m.mouse_tracking == which) {
      m.mouse_tracking = MouseTracking::none;
    }
  };
  // The formats 1005, 1006, 1015 and 1016 replace one another by the same rule, and resetting the
  // active one falls back to x10.
  auto format = [&](MouseFormat which) {
    if (on) {
      m.mouse_format = which;
    } else if (m.mouse_format == which) {
      m.mouse_format = MouseFormat::x10;
    }
  };
  switch (mode) {
    case 1: m.cursor_keys_application = on; break;
    case 3:
      // Mode 40 gates this. While it is off neither the flag nor the width changes, so DECRQM
      // keeps reporting the last value applied.
      if (m.allow_column_switch) {
        m.column_132 = on;
        s.set_columns(on ? 132 : 80);
      }
      break;
    case 5:
      // Every cell changes its look, so the whole grid is marked dirty, but only on a real change.
      // The comparison must come before the assignment, which makes both sides equal.
      if (m.reverse_video != on) s.grid().mark_all_dirty();
      m.reverse_video = on;
      break;
    case 6: s.set_origin(on); break;
    case 7: m.autowrap = on; break;
    case 8: m.autorepeat = on; break;
    case 9: track(MouseTracking::x10); break;
    case 12: m.cursor_blink = on; break;
    case 25: m.cursor_visible = on; break;
    case 40: m.allow_column_switch = on; break;
    case 45: m.reverse_wrap = on; break;
    case 47:
      if (on) {
        s.enter_alternate(false, false);
      } else {
        s.leave_alternate(false, false);
      }
      break;
    case 66: m.keypad_application = on; break;
    case 69: s.set_left_right_mode(on); break;
    case 1000: track(MouseTracking::normal); break;
    case 1002: track(MouseTracking::button); break;
    case 1003: track(MouseTracking::any); break;
    case 1004: m.focus_reporting = on; break;
    case 1005: format(MouseFormat::utf8); break;
    case 1006: format(MouseFormat::sgr); break;
    case 1007: m.alternate_scroll = on; break;
    case 1015: format(MouseFormat::urxvt); break;
    case 1016: format(MouseFormat::sgr_pixels); break;
    case 1036: m.alt_sends_escape = on; break;
    case 1045: m.reverse_wrap_extended = on; break;
    case 1047:
      if (on) {
        s.enter_alternate(false, false);
      } else {
        s.leave_alternate(false, true);
      }
      break;
    case 1048:
      if (on) {
        s.save_cursor();
      } else {
        s.restore_cursor();
      }
      break;
    case 1049:
      if (on) {
        s.enter_alternate(true, true);
      } else {
        s.leave_alternate(true, false);
      }
      break;
    case 2004: m.bracketed_paste = on; break;
    case 2026: m.synchronized_output = on; break;
    case 2027: m.grapheme_clusters = on; break;
    default: break;
  }
}

// The ANSI modes: IRM and LNM are kept; the others the standard defines are never acted on
// here, so they read as permanently reset (4), as xterm's answer; CRM is reset (2).
int ansi_mode_state(const Modes& m, std::uint32_t mode) {
  switch (mode) {
    case 4: return m.insert ? 1 : 2;
    case 20: return m.linefeed_newline ? 1 : 2;
    case 3: return 2;
    case 1:
    case 2:
    case 5:
    case 7:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19: return 4;
    default: return 0;
  }
}

}  // namespace

// Parameters apply in order, each seeing the effect of those before it: with mode 40 off, ?40;3h
// switches to 132 columns, while ?3;40h leaves the width alone.
void Dispatch::set_mode(const Sequence& q, bool on) {
  Modes& m = t.screen_.modes();
  for (std::size_t i = 0; i < q.params.size(); ++i) {
    std::uint32_t mode = q.params.at(i);
    // The prefix picks between two separate number spaces, so 4 is insert mode but ?4 falls to the
    // default of set_private_mode and does nothing.
    if (q.prefix == '?') {
      set_private_mode(t.screen_, mode, on);
    } else if (mode == 4) {
      m.insert = on;
    } else if (mode == 20) {
      m.linefeed_newline = on;
    }
  }
}

// Only the first parameter is answered. Its number is echoed with the state, even for an unknown
// mode: ?25 with the cursor visible gives ESC [ ?25;1$y, and ?9999 gives ESC [ ?9999;0$y.
void Dispatch::report_mode(const Sequence& q) {
  std::uint32_t mode = q.params.at(0);
  const int state = q.prefix == '?' ? private_mode_state(t.screen_, mode)
                                    : ansi_mode_state(t.screen_.modes(), mode);
  std::string out = "\x1b[";
  if (q.prefix == '?') out.push_back('?');
  out += std::to_string(mode) + ";" + std::to_string(state) + "$y";
  t.reply(out);
}

}  // namespace vexa::vt
