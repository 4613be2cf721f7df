// Reading event answers.
#include "containers/engine_event.h"

#include "containers/json_read.h"

namespace vexa::containers {

namespace json {
// Reads an event in two steps: parse_event() turns JSON text into a RawEvent and can fail, then
// to_engine_event() turns that into an EngineEvent and cannot. The field tables tie JSON keys to
// members and must stand before parse_event(), which uses them.
template <>
struct Fields<RawActor> {
  static constexpr auto list = std::tuple{Field{"ID", &RawActor::id}, Field{"Attributes", &RawActor::attributes}};
};
template <>
struct Fields<RawEvent> {
  static constexpr auto list = std::tuple{Field{"Type", &RawEvent::type}, Field{"Action", &RawEvent::action},
                                          Field{"Actor", &RawEvent::actor}, Field{"timeNano", &RawEvent::time_nano}};
};
}  // namespace json

std::expected<RawEvent, EngineError> parse_event(std::string_view text, std::string_view context) {
  auto tree = json::parse_tree(text);
  // Text that is not JSON and JSON that does not fit the record both end as BadAnswer with the
  // caller's context.
  auto raw = tree ? json::read_tree_record<RawEvent>(*tree) : std::nullopt;
  if (!raw) return std::unexpected(bad_answer(context));
  return std::move(*raw);
}

// An unlisted type leaves the kind at its default, but its text is kept.
EngineEvent to_engine_event(RawEvent&& raw) {
  EngineEvent event;
  if (raw.type == "container") {
    event.kind = EngineEventKind::Container;
  } else if (raw.type == "image") {
    event.kind = EngineEventKind::Image;
  } else if (raw.type == "network") {
    event.kind = EngineEventKind::Network;
  } else if (raw.type == "volume") {
    event.kind = EngineEventKind::Volume;
  }
  // Moved only after the comparisons above, which still need the text.
  event.type = std::move(raw.type);
  event.action = std::move(raw.action);
  event.actor_id = std::move(raw.actor.id);
  event.attributes = std::move(raw.actor.attributes);
  event.time = std::chrono::system_clock::time_point(std::chrono::nanoseconds(raw.time_nano < 0 ? 0 : raw.time_nano));
  return event;
}

}  // namespace vexa::containers
