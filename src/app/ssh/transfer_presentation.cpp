// Transfer titles, states and answers.
#include "app/ssh/transfer_presentation.h"

#include <algorithm>

#include "app/model/transfer_texts.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "transport/remote_files_text.h"

namespace vexa::app {

using base::TextId;
namespace status = transport::transfer_status;

std::string transfer_items_text(const TransferView& view) {
  std::string text = base::text_format(
      TextId::TransferItemsDone, {{"completed", std::to_string(view.done_items)}, {"total", std::to_string(view.total_items)}});
  // Left out at zero, so the plain case reads 1/3 items and a skip makes it 1/3 items · 1 skipped.
  if (view.skipped_items > 0) {
    text += " · ";
    text += base::text_format(TextId::TransferItemsSkipped, {{"count", std::to_string(view.skipped_items)}});
  }
  return text;
}

namespace {

// "Done", and how many items were skipped when some were: a skip is no upload.
std::string done_text(const TransferView& view) {
  std::string text(base::text(TextId::TransferDone));
  if (view.skipped_items > 0) {
    text += " · ";
    text += base::text_format(TextId::TransferItemsSkipped, {{"count", std::to_string(view.skipped_items)}});
  }
  return text;
}

}  // namespace

std::string transfer_kind_word(const TransferView& view) {
  // The order is that of the category numbers, 0 to 3, so a reordering would mislabel transfers.
  // The index is capped: a category above 3 reads as Delete rather than going past the array.
  constexpr TextId kWords[] = {TextId::TransferUpload, TextId::TransferDownload, TextId::Move, TextId::Delete};
  return base::text_string(kWords[std::min<std::size_t>(view.category, 3)]);
}

std::string transfer_heading(const TransferView& view) {
  std::string subject = view.current_name;
  // item_count includes the named item, hence the minus one: 3 items read as the name and +2 more.
  // At 0 or 1 the name stands alone.
  if (view.item_count > 1) {
    subject += ' ';
    subject += base::text_format(TextId::CountMore, {{"count", std::to_string(view.item_count - 1)}});
  }
  return transfer_kind_word(view) + " · " + subject;
}

std::string transfer_state_text(const TransferView& view) {
  return std::visit(
      base::Overloaded{
          [&](const status::Running&) {
            std::string running(base::text(TextId::TransferRunning));
            // Below zero means that no share is known, which differs from a known share of 0%.
            double fraction = -1;
            // Bytes come before items. A byte total of zero is passed over too, since it cannot be
            // divided by; the item counts then decide, so 4 of 10 items give 40%.
            if (view.total_bytes && *view.total_bytes != 0) {
              fraction = static_cast<double>(view.bytes_done) / static_cast<double>(*view.total_bytes);
            } else if (view.total_items != 0) {
              fraction = static_cast<double>(view.done_items) / static_cast<double>(view.total_items);
            }
            if (fraction < 0) return running;
            // More bytes than the total, say 250 of 100, still read as 100%. The cast drops the
            // fraction, so 99.9% reads as 99%.
            const auto percent = static_cast<unsigned>(std::clamp(fraction, 0.0, 1.0) * 100);
            return running + " · " + std::to_string(percent) + "%";
          },
          [](const status::Asking&) { return base::text_string(TextId::TransferActionNeeded); },
          [&](const status::Done&) { return done_text(view); },
          [](const status::Failed&) { return base::text_string(TextId::TransferFailed); },
          [](const status::Canceled&) { return base::text_string(TextId::TransferCanceled); },
      },
      view.status);
}

std::vector<MenuEntry> transfer_answer_entries(const TransferView& view, PageAction base) {
  using transport::ConflictAnswer;
  const auto entry = [&](TextId label, ConflictAnswer answer) {
    // Each answer copies base and overwrites arg and value, so the other fields reach the menu
    // unchanged, and value tells which transfer is answered.
    PageAction action = base;
    action.arg = static_cast<std::uint8_t>(answer);
    action.value = view.id;
    return MenuEntry{base::text_string(label), action, 0};
  };
  std::vector<MenuEntry> entries{entry(TextId::Replace, ConflictAnswer::Replace)};
  const bool several = view.total_items > 1;
  if (several) entries.push_back(entry(TextId::ReplaceAll, ConflictAnswer::ReplaceAll));
  entries.push_back(entry(TextId::Skip, ConflictAnswer::Skip));
  if (several) entries.push_back(entry(TextId::SkipAll, ConflictAnswer::SkipAll));
  entries.push_back(entry(TextId::Cancel, ConflictAnswer::Cancel));
  return entries;
}

namespace {

// " · {rate} · {time} left" once there is a rate; the time left only with a total.
std::string pace_text(const TransferView& view) {
  // The zero check also protects the division below.
  if (!view.byte_rate || *view.byte_rate == 0) return {};
  std::string text =
      " · " + base::text_format(TextId::TransferRate,
                                {{"size", transport::format_byte_size(*view.byte_rate)}});
  // Strictly more, because the unsigned subtraction would wrap once bytes_done passed the total;
  // at equality nothing is left to time.
  if (view.total_bytes && *view.total_bytes > view.bytes_done) {
    // Rounds up, so one remaining byte still counts as 1 s. With 1,500,000 bytes left at 100,000 a
    // second, 1,599,999 / 100,000 gives 15.
    const std::uint64_t seconds =
        (*view.total_bytes - view.bytes_done + *view.byte_rate - 1) / *view.byte_rate;
    text += " · ";
    text += base::text_format(TextId::TransferTimeLeft,
                              {{"time", transfer_progress_text({seconds, 0})}});
  }
  return text;
}

std::string running_text(const TransferView& view) {
  // A total of zero means the items are not counted yet, so this must come before the lines that
  // print counts.
  if (view.total_items == 0) return base::text_string(TextId::TransferGettingReady);
  // With neither a byte total nor a byte moved there is no amount to show, so the item counts
  // stand alone.
  if (!view.total_bytes && view.bytes_done == 0) return transfer_items_text(view);
  std::string amount = transfer_amount_text(view.bytes_done, view.total_bytes) + pace_text(view);
  // A single item needs no count beside its amount, unless something was skipped.
  if (view.total_items <= 1 && view.skipped_items == 0) return amount;
  std::string text = transfer_items_text(view);
  text += " · ";
  text += amount;
  return text;
}

}  // namespace

session::SessionNotice hand_off_card_notice(const TransferView& view, std::string_view name) {
  using session::NoticeKind;
  const auto named = [&](TextId id) { return base::text_format(id, {{"name", name}}); };
  return std::visit(
      base::Overloaded{
          [&](const status::Done&) {
            return session::session_notice(
                NoticeKind::HandOff, named(TextId::UploadedName),
                view.sent_paths.empty() ? std::nullopt : std::optional(view.sent_paths.front()),
                false);
          },
          [&](const status::Failed& failed) {
            return session::status_notice_new(NoticeKind::HandOff, session::NoticeTone::Failure,
                                              named(TextId::UploadFailed), failed.text, false);
          },
          [&](const status::Canceled&) {
            return session::session_notice(NoticeKind::HandOff, named(TextId::UploadCanceledName),
                                           std::nullopt, false);
          },
          [&](const auto&) {
            // Running and Asking both land here, as the states without an overload of their own,
            // so a card whose transfer waits for an answer still reads as uploading.
            session::SessionNotice running = session::session_notice(
                NoticeKind::HandOff, named(TextId::UploadingName), std::nullopt, false);
            // A missing total counts as 0, and the test below then gives a progress of 0 instead
            // of dividing by zero.
            const double total = static_cast<double>(view.total_bytes.value_or(0));
            return session::with_progress_fraction(
                running, total > 0
                             ? static_cast<float>(static_cast<double>(view.bytes_done) / total)
                             : 0.0f);
          },
      },
      view.status);
}

// Unlike transfer_state_text, this gives the details: which name is in the way, and the failure's
// own text.
std::string transfer_status_text(const TransferView& view) {
  return std::visit(
      base::Overloaded{
          [&](const status::Running&) { return running_text(view); },
          [](const status::Asking& asking) {
            return base::text_format(TextId::TransferAlreadyThere, {{"name", asking.subject}});
          },
          [&](const status::Done&) { return done_text(view); },
          [](const status::Failed& failed) { return failed.text; },
          [](const status::Canceled&) { return base::text_string(TextId::TransferCanceled); },
      },
      view.status);
}

}  // namespace vexa::app
