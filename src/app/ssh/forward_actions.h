// The action codes of the port forwards family, shared by the forwards list and the forward form.
// The list handles Toggle to DeleteConfirmed and Refresh; the form handles Delete,
// DeleteConfirmed, Save, SaveAndStart and the three choices; each ignores the other's codes.
#pragma once

#include <cstdint>

#include "app/model/page.h"

namespace vexa::app {

inline constexpr std::uint8_t kForwardsFamily = 6;

namespace forward_action {
// code             list                              form
inline constexpr std::uint8_t kToggle = 0;           // activating a row
inline constexpr std::uint8_t kStart = 1;            // row menu
inline constexpr std::uint8_t kStop = 2;             // row menu
inline constexpr std::uint8_t kStopAll = 3;          // button
inline constexpr std::uint8_t kCopyAddress = 4;      // row menu, Ctrl+C
inline constexpr std::uint8_t kOpenInBrowser = 5;    // row menu
inline constexpr std::uint8_t kTrustKey = 6;         // confirming the host-key question
inline constexpr std::uint8_t kAdd = 7;              // button
inline constexpr std::uint8_t kEdit = 8;             // row menu, F2
inline constexpr std::uint8_t kDelete = 9;           // row menu, Delete key    button
inline constexpr std::uint8_t kDeleteConfirmed = 10; // the question's answer   the question's answer
inline constexpr std::uint8_t kSave = 11;            //                         button
inline constexpr std::uint8_t kSaveAndStart = 12;    //                         button
inline constexpr std::uint8_t kRefresh = 13;         // F5, pull to refresh
inline constexpr std::uint8_t kChooseServer = 14;    //                         value: server id
inline constexpr std::uint8_t kChooseKind = 15;      //                         value: ForwardKind
inline constexpr std::uint8_t kChooseStarts = 16;    //                         value: 1 at launch
}  // namespace forward_action

[[nodiscard]] inline PageAction forward_page_action(std::uint8_t code, std::uint64_t value = 0) {
  return PageAction{kForwardsFamily, code, 0, 0, value};
}

}  // namespace vexa::app
