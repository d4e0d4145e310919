#include "users/user_types.hpp"

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "core/address_ranges.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/offered_types.hpp"
#include "core/document_upgrade.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/update_strategy.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/encryption.hpp"
#include "users/type_wizards.hpp"
#include "users/user_wizards.hpp"

namespace doc {

// ---- what the types of this file add to the framework's helpers -------------------------------

// Where a type's build wizard comes from.
enum class user_wizard_source_e {
    plain_e,  // the plain build (no dialog)
    type_e,   // gui::make_user_type_wizard (the description-and-count pages)
    user_e,   // gui::make_user_wizard (units and user containers)
};

struct user_type_pad_t {
    plant::category_t category;
    std::uint32_t capacity;
};

// The behaviour of one type besides its catalogue record.
struct user_type_profile_t {
    std::uint32_t kind = 0;                     // kind word; 0 keeps the helper's own
    std::vector<plant::category_t> drops;       // drop categories; none: no drop handler
    std::vector<plant::category_t> attach;      // attach categories of the node, in order
    std::vector<user_type_pad_t> pads;          // own pads of the node, in order
    user_wizard_source_e wizard = user_wizard_source_e::plain_e;
    update_strategy_t& (*strategy)() = nullptr; // null: the plain strategy
};

namespace {

update_strategy_t& user_types_plain_strategy() { return update_strategy_t::instance(); }

system_kind_t user_types_kind_of(std::uint32_t word)
{
    system_kind_t kind;
    kind.bits_[0] = word;
    return kind;
}

plant::category_mask_t user_types_mask_of(const std::vector<plant::category_t>& categories)
{
    plant::category_mask_t mask;
    for (plant::category_t category : categories)
        mask.set(static_cast<unsigned>(category));
    return mask;
}

// The decrypted code has between `low` and `high` characters (an empty text has none).
bool user_types_code_length_in(const std::wstring& stored, std::size_t low, std::size_t high)
{
    const std::wstring clear = stored.empty() ? std::wstring() : vfs::decrypt_text(stored);
    return clear.size() >= low && clear.size() <= high;
}

} // namespace

// The common part of the types below. DeviceType provides descriptor(), profile() and
// make_node(type, init) (the node object, or null when the type builds none).
template <class DeviceType, const wchar_t* KEY,
          template <class, const wchar_t*, class> class Helper = type_helper_t>
class user_type_t : public Helper<DeviceType, KEY, build_wizard_t> {
    using base_t = Helper<DeviceType, KEY, build_wizard_t>;

public:
    user_type_t() : base_t(DeviceType::descriptor()) {}

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override
    {
        const user_type_profile_t& profile = DeviceType::profile();
        if (profile.drops.empty())
            return nullptr;
        return new dragndrop_handler_add_t(&document, this, user_types_mask_of(profile.drops));
    }

    vertex_handle_t create_node(document_t& document, const node_init_t& init) override
    {
        return create_own_node(document, init);
    }

    // The node, its attach categories in order, then its own pads in order (colour 2).
    vertex_handle_t create_own_node(document_t& document, const node_init_t& init)
    {
        boost::shared_ptr<plant::node_t> node = DeviceType::make_node(this, init);
        if (!node)
            return nullptr;
        vertex_handle_t vertex = document.add_vertex(node);
        const user_type_profile_t& profile = DeviceType::profile();
        for (plant::category_t category : profile.attach)
            node->add_attach_category(category);
        for (const user_type_pad_t& pad : profile.pads) {
            vertex_handle_t pad_vertex = document.add_vertex(boost::make_shared<plant::pad_t>(pad.category, pad.capacity));
            document.add_edge(vertex, pad_vertex, 0, plant::own_pad_color_e);
        }
        return vertex;
    }

    build_wizard_t* make_build_wizard() override
    {
        build_wizard_t* wizard = nullptr;
        switch (DeviceType::profile().wizard) {
        case user_wizard_source_e::type_e:
            wizard = gui::make_user_type_wizard(KEY);
            break;
        case user_wizard_source_e::user_e:
            wizard = gui::make_user_wizard(KEY);
            break;
        case user_wizard_source_e::plain_e:
            break;
        }
        return wizard ? wizard : new build_wizard_t();
    }

    system_kind_t get_system_kind() const override
    {
        const std::uint32_t word = DeviceType::profile().kind;
        return word ? user_types_kind_of(word) : base_t::get_system_kind();
    }

    update_strategy_t& get_update_strategy() const override
    {
        auto strategy = DeviceType::profile().strategy;
        return strategy ? strategy() : user_types_plain_strategy();
    }
};

using plant::category_t;
using wizard_e = user_wizard_source_e;
namespace strategies = details;

// Declares a type class with its record, its profile and its node maker.
#define LZ_USER_TYPE_CLASS(name, key, helper)                                                                     \
    class device_type_##name##_t : public user_type_t<device_type_##name##_t, typeinfo::key, helper> {           \
    public:                                                                                                      \
        static const device_descriptor_t& descriptor();                                                          \
        static const user_type_profile_t& profile();                                                             \
        static boost::shared_ptr<plant::node_t> make_node(device_type_info_t* type, const node_init_t& init);   \
        LZ_USER_TYPE_OVERRIDES_##name                                                                            \
    };

// Own overrides of some types.
#define LZ_USER_TYPE_OVERRIDES_badge_group void before_allocation(document_t& document, vertex_handle_t vertex) override;
#define LZ_USER_TYPE_OVERRIDES_badge_user                                                                         \
    bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override;        \
    std::wstring get_identifier_hint(const std::wstring& identifier, const document_t* document) const override;
#define LZ_USER_TYPE_OVERRIDES_camera
#define LZ_USER_TYPE_OVERRIDES_camerasel01 vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
#define LZ_USER_TYPE_OVERRIDES_camerasel vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
#define LZ_USER_TYPE_OVERRIDES_devroot
#define LZ_USER_TYPE_OVERRIDES_gsm_user_code                                                                      \
    bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override;        \
    std::wstring get_identifier_hint(const std::wstring& identifier, const document_t* document) const override;
#define LZ_USER_TYPE_OVERRIDES_gsm_user_plate
#define LZ_USER_TYPE_OVERRIDES_gsm_user_telephone
#define LZ_USER_TYPE_OVERRIDES_gsm_users vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
#define LZ_USER_TYPE_OVERRIDES_ip_camera
#define LZ_USER_TYPE_OVERRIDES_pozz_zefra
#define LZ_USER_TYPE_OVERRIDES_unknown
#define LZ_USER_TYPE_OVERRIDES_unknown_tarn
#define LZ_USER_TYPE_OVERRIDES_user_marlo
#define LZ_USER_TYPE_OVERRIDES_user_gsm
#define LZ_USER_TYPE_OVERRIDES_users vertex_handle_t create_node(document_t& document, const node_init_t& init) override;
#define LZ_USER_TYPE_OVERRIDES_pilka_multi_user \
    bool is_valid_identifier(const std::wstring& identifier, const document_t* document) const override;

LZ_USER_TYPE_CLASS(badge_group, badge_group, type_helper_t)
LZ_USER_TYPE_CLASS(badge_user, badge_user, type_helper_t)
LZ_USER_TYPE_CLASS(camera, camera, type_helper_t)
LZ_USER_TYPE_CLASS(camerasel01, camerasel01, type_helper_tarn_t)
LZ_USER_TYPE_CLASS(camerasel, camerasel, type_helper_plim_t)
LZ_USER_TYPE_CLASS(devroot, devroot, type_helper_t)
LZ_USER_TYPE_CLASS(gsm_user_code, gsm_user_code, type_helper_t)
LZ_USER_TYPE_CLASS(gsm_user_plate, gsm_user_plate, type_helper_t)
LZ_USER_TYPE_CLASS(gsm_user_telephone, gsm_user_telephone, type_helper_t)
LZ_USER_TYPE_CLASS(gsm_users, gsm_users, type_helper_t)
LZ_USER_TYPE_CLASS(ip_camera, ip_camera, type_helper_t)
LZ_USER_TYPE_CLASS(pozz_zefra, pozz_zefra, type_helper_plim_t)
LZ_USER_TYPE_CLASS(unknown, unknown, type_helper_plim_t)
LZ_USER_TYPE_CLASS(unknown_tarn, unknown_tarn, type_helper_tarn_t)
LZ_USER_TYPE_CLASS(user_marlo, user_marlo, type_helper_t)
LZ_USER_TYPE_CLASS(user_gsm, gsm_user, type_helper_t)
LZ_USER_TYPE_CLASS(users, users, type_helper_t)
LZ_USER_TYPE_CLASS(pilka_multi_user, pilka_multi_user, type_helper_t)

#undef LZ_USER_TYPE_CLASS

// ---- records, profiles and nodes ------------------------------------------------------------------

namespace {

// Node makers by class.
template <class Node>
boost::shared_ptr<plant::node_t> user_types_named(device_type_info_t* type, const node_init_t& init)
{
    return boost::make_shared<Node>(init.name, type);
}

// Classes that take the record's identifier text in their constructor.
template <class Node>
boost::shared_ptr<plant::node_t> user_types_identified(device_type_info_t* type, const node_init_t& init)
{
    return boost::make_shared<Node>(init.name, type, init.identifier);
}

// The pads of the user containers and of the units.
const std::vector<user_type_pad_t> user_types_container_pads = {
    {plant::tarnusers_e, 100}, {plant::porters_tarn_e, 1}, {plant::cvgroup_e, 16}, {plant::user_visible_e, 64}};
const std::vector<category_t> user_types_container_attach = {plant::tarnsubline_e, plant::tarnupline_e,
                                                             plant::user_group_e,  plant::user_visible_e,
                                                             plant::selfact_e,     plant::badge_reader_e};
const std::vector<category_t> user_types_unit_attach = {plant::tarnusers_e,    plant::calls_e,
                                                        plant::user_group_e,   plant::user_visible_e,
                                                        plant::badge_reader_e, plant::address_alloc_e};
const std::vector<category_t> user_types_selector_attach_tail = {plant::address_alloc_e, plant::inclusion_e};

constexpr std::uint32_t user_kind = system_kind_independent | system_kind_user;            // 0x18
constexpr std::uint32_t code_user_kind = user_kind | system_kind_code_carrier;             // 0x58

update_strategy_t& user_types_plates_two_levels() { return strategies::update_strategy_plates_t::instance_two_levels(); }
update_strategy_t& user_types_plates() { return strategies::update_strategy_plates_t::instance(); }
update_strategy_t& user_types_edge_owner() { return strategies::update_strategy_edge_owner_t::instance_b(); }
update_strategy_t& user_types_owner() { return strategies::update_strategy_owner_t::instance(); }
update_strategy_t& user_types_srv_only() { return strategies::update_strategy_srv_only_t::instance(); }
update_strategy_t& user_types_marlo() { return strategies::update_strategy_user_marlo_t::instance(); }
update_strategy_t& user_types_badge() { return strategies::update_strategy_badge_user_t::instance(); }
update_strategy_t& user_types_pilka() { return strategies::update_strategy_pilka_multi_user_t::instance(); }

} // namespace

// Defines the record, the profile and the node maker of a type.
#define LZ_USER_TYPE_DATA(name, record, maker, ...)                                                            \
    const device_descriptor_t& device_type_##name##_t::descriptor()                                           \
    {                                                                                                          \
        static const device_descriptor_t descriptor_record record;                                            \
        return descriptor_record;                                                                              \
    }                                                                                                          \
    const user_type_profile_t& device_type_##name##_t::profile()                                              \
    {                                                                                                          \
        static const user_type_profile_t profile_record{__VA_ARGS__};                                         \
        return profile_record;                                                                                 \
    }                                                                                                          \
    boost::shared_ptr<plant::node_t> device_type_##name##_t::make_node(device_type_info_t* type,              \
                                                                       const node_init_t& init)               \
    {                                                                                                          \
        return maker(type, init);                                                                              \
    }

namespace {
boost::shared_ptr<plant::node_t> user_types_none(device_type_info_t*, const node_init_t&) { return nullptr; }
} // namespace

// Records: {icon, model text, description, code text, product code}. Profiles: {kind word,
// drops, attach categories, own pads, wizard, strategy}.
LZ_USER_TYPE_DATA(badge_group, ({L"badgegroup.ico", L"User group", L"", L"", 0}),
                  user_types_named<plant::node_addressable_t>, user_kind, {plant::cvgroup_e},
                  {plant::cvgroup_e, plant::address_alloc_e, plant::badge_reader_e}, {{plant::badge_group_e, 2048}},
                  wizard_e::type_e, nullptr)
LZ_USER_TYPE_DATA(badge_user, ({L"badge.ico", L"User", L"Proximity key tag or card", L"", 254}),
                  user_types_identified<plant::node_badge_user_t>, code_user_kind, {plant::badge_group_e},
                  {plant::badge_group_e, plant::user_visible_e}, {}, wizard_e::type_e, &user_types_badge)
LZ_USER_TYPE_DATA(camera, ({L"camera.ico", L"Camera", L"A generic PAL camera", L"", 0}),
                  user_types_named<plant::node_camera_t>, system_kind_independent, {plant::plimcamera_in_e},
                  {plant::plimcamera_in_e}, {{plant::plate_jw16e_e, 2}}, wizard_e::type_e,
                  &user_types_plates_two_levels)
LZ_USER_TYPE_DATA(camerasel01, ({L"moduledin.ico", L"Camera selector QMB/01", L"4 Cameras selector Tarn", L"B1", 0}),
                  user_types_identified<plant::node_camera_selector_t>, 0, {plant::tarnplate_e},
                  {plant::tarnplate_e, plant::address_alloc_e, plant::inclusion_e},
                  {{plant::plimcamera_in_e, camera_selector_inputs}}, wizard_e::type_e, &user_types_edge_owner)
LZ_USER_TYPE_DATA(camerasel, ({L"moduledin.ico", L"Camera selector QMB/08", L"4 Cameras selector Zefra", L"", 4}),
                  user_types_identified<plant::node_camera_selector_t>, 0, {plant::video_in_e},
                  {plant::video_in_e, plant::address_alloc_e, plant::inclusion_e},
                  {{plant::plimcamera_in_e, camera_selector_inputs}}, wizard_e::type_e, &user_types_plates)
LZ_USER_TYPE_DATA(devroot, ({L"plant.ico", L"Devices", L"", L"", 0}), user_types_none, system_kind_independent, {},
                  {}, {}, wizard_e::plain_e, nullptr)
LZ_USER_TYPE_DATA(gsm_user_code, ({L"badge.ico", L"User Code", L"", L"", 0}),
                  user_types_named<plant::node_gsm_code_user_t>, code_user_kind, {plant::gsm_code_input_e},
                  {plant::badge_group_e, plant::user_visible_e}, {}, wizard_e::type_e, &user_types_owner)
LZ_USER_TYPE_DATA(gsm_user_plate, ({L"badge.ico", L"Dial to open", L"", L"", 0}),
                  user_types_named<plant::node_gsm_phone_user_t>, code_user_kind, {plant::gsm_badge_group_e},
                  {plant::gsm_badge_group_e, plant::user_visible_e}, {}, wizard_e::type_e, &user_types_owner)
LZ_USER_TYPE_DATA(gsm_user_telephone, ({L"badge.ico", L"User Telephone", L"", L"", 0}),
                  user_types_named<plant::node_gsm_phone_user_t>, code_user_kind, {plant::badge_group_e},
                  {plant::badge_group_e, plant::user_visible_e}, {}, wizard_e::type_e, &user_types_owner)
LZ_USER_TYPE_DATA(gsm_users, ({L"users.ico", L"Sub-block", L"", L"", 0}), user_types_named<plant::node_named_t>,
                  user_kind, {plant::tarnsubline_e, plant::tarnupline_e}, user_types_container_attach,
                  user_types_container_pads, wizard_e::user_e, &user_types_srv_only)
LZ_USER_TYPE_DATA(ip_camera, ({L"camera.ico", L"IP Camera", L"A generic IP camera", L"", 0}),
                  user_types_named<plant::node_ip_camera_t>, system_kind_independent, {plant::ip_camera_e},
                  {plant::ip_camera_e}, {}, wizard_e::plain_e, nullptr)
LZ_USER_TYPE_DATA(pozz_zefra, ({L"moduledin.ico", L"POZZ-ZEFRA", L"", L"", 9}),
                  user_types_identified<plant::node_physical_t>, 0, {}, {}, {}, wizard_e::plain_e, nullptr)
LZ_USER_TYPE_DATA(unknown, ({L"unknown.ico", L"Unknown device", L"", L"", 256}),
                  user_types_identified<plant::node_physical_t>, 0, {}, {}, {}, wizard_e::plain_e, nullptr)
LZ_USER_TYPE_DATA(unknown_tarn, ({L"unknown.ico", L"Unknown Tarn device", L"", L"FF", 0}),
                  user_types_identified<plant::node_physical_t>, 0, {}, {}, {}, wizard_e::plain_e, nullptr)
LZ_USER_TYPE_DATA(user_marlo, ({L"user.ico", L"Unit", L"", L"", 0}), user_types_named<plant::node_user_marlo_t>,
                  user_kind, {plant::tarnusers_e}, user_types_unit_attach,
                  {{plant::tarnreceiver_e, 30}, {plant::badge_group_e, 16}}, wizard_e::user_e, &user_types_marlo)
LZ_USER_TYPE_DATA(user_gsm, ({L"user.ico", L"GSM Unit", L"", L"", 0}), user_types_named<plant::node_user_marlo_t>,
                  user_kind, {plant::tarnusers_e}, user_types_unit_attach, {{plant::badge_group_e, 5}},
                  wizard_e::user_e, &user_types_marlo)
LZ_USER_TYPE_DATA(users, ({L"users.ico", L"Sub-block", L"", L"", 0}), user_types_named<plant::node_named_t>,
                  user_kind, {plant::tarnsubline_e, plant::tarnupline_e}, user_types_container_attach,
                  user_types_container_pads, wizard_e::user_e, &user_types_srv_only)
LZ_USER_TYPE_DATA(pilka_multi_user, ({L"newname.ico", L"Additional name", L"", L"", 0}),
                  user_types_identified<plant::node_pilka_multi_user_t>, user_kind, {plant::badge_group_e},
                  {plant::badge_group_e, plant::user_visible_e}, {}, wizard_e::type_e, &user_types_pilka)

#undef LZ_USER_TYPE_DATA

// ---- own overrides ------------------------------------------------------------------------------

namespace {

// The hint of the types whose identifier is a badge or access code.
std::wstring user_types_code_hint() { return translate(L"RFID must be between 4 and 8 bytes"); }

// A count of cameras above what a selector holds is refused before anything is made.
void user_types_check_camera_count(const node_init_t& init)
{
    if (init.value < 0 || static_cast<std::uint32_t>(init.value) > camera_selector_inputs)
        throw_document_exception(format_t(translate(L"A camera selector holds at most %1 cameras")) %
                                 camera_selector_inputs);
}

// Hangs `init.value` new cameras, "Camera 1", "Camera 2" ..., on the selector's camera pad.
void user_types_add_cameras(document_t& document, vertex_handle_t selector, const node_init_t& init)
{
    if (init.value <= 0)
        return;
    device_type_info_t& camera_type = registered_device_type(typeinfo::camera);
    vertex_handle_t pad = document.plant_.find_pad(selector, plant::plimcamera_in_e);
    for (int i = 1; i <= init.value; ++i) {
        node_init_t camera;
        camera.name = std::wstring(translate(L"Camera")) + L" " + format_number(static_cast<std::uint32_t>(i), 10);
        vertex_handle_t vertex = camera_type.create_node(document, camera);
        document.add_edge(pad, vertex, 0, plant::attach_color_e);
    }
}

} // namespace

void device_type_badge_group_t::before_allocation(document_t& document, vertex_handle_t vertex)
{
    const int target = badge_group_target_category(document, vertex);
    if (target < 0)
        return;
    auto* group = dynamic_cast<plant::node_addressable_t*>(&document.plant_.data(vertex));
    if (!group)
        return;
    const unsigned category = static_cast<unsigned>(target);
    const std::uint32_t start = plant::addresses::get_category_start(category);
    const std::uint32_t address = group->get_address();
    if (plant::addresses::get_address_category(address) == category && address != start)
        return;
    auto setter = [](plant::node_addressable_t& node, std::uint32_t value) {
        const std::uint32_t previous = node.get_address();
        node.set_address(value);
        return previous;
    };
    document.run_command(
        std::make_shared<command_value_update_t<plant::node_addressable_t, std::uint32_t>>(vertex, setter, start));
}

bool device_type_badge_user_t::is_valid_identifier(const std::wstring& identifier, const document_t*) const
{
    return user_types_code_length_in(identifier, 4, 16);
}

std::wstring device_type_badge_user_t::get_identifier_hint(const std::wstring&, const document_t*) const
{
    return user_types_code_hint();
}

bool device_type_gsm_user_code_t::is_valid_identifier(const std::wstring& identifier, const document_t*) const
{
    return user_types_code_length_in(identifier, 4, 8);
}

std::wstring device_type_gsm_user_code_t::get_identifier_hint(const std::wstring&, const document_t*) const
{
    return user_types_code_hint();
}

namespace {

// A camera selector of either family: the node with its camera pad, then its cameras.
template <class Selector>
vertex_handle_t user_types_create_selector(Selector& type, document_t& document, const node_init_t& init)
{
    user_types_check_camera_count(init);
    vertex_handle_t selector = type.create_own_node(document, init);
    user_types_add_cameras(document, selector, init);
    return selector;
}

} // namespace

vertex_handle_t device_type_camerasel01_t::create_node(document_t& document, const node_init_t& init)
{
    return user_types_create_selector(*this, document, init);
}

vertex_handle_t device_type_camerasel_t::create_node(document_t& document, const node_init_t& init)
{
    return user_types_create_selector(*this, document, init);
}

vertex_handle_t device_type_gsm_users_t::create_node(document_t& document, const node_init_t& init)
{
    vertex_handle_t vertex = create_own_node(document, init);
    upgrade_node(document, vertex, typeinfo::gsm_users);
    return vertex;
}

vertex_handle_t device_type_users_t::create_node(document_t& document, const node_init_t& init)
{
    vertex_handle_t vertex = create_own_node(document, init);
    upgrade_node(document, vertex, typeinfo::users);
    return vertex;
}

bool device_type_pilka_multi_user_t::is_valid_identifier(const std::wstring& identifier, const document_t*) const
{
    return user_types_code_length_in(identifier, 4, 8);
}

// ---- the parent a badge group's address follows --------------------------------------------------

int badge_group_target_category(const document_t& document, vertex_handle_t group)
{
    const plant::plant_t& plant = document.plant_;
    vertex_handle_t x = plant::find_parent_node(plant, group, plant::tree_categories());
    // The step bound only guards against a malformed (cyclic) tree.
    for (std::size_t steps = 0; x && steps <= plant.num_vertices(); ++steps) {
        const plant::vertex_data_t& data = plant.data(x);
        if (auto* addressable = dynamic_cast<const plant::node_addressable_t*>(&data))
            return plant::addresses::get_address_category(addressable->get_address()) == 0 ? 0 : 3;
        if (auto* named = dynamic_cast<const plant::node_named_t*>(&data)) {
            const std::wstring key = named->get_type_name();
            if (key == L"block-ip" || key == L"sub-ip")
                return 3;
            if (key == typeinfo::users)
                return 0;
        }
        x = plant::find_parent_node(plant, x, plant::tree_categories());
    }
    return -1;
}

// ---- registration ---------------------------------------------------------------------------------

namespace {

// The arguments after the key are the type's capabilities.
#define LZ_USER_TYPE_REGISTRAR(name, key, ...) \
    const device_type_registrar_t register_user_type_##name(typeinfo::key, &device_type_##name##_t::create_instance, \
                                                            {__VA_ARGS__});
LZ_USER_TYPE_REGISTRAR(badge_group, badge_group)
LZ_USER_TYPE_REGISTRAR(badge_user, badge_user)
LZ_USER_TYPE_REGISTRAR(camera, camera)
LZ_USER_TYPE_REGISTRAR(camerasel01, camerasel01)
LZ_USER_TYPE_REGISTRAR(camerasel, camerasel)
LZ_USER_TYPE_REGISTRAR(devroot, devroot)
LZ_USER_TYPE_REGISTRAR(gsm_user_code, gsm_user_code)
LZ_USER_TYPE_REGISTRAR(gsm_user_plate, gsm_user_plate)
LZ_USER_TYPE_REGISTRAR(gsm_user_telephone, gsm_user_telephone)
LZ_USER_TYPE_REGISTRAR(gsm_users, gsm_users)
LZ_USER_TYPE_REGISTRAR(ip_camera, ip_camera)
LZ_USER_TYPE_REGISTRAR(pozz_zefra, pozz_zefra)
LZ_USER_TYPE_REGISTRAR(unknown, unknown)
LZ_USER_TYPE_REGISTRAR(unknown_tarn, unknown_tarn)
LZ_USER_TYPE_REGISTRAR(user_marlo, user_marlo, capability_e::search_contact)
LZ_USER_TYPE_REGISTRAR(user_gsm, gsm_user)
LZ_USER_TYPE_REGISTRAR(users, users)
LZ_USER_TYPE_REGISTRAR(pilka_multi_user, pilka_multi_user)
#undef LZ_USER_TYPE_REGISTRAR

// ---- the users in the palettes -------------------------------------------------------------------

// The users, their units and badges.
constexpr type_branch_row_t user_rows[] = {
    {L"users", 0, false},
    {L"user_marlo", 1, false},
    {L"pilka_multi_user", 2, false},
    {L"badge_group", 1, true},
    {L"badge", 2, true},
};
const offered_rows_t offer_users(user_rows, {{place_ossel_kit_e, 70, 1},
                                             {place_wan_e, 120, 1},
                                             {place_plim_e, 80, 1},
                                             {place_plim_mb_e, 80, 1},
                                             {place_tarn_e, 70, 1}});

// The single-panel Tarn plant's users: no badges.
constexpr type_branch_row_t single_plate_user_rows[] = {
    {L"users", 0, false},
    {L"user_marlo", 1, false},
    {L"pilka_multi_user", 2, true},
};
const offered_rows_t offer_single_plate_users(single_plate_user_rows, {{place_single_plate_tarn_e, 60, 1}});

// A multi-user unit placed on its own in the Plim plants.
constexpr type_branch_row_t multi_user_rows[] = {{L"pilka_multi_user", 0, false}};
const offered_rows_t offer_multi_user(multi_user_rows, {{place_plim_e, 60, 2}, {place_plim_mb_e, 60, 2}});

// The GSM panel's users with their telephones, codes and panels.
constexpr type_branch_row_t gsm_user_rows[] = {
    {L"gsm_users", 0, false},
    {L"gsm_user", 1, false},
    {L"gsm_user_telephone", 2, false},
    {L"gsm_user_code", 2, false},
    {L"gsm_user_plate", 2, false},
};
const offered_rows_t offer_gsm_users(gsm_user_rows, {{place_gsm_e, 40, 1}});

} // namespace

void register_user_device_types()
{
    // The registrars above are static objects of this file; referencing one links it in.
    (void)&register_user_type_badge_group;
}

} // namespace doc
