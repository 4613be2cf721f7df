// The session details page: what a terminal session is (a local terminal, a container's shell or
// log stream, an SSH session), where it runs, as whom, and its status when the page opened. Its
// read-only rows, with a banner, also show a saved server that is not edited here.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/model/page.h"
#include "app/model/session.h"
#include "base/clock.h"

namespace vexa::app {

// Whether the session has details to show: terminals do; pages and browser panes do not.
[[nodiscard]] bool has_session_details(const Session& session);

// The (label, value) rows in order: Type, then Host, Port and User where they apply, then
// Status ("Connecting" or "Connected for {duration}" for SSH, else the session's state). Empty
// for a session without details.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> session_detail_rows(
    const Session& session, base::Instant now);

class SessionDetailsPage final : public Page {
 public:
  SessionDetailsPage(std::string title, std::vector<std::pair<std::string, std::string>> rows,
                     std::optional<Banner> banner = std::nullopt)
      : title_(std::move(title)), rows_(std::move(rows)), banner_(std::move(banner)) {}

  [[nodiscard]] std::string title() const override { return title_; }
  [[nodiscard]] std::optional<Banner> banner() const override { return banner_; }
  [[nodiscard]] std::vector<FormField> form_fields() const override;

 private:
  std::string title_;
  std::vector<std::pair<std::string, std::string>> rows_;
  std::optional<Banner> banner_;
};

}  // namespace vexa::app
