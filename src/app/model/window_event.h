// WindowEvent: one input, size, paint or lifecycle event of the main window, as the window host
// produces it and hands it to the driver, and the records it carries (text input and IME,
// pointer, wheel, touch gestures, drops). Created and consumed on the UI thread; an event owns
// its texts and lists.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "app/model/key_event.h"

namespace vexa::app {

// Byte offsets into UTF-8 text.
struct ByteRange {
  std::size_t start = 0;
  std::size_t end = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

struct TextInput {
  struct CompositionStarted {
    friend bool operator==(const CompositionStarted&, const CompositionStarted&) = default;
  };
  // The composition so far; an empty text with no cursor ends what was shown.
  struct Preedit {
    std::string text;
    std::optional<ByteRange> cursor;

    friend bool operator==(const Preedit&, const Preedit&) = default;
  };
  // Text to insert: a finished composition, or characters no key press accounted for.
  struct Commit {
    std::string text;

    friend bool operator==(const Commit&, const Commit&) = default;
  };
  struct CompositionEnded {
    friend bool operator==(const CompositionEnded&, const CompositionEnded&) = default;
  };

  std::variant<CompositionStarted, Preedit, Commit, CompositionEnded> value;

  // Defaulted in window_event.cpp: the variant's comparison is instantiated there once.
  bool operator==(const TextInput&) const;
};

enum class PointerDevice : std::uint8_t {
  Mouse = 0,
  Touch = 1,
  Pen = 2,
};

struct PointerSource {
  PointerDevice device = PointerDevice::Mouse;
  std::uint64_t id = 0;  // the contact's pointer id for touch and pen; 0 for the mouse

  friend bool operator==(const PointerSource&, const PointerSource&) = default;
};

enum class PointerKind : std::uint16_t {
  LeftButton = 0,
  RightButton = 1,
  MiddleButton = 2,
  BackButton = 3,
  ForwardButton = 4,
  Entered = 8,
  Moved = 9,
  LeftWindow = 11,
};

struct PointPx {
  double x = 0;
  double y = 0;

  friend bool operator==(const PointPx&, const PointPx&) = default;
};

struct PointerEvent {
  std::optional<PointPx> position;  // client pixels; absent only when the mouse left the window
  PointerSource source;
  PointerKind kind = PointerKind::Moved;
  bool released = false;  // button kinds: true on release
  bool primary = true;    // always true for the mouse

  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

enum class WheelUnit : std::uint32_t {
  Steps = 0,   // wheel notches
  Pixels = 1,  // a touchpad's or precise wheel's distance, client pixels
};

enum class GestureKind : std::uint8_t {
  Pan = 0,
  Zoom = 1,
};

enum class GesturePhase : std::uint8_t {
  Began = 0,
  Changed = 1,
  Ended = 2,
  Cancelled = 3,
};

// A two-finger touch gesture step. Amounts are relative to the previous record and zero
// outside the Changed phase.
struct GestureRecord {
  GestureKind kind = GestureKind::Pan;
  GesturePhase phase = GesturePhase::Began;
  float dx = 0;     // pan: centroid movement, client pixels
  float dy = 0;
  double zoom = 0;  // zoom: spread ratio minus 1

  friend bool operator==(const GestureRecord&, const GestureRecord&) = default;
};

enum class DropFormat : std::uint8_t {
  Files = 0,
  Text = 1,
};

struct WindowEvent {
  struct CloseRequested {
    friend bool operator==(const CloseRequested&, const CloseRequested&) = default;
  };
  struct Resized {
    std::uint32_t width = 0;  // client pixels
    std::uint32_t height = 0;

    friend bool operator==(const Resized&, const Resized&) = default;
  };
  struct Moved {
    friend bool operator==(const Moved&, const Moved&) = default;
  };
  // The application reads the scale and size again.
  struct ScaleChanged {
    friend bool operator==(const ScaleChanged&, const ScaleChanged&) = default;
  };
  struct Visibility {
    bool visible = true;

    friend bool operator==(const Visibility&, const Visibility&) = default;
  };
  struct Focused {
    bool focused = false;

    friend bool operator==(const Focused&, const Focused&) = default;
  };
  struct ModifiersChanged {
    std::uint32_t modifiers = 0;  // bits of namespace modifier

    friend bool operator==(const ModifiersChanged&, const ModifiersChanged&) = default;
  };
  using Key = KeyEvent;
  using Text = TextInput;
  using Pointer = PointerEvent;
  struct Wheel {
    WheelUnit unit = WheelUnit::Steps;
    // Either unit: positive dx scrolls left, positive dy up (the wheel turned away from the
    // user, the fingers moved down on a touchpad with natural scrolling).
    float dx = 0;
    float dy = 0;
    // A GesturePhase: Changed for every notch; Ended when the fingers left the touchpad.
    std::uint8_t phase = 1;

    friend bool operator==(const Wheel&, const Wheel&) = default;
  };
  using Touch = GestureRecord;
  // A drag over the window, in client pixels.
  struct DragOver {
    double x = 0;
    double y = 0;

    friend bool operator==(const DragOver&, const DragOver&) = default;
  };
  // The window host sends a DragOver at the drop point first.
  struct FileDrop {
    std::optional<std::vector<std::string>> files;  // file URIs
    std::optional<std::string> text;
    DropFormat offered = DropFormat::Files;

    friend bool operator==(const FileDrop&, const FileDrop&) = default;
  };
  // An outgoing drag ended without a drop.
  struct DragEnded {
    std::uint64_t drag_number = 0;

    friend bool operator==(const DragEnded&, const DragEnded&) = default;
  };
  struct Paint {
    friend bool operator==(const Paint&, const Paint&) = default;
  };
  struct Destroyed {
    friend bool operator==(const Destroyed&, const Destroyed&) = default;
  };

  // The order is fixed: index() is the event's kind number.
  using Value = std::variant<CloseRequested, Resized, Moved, ScaleChanged, Visibility, Focused,
                             ModifiersChanged, Key, Text, Pointer, Wheel, Touch, DragOver, FileDrop,
                             DragEnded, Paint, Destroyed>;

  // Out of line, with the comparison: the variant's copies, moves and destruction are
  // instantiated once, in window_event.cpp, not in every file that includes this header.
  WindowEvent(const WindowEvent&);
  WindowEvent(WindowEvent&&) noexcept;
  WindowEvent& operator=(const WindowEvent&);
  WindowEvent& operator=(WindowEvent&&) noexcept;
  ~WindowEvent();
  template <class T>
    requires(!std::same_as<std::remove_cvref_t<T>, WindowEvent> && std::constructible_from<Value, T>)
  WindowEvent(T&& event) : value(std::forward<T>(event)) {}  // NOLINT: implicit by design

  Value value;

  // Defaulted in window_event.cpp: the variant's comparison is instantiated there once.
  bool operator==(const WindowEvent&) const;
};

static_assert(std::variant_size_v<WindowEvent::Value> == 17);
static_assert(std::equality_comparable<WindowEvent> && std::default_initializable<KeyEvent>);
static_assert(std::is_same_v<std::variant_alternative_t<7, WindowEvent::Value>, KeyEvent>);
static_assert(std::is_same_v<std::variant_alternative_t<15, WindowEvent::Value>, WindowEvent::Paint>);

}  // namespace vexa::app
