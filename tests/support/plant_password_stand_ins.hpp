#pragma once
// The devices the plant password asks about by key, as keys only, for test programs that do not
// link the families that register them: the Plim and Tarn blocks declaring plant_password_block
// (blocks), the call server and the Ossel servers declaring service_account (IP). Inline, so that
// a test program registers them once however many of its files include this.
#include "core/device_type.hpp"
#include "support/keyed_type.hpp"

namespace test {

inline constexpr wchar_t block_plim_key[] = L"block_plim";
inline constexpr wchar_t block_tarn_key[] = L"block_tarn";
inline constexpr wchar_t server_sip_key[] = L"server_sip";
inline constexpr wchar_t brakka_loc_key[] = L"brakka-loc";
inline constexpr wchar_t brakka_sip_key[] = L"brakka-sip";
inline const doc::device_type_registrar_t block_plim_stand_in(block_plim_key, &keyed_type<block_plim_key>,
                                                              {doc::capability_e::plant_password_block});
inline const doc::device_type_registrar_t block_tarn_stand_in(block_tarn_key, &keyed_type<block_tarn_key>,
                                                              {doc::capability_e::plant_password_block});
inline const doc::device_type_registrar_t server_sip_stand_in(server_sip_key, &keyed_type<server_sip_key>,
                                                              {doc::capability_e::service_account});
inline const doc::device_type_registrar_t brakka_loc_stand_in(brakka_loc_key, &keyed_type<brakka_loc_key>,
                                                              {doc::capability_e::service_account});
inline const doc::device_type_registrar_t brakka_sip_stand_in(brakka_sip_key, &keyed_type<brakka_sip_key>,
                                                              {doc::capability_e::service_account});

} // namespace test
