#include "app/pages/session_details.h"

#include <variant>

#include "app/model/launcher.h"
#include "app/model/session_status.h"
#include "app/model/transfer_texts.h"
#include "base/overloaded.h"
#include "base/text.h"
#include "session/launch_labels.h"
#include "session/transport_session.h"

namespace vexa::app {

namespace {

using base::TextId;

enum Row : std::size_t { kType = 0, kHost = 1, kPort = 2, kUser = 3, kStatus = 4 };

std::string label(Row row) {
  return std::string(base::text_line(TextId::ConnectionInfoLabels, row));
}

const vexa::session::ShellKind* shell_of(const Session& s) {
  if (!s.origin) return nullptr;
  return std::get_if<vexa::session::ShellKind>(&s.origin->target);
}

std::string state_of(const Session& session, base::Instant now) {
  return session_status_line(session, now).status.value_or(std::string());
}

}  // namespace

bool has_session_details(const Session& session) {
  return session.kind == SessionKind::Terminal &&
         (session.ssh.has_value() || shell_of(session) != nullptr);
}

std::vector<std::pair<std::string, std::string>> session_detail_rows(const Session& session,
                                                                     base::Instant now) {
  std::vector<std::pair<std::string, std::string>> rows;
  if (!has_session_details(session)) return rows;
  if (const auto& ssh = session.ssh) {
    rows.emplace_back(label(kType), base::text_string(TextId::SshKind));
    rows.emplace_back(label(kHost), ssh->host);
    rows.emplace_back(label(kPort), std::to_string(ssh->port));
    rows.emplace_back(label(kUser), ssh->user);
    std::string status;
    if (session.transport != nullptr && session.transport->exited()) {
      status = state_of(session, now);
    } else if (!ssh->connected_at) {
      status = base::text_string(TextId::DetailsConnecting);
    } else {
      // A connect time after now counts as just connected.
      const std::uint64_t seconds =
          now > *ssh->connected_at ? (now - *ssh->connected_at).seconds : 0;
      status = base::text_format(TextId::ConnectedFor, {{"duration", duration_text(seconds)}});
    }
    rows.emplace_back(label(kStatus), std::move(status));
    return rows;
  }
  std::visit(base::Overloaded{
                 [&](const vexa::session::ContainerShell& shell) {
                   rows.emplace_back(label(kType), base::text_string(TextId::ContainerShellKind));
                   rows.emplace_back(label(kHost), shell.title);
                 },
                 [&](const vexa::session::ContainerLogs& logs) {
                   rows.emplace_back(label(kType), base::text_string(TextId::ContainerLogsKind));
                   rows.emplace_back(label(kHost), logs.title);
                 },
                 [&](const auto&) {
                   rows.emplace_back(label(kType), base::text_string(TextId::TerminalTitle));
                 },
             },
             *shell_of(session));
  rows.emplace_back(label(kStatus), state_of(session, now));
  return rows;
}

std::vector<FormField> SessionDetailsPage::form_fields() const {
  std::vector<FormField> out;
  for (const auto& [name, value] : rows_) {
    FormField field;
    field.kind = FormField::Kind::PlainValue;
    field.label = name;
    field.value = value;
    out.push_back(std::move(field));
  }
  return out;
}

}  // namespace vexa::app
