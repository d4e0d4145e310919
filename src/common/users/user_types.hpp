#pragma once
// The device types of users, user containers, cameras and camera selectors, of the plant
// root, of the "pozz-zefra" module and of the two fall-backs for devices the program does
// not know ("unknown", "unknown-tarn").
//
// Each type is a function-local singleton registered under its key (doc::typeinfo) by a
// static registrar of user_types.cpp; register_user_device_types links that file in.
// Their build wizards come from gui::make_user_type_wizard and gui::make_user_wizard (the
// plain build when those have none for the key).
#include <cstdint>

#include "core/categories.hpp"

namespace doc {

class document_t;
using vertex_handle_t = void*;

// Makes sure the eighteen types are in the registry (start-up and tests).
void register_user_device_types();

// The most cameras a camera selector holds (its camera-input pad).
inline constexpr std::uint32_t camera_selector_inputs = 4;

// The address category a badge group's address belongs in, from its place in the plant:
// 0 below a "users" container or an addressable node of address category 0, 3 below
// "block-ip", "sub-ip" or any other addressable node; -1 when no ancestor decides.
int badge_group_target_category(const document_t& document, vertex_handle_t group);

} // namespace doc
