// AppClipboard: the system clipboard as the application writes and reads it (text, and images
// as PNG), and the desktop's primary selection. The window host implements it; the App owns it
// and calls it on the UI thread. Every read answers later, on the UI thread, never inside the
// call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::app {

class AppClipboard {
 public:
  using TextDone = std::function<void(std::optional<std::string>)>;
  using BytesDone = std::function<void(std::optional<std::vector<std::uint8_t>>)>;

  virtual ~AppClipboard() = default;
  // Replaces the clipboard's text; true when the system took it.
  virtual bool write_text(std::string_view text) = 0;
  // The clipboard's text with LF line ends; none when there is no text.
  virtual void read_text(TextDone done) = 0;
  // The media types on offer now: "text/plain" for text, "image/png" for any image.
  virtual std::vector<std::string> available_formats() = 0;
  // The content as the media type: a text type gives the text's UTF-8 bytes (as read_text),
  // "image/png" the PNG offered byte for byte, else any image converted to PNG. None for what
  // is not on offer and for any other type.
  virtual void read(std::string_view media_type, BytesDone done) = 0;
  // A file name the platform attaches to the content; none on this platform.
  virtual std::optional<std::string> content_file_name() { return std::nullopt; }
  // The primary selection: what a finished mouse selection sets and a middle click pastes.
  virtual void write_primary_text(std::string_view text) = 0;
  virtual void read_primary_text(TextDone done) = 0;
};

}  // namespace vexa::app
