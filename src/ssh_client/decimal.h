// parse_decimal for the SSH side; the rule itself lives in base.
#pragma once

#include "base/decimal.h"

namespace vexa::ssh_client {

using base::parse_decimal;

}  // namespace vexa::ssh_client
