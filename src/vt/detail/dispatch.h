// dispatch: gives parser events their meaning on a Terminal. One Dispatch lives for one
// feed; it holds no state of its own.
#pragma once

#include <string_view>

#include "vt/terminal.h"

namespace vexa::vt {

struct Dispatch {
  Terminal& t;

  [[gnu::always_inline]] void print(char32_t cp) { t.screen_.print(cp); }
  void print_ascii(const std::uint8_t* b, const std::uint8_t* e, const std::uint8_t* readable) {
    t.screen_.print_ascii(b, e, readable);
  }
  void execute(std::uint8_t c);
  void esc_dispatch(const Sequence& s);
  // Cursor motion and SGR, which programs send between most runs of text, first; the rest
  // (aliases of these included) through the table in dispatch.cpp.
  void csi_dispatch(const Sequence& q) {
    // REP (CSI b) repeats the graphic character right before it: after any other control
    // function there is none, as in xterm.
    if (q.final != 'b' || (q.prefix | q.intermediate) != 0) t.screen_.forget_last_graphic();
    if ((q.prefix | q.intermediate) == 0) {
      Screen& s = t.screen_;
      const Params& p = q.params;
      if (const unsigned dir = q.final - 'A'; dir < 4) {
        s.cursor_step(dir, p.count_at(0));
        return;
      }
      switch (q.final) {
        case 'H': s.cursor_to(p.count_at(0) - 1, p.count_at(1) - 1); return;
        case 'm': select_graphic_rendition(p); return;
        default: break;
      }
    }
    csi_dispatch_table(q);
  }
  void csi_dispatch_table(const Sequence& q);
  void osc_dispatch(std::string_view body, bool bel);
  void dcs_dispatch(const Sequence& s, std::string_view body);
  void apc_dispatch(std::string_view body) {
    t.screen_.forget_last_graphic();
    if (t.apc_handler_) t.apc_handler_(body);
  }

  // In dispatch_modes.cpp.
  void set_mode(const Sequence& s, bool on);
  void report_mode(const Sequence& s);
  // In dispatch_sgr.cpp.
  void select_graphic_rendition(const Params& p);
  // In dispatch_reports.cpp.
  void device_status(const Sequence& s);
  void device_attributes(const Sequence& s);
  void window_ops(const Params& p);
  void request_status_string(std::string_view request);
  // In dispatch_termcap.cpp.
  void request_termcap(std::string_view names);
  void kitty_keyboard(const Sequence& s);
  // In osc.cpp.
  void osc_colors(int code, std::string_view args, bool bel);
  void osc_hyperlink(std::string_view args);
  void osc_clipboard(std::string_view args, bool bel);
  void osc_notification(int code, std::string_view args);
  void osc_kitty_notification(std::string_view args);
  void osc_semantic_prompt(std::string_view args);
};

// The terminal's identity, told the same in every report: a VT220 (conformance level 2) with
// ANSI colour. DA1 (CSI c) and DECID (ESC Z), DA2 (CSI > c) as a VT220 of firmware 10, and
// DECSCL's level through DECRQSS. A VT220's extended cursor report has no page number.
inline constexpr std::string_view primary_device_attributes = "\x1b[?62;22c";
inline constexpr std::string_view secondary_device_attributes = "\x1b[>1;10;0c";
inline constexpr std::string_view conformance_level = "62;1\"p";

// The string terminator for a reply to an OSC: the one the request used.
inline std::string_view osc_end(bool bel) { return bel ? "\x07" : "\x1b\\"; }

}  // namespace vexa::vt
