// Commands in a container, with and without a terminal.
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "base/runtime_thread.h"
#include "containers/engine_container.h"
#include "containers/exec_frames.h"
#include "containers/json_read.h"
#include "containers/request_texts.h"

namespace vexa::containers {

namespace {

using Json = nlohmann::json;

// The detach keys of a terminal: keys a shell rarely sees, so nothing typed detaches it.
constexpr std::string_view kDetachKeys = "ctrl-\\,ctrl-^,ctrl-_,ctrl-]";

// After the deadline the reader is cancelled and given this long to finish before it is left
// behind (a cancel wakes any read at once, so only a stuck system leaves it there).
constexpr auto kReaderGrace = std::chrono::milliseconds(500);

// Runs before anything is sent, so a refused text leaves no half-made command at the service. The
// first bad text decides the error.
std::expected<void, EngineError> check_request(const ExecRequest& request) {
  if (auto checked = check_texts(request.argv); !checked) return checked;
  if (auto checked = check_texts(request.env); !checked) return checked;
  for (const auto* text : {&request.working_folder, &request.user}) {
    // The first star gives the optional, the second its string; an unset field has nothing to
    // check.
    if (!*text) continue;
    if (auto checked = check_text(**text); !checked) return checked;
  }
  return {};
}

struct RawExecCreated {
  std::string id;
};

// What the reader of a command without a terminal collects, shared with the caller; the reader
// keeps it alive when the caller has given up waiting.
struct Collected {
  // Guards the fields below. The reader fills them all in one locked step at its end, so the
  // caller finds either nothing or the complete result.
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  std::string out, err;
  bool truncated = false;
  bool garbage = false;  // not the frame protocol, or cut off inside a frame
  // An errno value from the failed read; 0 means the stream ended without one.
  int error = 0;
};

// Appends what still fits under the cap. With 10 bytes of room and 25 bytes of data, 10 are kept
// and `truncated` is set; data that fits exactly does not set it. The inner min keeps the unsigned
// subtraction from wrapping.
void keep(std::string& into, std::string_view data, bool& truncated) {
  const std::size_t room = kMaxExecOutput - std::min(into.size(), kMaxExecOutput);
  if (data.size() > room) truncated = true;
  into.append(data.substr(0, room));
}

// Runs on the reader thread until the stream ends, fails or stops making sense. It gathers into
// locals and takes the lock only to publish, so the waiting caller is not held up by a blocked
// read.
void collect(const StdHandle& stream, Collected& collected) {
  std::string block(1 << 16, '\0');
  FrameDecoder decoder;
  std::string out, err;
  bool truncated = false, garbage = false;
  int error = 0;
  for (;;) {
    const auto got = stream->read(block);
    if (!got) {
      error = got.error();
      break;
    }
    if (*got == 0) {
      // An end inside a frame means lost data, unless our own cancel cut the stream there.
      garbage = !decoder.between_frames() && !stream->cancelled();
      break;
    }
    std::string_view input(block.data(), *got);
    // One block can hold several frames or only a piece of one; the decoder lives outside the read
    // loop so that it can carry a split frame into the next block.
    while (!input.empty()) {
      const auto step = decoder.next(input);
      if (!step) {
        garbage = true;
        break;
      }
      // Past the cap the data is dropped but reading goes on, so a talkative command is not stuck
      // on a full stream and can still reach its exit. Each of the two outputs has its own cap.
      keep(step->stream == FrameStream::Stdout ? out : err, step->data, truncated);
      input.remove_prefix(step->consumed);
    }
    if (garbage) break;
  }
  std::lock_guard lock(collected.mutex);
  collected.out = std::move(out);
  collected.err = std::move(err);
  collected.truncated = truncated;
  collected.garbage = garbage;
  collected.error = error;
  collected.done = true;
  collected.done_signal.notify_all();
}

}  // namespace

namespace json {
template <>
struct Fields<RawExecCreated> {
  static constexpr auto list = std::tuple{Field{"Id", &RawExecCreated::id}};
};
}  // namespace json

// Takes two requests: the first creates the command and yields its id, the second starts that id
// and turns its connection into the command's raw stream. One deadline covers both. The request's
// texts must have passed check_request() already.
std::expected<std::pair<std::shared_ptr<EngineProcess>, HttpStream>, EngineError> EngineContainer::start_exec(
    const ExecRequest& request, bool tty, const Deadline& deadline) const {
  Json body = {{"AttachStdin", tty},     {"AttachStdout", true}, {"AttachStderr", true},
               {"Tty", tty},             {"Cmd", request.argv},  {"Env", request.env}};
  if (tty) body["DetachKeys"] = kDetachKeys;
  // Unset options are left out of the body instead of being sent empty.
  if (request.working_folder) body["WorkingDir"] = *request.working_folder;
  if (request.user) body["User"] = *request.user;
  const auto segment = path_segment(id_);
  if (!segment) return std::unexpected(segment.error());
  auto created_stream =
      HttpStream::start(endpoint_->socket, "Exec", api_request("POST", "/containers/" + *segment + "/exec", &body), deadline);
  if (!created_stream) return std::unexpected(created_stream.error());
  const auto created_body = created_stream->read_all(kMaxAnswerBytes, deadline);
  if (!created_body) return std::unexpected(created_body.error());
  // The body is read before the status is judged, because a refusal carries its explanation there.
  if (created_stream->status() >= 300) {
    return std::unexpected(status_error("Exec", created_stream->status(), *created_body));
  }
  auto tree = json::parse_tree(*created_body);
  const auto created = tree ? json::read_tree_record<RawExecCreated>(*tree) : std::nullopt;
  if (!created || created->id.empty()) return std::unexpected(bad_answer("a command's id"));
  // A failure here is the service's fault, as the id came from its answer; for our own id above,
  // the error is passed on as it is.
  const auto exec_segment = path_segment(created->id);
  if (!exec_segment) return std::unexpected(bad_answer("a command's id"));

  const Json start = {{"Detach", false}, {"Tty", tty}};
  HttpRequest start_request = api_request("POST", "/exec/" + *exec_segment + "/start", &start);
  start_request.upgrade = true;
  auto stream = HttpStream::start(endpoint_->socket, "Exec", start_request, deadline);
  if (!stream) return std::unexpected(stream.error());
  // Only 101 (Switching Protocols) hands over the raw stream, so even a 200 counts as a failure
  // here.
  if (stream->status() != 101) {
    const auto answer = stream->read_all(65536, deadline);
    // If the explanation cannot be read, the status is still reported, with an empty text.
    return std::unexpected(status_error("Exec", stream->status(), answer ? std::string_view(*answer) : ""));
  }
  return std::pair{std::make_shared<EngineProcess>(endpoint_, created->id), std::move(*stream)};
}

std::expected<ExecOutput, EngineError> EngineContainer::exec(const ExecRequest& request, base::Duration timeout) const {
  // Fixed once at the start, so the requests, the output and the wait for the exit share one time
  // budget.
  const SteadyTime deadline = steady_after(timeout);
  if (auto checked = check_request(request); !checked) return std::unexpected(checked.error());
  auto started = start_exec(request, false, deadline);
  if (!started) return std::unexpected(started.error());
  auto& [process, stream] = *started;
  // Bytes of output can arrive together with the answer's head. They are taken out before the
  // connection is moved away and handed to the StreamHandle along with it.
  std::string early = stream.take_early_bytes();
  const auto handle = std::make_shared<StreamHandle>(std::move(stream).take_connection(), std::move(early));

  const auto collected = std::make_shared<Collected>();
  // The lambda copies both shared pointers, so the reader may safely outlive this call.
  const auto reading = base::start_plain_runtime_thread(
      "exec", [handle, collected] { collect(handle, *collected); });
  if (!reading) return std::unexpected(os_failure("Exec", reading.error().code.value()));

  std::unique_lock lock(collected->mutex);
  // The predicate covers a reader that finished before the wait began, as well as spurious
  // wake-ups.
  if (!collected->done_signal.wait_until(lock, deadline, [&] { return collected->done; })) {
    handle->cancel();
    // Bounded, so the call ends near its deadline even if the reader cannot.
    collected->done_signal.wait_for(lock, kReaderGrace, [&] { return collected->done; });
    // Reported even if the reader finishes within the grace time; output gathered so far is not
    // returned.
    return std::unexpected(os_failure("Exec", ETIMEDOUT));
  }
  if (collected->error != 0) return std::unexpected(os_failure("Exec", collected->error));
  if (collected->garbage) return std::unexpected(bad_answer(kBadHttp));
  // Running only fills the place until the real status is known below.
  ExecOutput output{std::move(collected->out), std::move(collected->err), process_status::Running{},
                    collected->truncated};
  lock.unlock();

  // The stream ends as the command does; the service may record the exit a moment later.
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - std::chrono::steady_clock::now());
  // Clamped at zero because the cast is to an unsigned type: -1 ns would otherwise become a wait
  // of centuries.
  const auto status = process->wait_exit(
      base::Duration::from_nanos(static_cast<std::uint64_t>(std::max<std::int64_t>(0, left.count()))));
  if (!status) return std::unexpected(status.error());
  // The output has ended but no exit was recorded in the time left, so this is a bad answer and
  // not a timeout.
  if (std::holds_alternative<process_status::Running>(*status)) return std::unexpected(bad_answer("a command's end"));
  output.status = *status;
  return output;
}

std::expected<EngineTtyProcess, EngineError> EngineContainer::exec_tty(const TtyExecRequest& request) const {
  if (request.rows == 0 || request.columns == 0) return std::unexpected(invalid("a terminal has no rows or columns"));
  if (auto checked = check_request(request.exec); !checked) return std::unexpected(checked.error());
  // This limit covers starting the command only; the session that follows may last longer.
  auto started = start_exec(request.exec, true, deadline_after(kRequestLimit));
  if (!started) return std::unexpected(started.error());
  auto& [process, stream] = *started;
  std::string early = stream.take_early_bytes();
  EngineTtyProcess tty{process, std::make_shared<StreamHandle>(std::move(stream).take_connection(), std::move(early))};
  // The first size can only be set once the command runs.
  if (auto resized = process->resize_tty(request.rows, request.columns); !resized) {
    // The caller gets no handle on this path, so the stream is cancelled here.
    tty.tty->cancel();
    return std::unexpected(resized.error());
  }
  return tty;
}

}  // namespace vexa::containers
