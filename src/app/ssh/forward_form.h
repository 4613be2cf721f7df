// The forward form: adds one port forward or edits a saved one. It leaves its outcome in the
// list's shared cell and closes; every failure stays on the form as its banner.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/page.h"
#include "app/ssh/forwards_page.h"
#include "base/text_field.h"
#include "transport/saved_forward.h"
#include "transport/server_catalog.h"

namespace vexa::transport {
class SshServices;
}

namespace vexa::app {

struct ForwardFormSetup {
  std::vector<transport::ServerListEntry> servers;  // as listed when the form opened
  transport::SavedForward forward;                  // id 0: a new forward
  bool running = false;                             // starting or on when the form opened
};

class ForwardForm final : public Page {
 public:
  // The form's fields, in order; Goes to is left out for a proxy.
  enum class Field : std::uint8_t { Server = 0, Type = 1, Port = 2, GoesTo = 3, Name = 4, Starts = 5 };

  ForwardForm(std::shared_ptr<transport::SshServices> services, std::shared_ptr<ForwardsShared> shared,
              ForwardFormSetup setup);

  std::string title() const override;
  std::optional<std::string> description() const override;
  std::optional<Banner> banner() const override;
  std::vector<FormField> form_fields() const override;
  std::optional<std::vector<FieldChoice>> field_choices(std::size_t field) const override;
  base::TextField* text_field_mut(std::size_t field) override;
  std::vector<FooterButton> buttons() const override;
  AppAction handle_action(const PageAction& action, std::optional<std::size_t> selection) override;

  // The id the next save edits: 0 until the first save stores the forward.
  [[nodiscard]] std::uint64_t forward_id() const { return forward_id_; }

 private:
  [[nodiscard]] std::vector<Field> fields() const;
  [[nodiscard]] AppAction save(bool start);

  std::shared_ptr<transport::SshServices> services_;
  std::shared_ptr<ForwardsShared> shared_;
  std::vector<transport::ServerListEntry> servers_;
  base::TextField port_text_;
  base::TextField destination_text_;
  base::TextField name_text_;
  std::optional<std::string> message_;
  std::uint64_t forward_id_ = 0;
  std::uint64_t server_id_ = 0;
  transport::ForwardKind kind_ = transport::ForwardKind::Local;
  bool start_on_launch_ = false;
  bool running_ = false;
};

}  // namespace vexa::app
