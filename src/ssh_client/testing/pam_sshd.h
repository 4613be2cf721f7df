// The options of an sshd that signs users in only by keyboard-interactive answers through PAM,
// where the test user's password is the answer.
#pragma once

#include "ssh_client/testing/sshd.h"

namespace vexa::test_support {

inline SshdOptions pam_password_options() {
  SshdOptions options;
  options.extra = {"AuthenticationMethods keyboard-interactive"};
  options.use_pam = true;
  options.keyboard_interactive = true;
  return options;
}

}  // namespace vexa::test_support
