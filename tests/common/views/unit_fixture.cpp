// Device types of the unit view's tests that the shared views fixture does not register.
#include "common/core/doc_fixture.hpp"
#include "core/device_type.hpp"

namespace unit_test {
namespace {

template <const wchar_t* Key, std::uint32_t Kind>
doc::device_type_info_t* make_type()
{
    static test::test_type_t type(Key, Kind);
    return &type;
}

constexpr wchar_t plate_ip_key[] = L"plate_ip_a";
constexpr wchar_t plate_tarn_key[] = L"plate_tarn_a";
constexpr wchar_t porter_tarn_key[] = L"porter-tarn";
constexpr wchar_t door_key[] = L"door-module";
const doc::device_type_registrar_t register_plate_ip(plate_ip_key, &make_type<plate_ip_key, doc::system_kind_plim>);
const doc::device_type_registrar_t register_plate_tarn(plate_tarn_key,
                                                       &make_type<plate_tarn_key, doc::system_kind_tarn>);
const doc::device_type_registrar_t register_porter_tarn(porter_tarn_key,
                                                        &make_type<porter_tarn_key, doc::system_kind_user>);
const doc::device_type_registrar_t register_door(door_key, &make_type<door_key, doc::system_kind_independent>);

} // namespace
} // namespace unit_test
