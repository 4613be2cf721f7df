// The hand-off page: files another program handed to vexa (a file manager's "Open with", or a
// second start with file names). It lists them, shows one at a time with its preview (the
// picture, or the head of a text file) and the caption "{index} of {count} · {name}", and
// offers to paste their paths, shell-quoted, into the active terminal, or to send them to the
// home folder of the server of an open SSH tab.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/page.h"
#include "app/pages/image_file_preview.h"
#include "transport/transfer_job.h"

namespace vexa::app {

inline constexpr std::uint8_t kHandOffFamily = 16;

enum class HandOffCode : std::uint8_t {
  PastePaths = 0,
  Send = 1,
  Previous = 2,
  Next = 3,
  Show = 4
};

// A server the files can go to, by the label its tab shows.
struct HandOffServer {
  std::string label;
  std::shared_ptr<const transport::TransferServer> server;
};

// The head of a text file for a preview: at most this many bytes are read and this many lines
// shown; a file with a NUL, a control character other than tab and line ends, or bytes that are
// no UTF-8 gives none, as does a larger file.
inline constexpr std::uint64_t kTextPreviewLimit = 65'536;
inline constexpr std::size_t kTextPreviewLines = 16;
[[nodiscard]] std::optional<std::string> text_file_head(const std::string& path);

class HandOffPage final : public Page {
 public:
  // files: regular files, in the order they were handed over.
  HandOffPage(std::vector<transport::LocalItem> files, std::vector<HandOffServer> servers,
              PictureDecoder decode);

  [[nodiscard]] std::string title() const override;
  [[nodiscard]] std::optional<std::string> subtitle() const override { return caption_; }
  [[nodiscard]] std::optional<Banner> banner() const override { return banner_; }
  [[nodiscard]] std::vector<ListItem> list_items() const override;
  [[nodiscard]] std::string empty_message() const override;
  [[nodiscard]] std::optional<std::string> description() const override { return text_head_; }
  [[nodiscard]] PreviewImage preview_image() const override { return picture_; }
  [[nodiscard]] std::optional<std::string> preview_placeholder() const override;
  [[nodiscard]] std::vector<FooterButton> buttons() const override;
  [[nodiscard]] PageAction item_action(std::size_t row) const override;
  [[nodiscard]] AppAction handle_action(const PageAction& action,
                                        std::optional<std::size_t> selection) override;

  // Files handed over while the page is open join its list (a path it lists already is not
  // listed twice), the first of them shown; the servers become those of the SSH tabs open now.
  void hand_over(std::vector<transport::LocalItem> files, std::vector<HandOffServer> servers);

  [[nodiscard]] std::size_t current() const { return current_; }

 private:
  // The banner that tells how to send: none while a server is offered.
  void offer_servers(std::vector<HandOffServer> servers);
  // Shows file i: its preview and, with two or more files, the caption.
  void show(std::size_t index);

  std::vector<transport::LocalItem> files_;
  std::vector<HandOffServer> servers_;
  PictureDecoder decode_;
  std::size_t current_ = 0;
  PreviewImage picture_;
  std::optional<std::string> text_head_;
  std::optional<std::string> caption_;
  std::optional<Banner> banner_;
};

}  // namespace vexa::app
