// PageEvent's alternatives: the results of page tasks, file-page requests, container jobs,
// catalog readings and password keeping, transfer updates, and pickers' answers.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <variant>

#include "app/model/page.h"
#include "app/model/picker_outcome.h"
#include "app/model/remote_page_events.h"
#include "machine/job_outcome.h"
#include "transport/server_catalog.h"

namespace vexa::app {

// A finished background task addressed to pages; a page that recognises it as its own moves it
// out (the caller then sees the slot empty). The worker that made it names the request it
// answers, so a page drops results of requests it has renewed.
struct PageTaskResult {
  std::uint64_t request = 0;
  std::expected<std::string, std::string> outcome;
};
// An outcome of a container job, under the job's request number.
struct ContainerJobResult {
  std::uint64_t request = 0;
  machine::JobOutcome outcome;
};
// The SSH catalog as a worker read it, under the request's number.
struct ServerListResult {
  std::uint64_t request = 0;
  std::expected<transport::ServerListing, std::string> listing;
};
// Whether the secret store kept a saved server's password, under the request's number; the error
// is the user text of why not.
struct PasswordKeptResult {
  std::uint64_t request = 0;
  std::expected<void, std::string> kept;
};

}  // namespace vexa::app
