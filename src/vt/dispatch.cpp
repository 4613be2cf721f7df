// dispatch: C0 controls, ESC sequences and the CSI table (cursor motion is in dispatch.h).
#include "vt/detail/dispatch.h"

#include <algorithm>

namespace vexa::vt {

namespace {

// Final bytes not listed here select ASCII, so designating an unsupported set replaces whatever
// the slot held before instead of leaving it in place.
Charset charset_for(std::uint8_t final) {
  switch (final) {
    case '0': return Charset::dec_special;
    case 'A': return Charset::uk;
    default: return Charset::ascii;
  }
}

}  // namespace

// The Dispatch lives only for this call. What has to survive between calls belongs in the Terminal
// or in parser_, which is a member and so carries over from one chunk of input to the next.
void Terminal::feed(std::span<const std::uint8_t> bytes) {
  Dispatch d{*this};
  parser_.feed(bytes, d);
}

void Dispatch::execute(std::uint8_t c) {
  Screen& s = t.screen_;
  // Runs before the switch, so even a control that is otherwise ignored ends the chance for a
  // following REP (CSI b) to repeat the last character.
  s.forget_last_graphic();
  switch (c) {
    // A flag, not a count: several BELs before it is read and reset show up as one.
    case 0x07: t.events_.bell = true; break;
    case 0x08: s.backspace(); break;
    case 0x09: s.tab(1); break;
    case 0x0A:
    case 0x0B:
    case 0x0C: s.linefeed(); break;
    case 0x0D: s.carriage_return(); break;
    case 0x0E: s.lock_shift(1); break;
    case 0x0F: s.lock_shift(0); break;
    default: break;
  }
}

void Dispatch::esc_dispatch(const Sequence& q) {
  Screen& s = t.screen_;
  s.forget_last_graphic();
  // An intermediate changes what the final byte means, so these sequences must return before the
  // plain switch. ESC # 8 is the alignment test, while ESC 8 restores the cursor.
  if (q.intermediate != 0) {
    switch (q.intermediate) {
      case '(': s.designate(0, charset_for(q.final)); break;
      case ')': s.designate(1, charset_for(q.final)); break;
      case '*': s.designate(2, charset_for(q.final)); break;
      case '+': s.designate(3, charset_for(q.final)); break;
      case '#':
        if (q.final == '8') s.alignment_test();
        break;
      default: break;
    }
    return;
  }
  switch (q.final) {
    case '7': s.save_cursor(); break;
    case '8': s.restore_cursor(); break;
    case 'D': s.index(); break;
    case 'E': s.next_line(); break;
    case 'H': s.set_tab_stop(); break;
    case 'M': s.reverse_index(); break;
    case 'V': s.set_iso_protect(true); break;
    case 'W': s.set_iso_protect(false); break;
    // N and O shift in G2 or G3 for the next character only; n and o below lock the same sets in
    // until another shift.
    case 'N': s.single_shift(2); break;
    case 'O': s.single_shift(3); break;
    case 'n': s.lock_shift(2); break;
    case 'o': s.lock_shift(3); break;
    case '=': s.modes().keypad_application = true; break;
    case '>': s.modes().keypad_application = false; break;
    case 'Z': t.reply(primary_device_attributes); break;
    case 'c': {
      s.hard_reset();
      // The screen's reset is followed by the state the Terminal holds itself: colours, title
      // stack and prompt marking. Anything new kept in the Terminal that RIS should clear belongs
      // in this list.
      t.colors_ = t.defaults_;
      t.events_.colors_changed = true;
      t.title_stack_.clear();
      t.semantic_ = Terminal::Semantic::none;
      t.prompts_marked_ = false;
      break;
    }
    default: break;
  }
}

void Dispatch::csi_dispatch_table(const Sequence& q) {
  Screen& s = t.screen_;
  const Params& p = q.params;
  // The key covers prefix, intermediate and final byte, so a variant needs its own case: J is
  // 0x00004A and ?J is 0x3F004A. Combinations without a case are ignored.
  switch (q.id()) {
    case sequence_id('@'): s.insert_chars(p.count_at(0)); break;
    case sequence_id('e'): s.cursor_down(p.count_at(0)); break;
    case sequence_id('a'): s.cursor_forward(p.count_at(0)); break;
    case sequence_id('E'):
      s.cursor_down(p.count_at(0));
      s.carriage_return();
      break;
    case sequence_id('F'):
      s.cursor_up(p.count_at(0));
      s.carriage_return();
      break;
    case sequence_id('G'):
    // Parameters are 1-based and the screen is 0-based. count_at never returns 0, so the unsigned
    // subtraction cannot wrap: CSI G gives column 0 and CSI 5 G gives 4. No upper bound is applied
    // here.
    case sequence_id('`'): s.cursor_to_column(p.count_at(0) - 1); break;
    case sequence_id('f'): s.cursor_to(p.count_at(0) - 1, p.count_at(1) - 1); break;
    case sequence_id('I'): s.tab(p.count_at(0)); break;
    case sequence_id('J'):
      // Uses at, not count_at, because 0 is a selector of its own here and also what an omitted
      // parameter means.
      s.erase_display(p.at(0), false);
      // The scrollback's links are gone, and a scan of what is left is cheap.
      if (p.at(0) == 3) t.links_.history_cleared();
      break;
    case sequence_id('J', '?'): s.erase_display(p.at(0), true); break;
    case sequence_id('K'): s.erase_line(p.at(0), false); break;
    case sequence_id('K', '?'): s.erase_line(p.at(0), true); break;
    case sequence_id('L'): s.insert_lines(p.count_at(0)); break;
    case sequence_id('M'): s.delete_lines(p.count_at(0)); break;
    case sequence_id('P'): s.delete_chars(p.count_at(0)); break;
    case sequence_id('S'): s.scroll_up(p.count_at(0)); break;
    case sequence_id('T'):
      // With five parameters this is xterm's mouse highlight tracking, which we do not do.
      if (p.size() <= 1) s.scroll_down(p.count_at(0));
      break;
    case sequence_id('X'): s.erase_chars(p.count_at(0)); break;
    case sequence_id('Z'): s.back_tab(p.count_at(0)); break;
    case sequence_id('b'):
      s.repeat_last(p.count_at(0));
      s.forget_last_graphic();  // a second REP repeats nothing
      break;
    case sequence_id('c'):
    case sequence_id('c', '>'):
    case sequence_id('c', '='): device_attributes(q); break;
    case sequence_id('d'): s.cursor_to_row(p.count_at(0) - 1); break;
    case sequence_id('g'): s.clear_tab_stop(p.at(0)); break;
    case sequence_id('h'):
    case sequence_id('h', '?'): set_mode(q, true); break;
    case sequence_id('l'):
    case sequence_id('l', '?'): set_mode(q, false); break;
    case sequence_id('m'): select_graphic_rendition(p); break;
    case sequence_id('n'):
    case sequence_id('n', '?'): device_status(q); break;
    case sequence_id('p', 0, '$'):
    case sequence_id('p', '?', '$'): report_mode(q); break;
    case sequence_id('p', 0, '!'): s.soft_reset(); break;
    case sequence_id('q', 0, ' '): s.set_cursor_style(p.at(0)); break;
    // Only 1 turns protection on; 0, 2, an omitted parameter and the rest turn it off.
    case sequence_id('q', 0, '"'): s.set_protect(p.at(0) == 1); break;
    case sequence_id('q', '>'):
      t.reply("\x1bP>|vexa " VEXA_VERSION "\x1b\\");
      break;
    case sequence_id('r'):
      // An omitted or zero bottom means the last row. On 24 rows, CSI r passes 0 and 23, and CSI
      // 5;10 r passes 4 and 9.
      s.set_top_bottom(p.count_at(0) - 1, p.at_or(1, s.rows()) - 1);
      break;
    case sequence_id('s'):
      // CSI s has two meanings that its bytes cannot tell apart, so the margin mode decides: set
      // the left and right margins, or save the cursor for CSI u.
      if (s.modes().left_right_margins) {
        s.set_left_right(p.count_at(0) - 1, p.at_or(1, s.cols()) - 1);
      } else {
        s.save_cursor();
      }
      break;
    case sequence_id('t'): window_ops(p); break;
    case sequence_id('u'): s.restore_cursor(); break;
    case sequence_id('u', '?'):
    case sequence_id('u', '>'):
    case sequence_id('u', '<'):
    case sequence_id('u', '='): kitty_keyboard(q); break;
    case sequence_id('}', 0, '\''): s.insert_columns(p.count_at(0)); break;
    case sequence_id('~', 0, '\''): s.delete_columns(p.count_at(0)); break;
    default: break;
  }
}

void Dispatch::dcs_dispatch(const Sequence& q, std::string_view body) {
  t.screen_.forget_last_graphic();
  // The body is handled only for these two requests, DECRQSS ($q) and XTGETTCAP (+q); another
  // device-control string has no effect here beyond forgetting the last graphic.
  if (q.intermediate == '$' && q.final == 'q') request_status_string(body);
  if (q.intermediate == '+' && q.final == 'q') request_termcap(body);
}

}  // namespace vexa::vt
