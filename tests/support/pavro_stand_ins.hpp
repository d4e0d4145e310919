#pragma once
// The three Pavro panels as keys only, declaring pavro_panel, for test programs that do not link
// the modular family that registers them: the code under test asks the panel's type for
// pavro_panel by key. Inline, so that a test program registers them once however many of its
// files include this.
#include "core/device_type.hpp"
#include "support/keyed_type.hpp"

namespace test {

inline constexpr wchar_t pavroa_key[] = L"plate-pavroa";
inline constexpr wchar_t pavrov_key[] = L"plate-pavrov";
inline constexpr wchar_t pavrov_plus_key[] = L"plate-pavrov-plus";
inline const doc::device_type_registrar_t pavroa_stand_in(pavroa_key, &keyed_type<pavroa_key>,
                                                          {doc::capability_e::pavro_panel});
inline const doc::device_type_registrar_t pavrov_stand_in(pavrov_key, &keyed_type<pavrov_key>,
                                                          {doc::capability_e::pavro_panel});
inline const doc::device_type_registrar_t pavrov_plus_stand_in(pavrov_plus_key, &keyed_type<pavrov_plus_key>,
                                                               {doc::capability_e::pavro_panel});

} // namespace test
