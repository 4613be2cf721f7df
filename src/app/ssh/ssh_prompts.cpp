/*
 * Builds the host-key question and runs the sign-in page. One function writes the question's
 * lines, another joins them into a single message with its title and button, and both decide by
 * the variant in `prompt.kind`. The sign-in page keeps the typed text in its own field until
 * Connect, then moves it into the shared services under the server id. Only once it is stored does
 * the continuation choose the action that goes back to the caller.
 */
#include "app/ssh/ssh_prompts.h"

#include <string_view>
#include <utility>

#include "app/model/close_then.h"
#include "base/markup.h"
#include "base/overloaded.h"
#include "base/secret_buffer.h"
#include "base/text.h"

namespace vexa::app {

using base::TextId;

namespace {

// The port is hidden only when the number is 22 and the text really ends in ":22": "ann@box:22"
// becomes "ann@box", while "box:2222" stays whole.
std::string shown_host(const ssh_client::SshHostKeyPrompt& prompt) {
  constexpr std::string_view kDefaultPort = ":22";
  if (prompt.port == 22 && prompt.endpoint.ends_with(kDefaultPort)) {
    return prompt.endpoint.substr(0, prompt.endpoint.size() - kDefaultPort.size());
  }
  return prompt.endpoint;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    // The break goes before a line, not after it, so the message has no trailing newline.
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

}  // namespace

std::vector<std::string> host_key_prompt_text(const ssh_client::SshHostKeyPrompt& prompt) {
  std::vector<std::string> lines{base::text_format(TextId::HostKeyHost, {{"host", base::emphasize(shown_host(prompt))}})};
  // There is no catch-all handler here, so a new kind of host-key question does not compile until
  // it gets its own lines.
  std::visit(base::Overloaded{
                 [&](const ssh_client::HostKeyUnknown&) {
                   lines.push_back(base::text_format(TextId::HostKeyType, {{"keyType", prompt.key_type}}));
                   lines.push_back(base::text_format(TextId::HostKeyFingerprint, {{"fingerprint", prompt.fingerprint}}));
                   lines.emplace_back(base::text(TextId::TrustHostAdvice));
                 },
                 [&](const ssh_client::HostKeyChanged& changed) {
                   // The saved key comes from the variant's own data and the offered one from the
                   // prompt itself; mixing them up would show the user the wrong key as known.
                   lines.push_back(base::text_format(
                       TextId::HostKeySaved,
                       {{"keyType", changed.known_key_type}, {"fingerprint", changed.known_fingerprint}}));
                   lines.push_back(base::text_format(
                       TextId::HostKeyOffered, {{"keyType", prompt.key_type}, {"fingerprint", prompt.fingerprint}}));
                   lines.emplace_back(base::text(TextId::TrustNewKeyAdvice));
                 },
             },
             prompt.kind);
  return lines;
}

AppAction::Prompt build_host_key_prompt(const ssh_client::SshHostKeyPrompt& prompt,
                                        PromptAction confirm) {
  // This one flag picks the title, the button and the prompt's last member, so the three cannot
  // disagree.
  const bool changed = std::holds_alternative<ssh_client::HostKeyChanged>(prompt.kind);
  return AppAction::Prompt{
      base::text_string(changed ? TextId::HostKeyChangedTitle : TextId::TrustHostTitle),
      join_lines(host_key_prompt_text(prompt)),
      base::text_string(changed ? TextId::TrustNewKey : TextId::Trust), std::move(confirm),
      changed};
}

// The `services` argument is already moved from when the body runs, so the body must go through
// `services_`, which may not be null. The retry state is taken once here: a secret stored later by
// this page does not raise its banner.
SignInPage::SignInPage(std::shared_ptr<transport::SshServices> services, std::uint64_t server_id,
                       const std::string& server_name, SignInContinuation continuation)
    : title_(base::text_format(TextId::SignInTo, {{"name", server_name}})),
      services_(std::move(services)),
      server_id_(server_id),
      continuation_(std::move(continuation)) {
  // Only whether one is there matters; the copy wipes itself as it goes.
  retry_ = services_->remembered_secret(server_id_).has_value();
}

std::optional<Banner> SignInPage::banner() const {
  if (!retry_) return std::nullopt;
  return Banner{base::text_string(TextId::SignInRetry), Banner::kWarning};
}

std::vector<FormField> SignInPage::form_fields() const {
  FormField field;
  field.kind = FormField::Kind::TextInput;
  field.flags = FormField::kMasked;
  // Points into this page, so the returned field must not be used after the page is gone.
  field.input = &secret_;
  field.label = base::text(TextId::PasswordOrPassphrase);
  return {std::move(field)};
}

std::vector<FooterButton> SignInPage::buttons() const {
  return {FooterButton{PageAction{kSignInFamily, kSignInConnect},
                       base::text_string(TextId::Connect), FooterButton::kPrimary}};
}

AppAction SignInPage::handle_action(const PageAction& action, std::optional<std::size_t>) {
  // Connect on an empty field stores nothing and leaves the page open, so a secret remembered
  // earlier is not replaced by an empty one.
  if (action.tag != kSignInFamily || action.code != kSignInConnect || base::text_field_len(secret_) == 0) {
    return AppAction::None{};
  }
  // The order matters: the text is read before the field is cleared, and the SecretString is built
  // before the plain copy is wiped.
  std::string typed = base::text_field_text(secret_);
  base::text_field_clear(secret_);
  ssh_client::SecretString secret(typed);
  base::wipe_secret_text(typed);
  services_->remember_secret(server_id_, std::move(secret));
  // Runs after the secret is stored, so whoever tries again next can find it.
  return std::visit(base::Overloaded{
                        [](const sign_in::ReconnectSession& reconnect) {
                          return close_then(PageRequest::ReconnectSession{reconnect.session});
                        },
                        [](const sign_in::Leave&) -> AppAction { return AppAction::ClosePage{}; },
                        [](const sign_in::SetFlag& flag) -> AppAction {
                          // A null flag is skipped and the page still closes. Shared ownership
                          // keeps the bool alive even if the page waiting for it has gone.
                          if (flag.signed_in) *flag.signed_in = true;
                          return AppAction::ClosePage{};
                        },
                    },
                    continuation_);
}

}  // namespace vexa::app
