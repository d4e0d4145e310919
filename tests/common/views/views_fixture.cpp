#include "views_fixture.hpp"

#include <stdexcept>

#include "core/device_type.hpp"

namespace views_test {

namespace {

template <const wchar_t* Key, std::uint32_t Kind>
doc::device_type_info_t* make_type()
{
    static test::test_type_t type(Key, Kind);
    return &type;
}

#define VIEWS_TEST_TYPE(name, key, kind)                                                                    \
    constexpr wchar_t name##_key[] = key;                                                                  \
    const doc::device_type_registrar_t register_##name(name##_key, &make_type<name##_key, kind>);

VIEWS_TEST_TYPE(devroot, L"devroot", doc::system_kind_independent)
VIEWS_TEST_TYPE(users, L"users", doc::system_kind_independent)
VIEWS_TEST_TYPE(area, L"area", doc::system_kind_independent)
VIEWS_TEST_TYPE(block_ossel, L"block_ossel", doc::system_kind_independent)
VIEWS_TEST_TYPE(block_ip, L"block-ip", doc::system_kind_independent)
VIEWS_TEST_TYPE(user_ip, L"user-ip", doc::system_kind_independent)
VIEWS_TEST_TYPE(block_plim, L"block_plim", doc::system_kind_plim)
VIEWS_TEST_TYPE(plate_plim, L"plate_plim", doc::system_kind_plim)
VIEWS_TEST_TYPE(block_tarn, L"block_tarn", doc::system_kind_tarn)
VIEWS_TEST_TYPE(plate_tarn, L"plate_tarn", doc::system_kind_tarn)
VIEWS_TEST_TYPE(kestro, L"kestro_7_ip_master", doc::system_kind_ip)
VIEWS_TEST_TYPE(voskel_master, L"voskel_ip_wifi_master", doc::system_kind_ip)
VIEWS_TEST_TYPE(voskel_slave, L"voskel_ip_slave", doc::system_kind_ip)
VIEWS_TEST_TYPE(plate_ip, L"plate_ip", doc::system_kind_ip)
VIEWS_TEST_TYPE(io_point, L"io_point", doc::system_kind_io_point)
VIEWS_TEST_TYPE(user_plain, L"user_plain", doc::system_kind_user)
VIEWS_TEST_TYPE(badge_block, L"badge_block", doc::system_kind_code_carrier)
VIEWS_TEST_TYPE(server_sip, L"server_sip", doc::system_kind_independent)

void dump_items(gui::headless::fake_tree_item_t* item, int level, bool icons, std::vector<std::wstring>& out)
{
    std::wstring line(static_cast<std::size_t>(level) * 2, L' ');
    line += item->text_;
    if (icons)
        line += L" [" + item->image_name_ + L"]";
    out.push_back(line);
    for (const auto& child : item->children())
        dump_items(child.get(), level + 1, icons, out);
}

} // namespace

doc::device_type_info_t* type_of(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

std::vector<std::wstring> dump(gui::headless::fake_tree_t& tree, bool icons)
{
    std::vector<std::wstring> out;
    if (tree.root())
        dump_items(tree.root(), 0, icons, out);
    return out;
}

gui::headless::fake_tree_t& fake(gui::tree_t* tree)
{
    auto* headless = dynamic_cast<gui::headless::fake_tree_t*>(tree);
    if (!headless)
        throw std::logic_error("not a headless tree");
    return *headless;
}

gui::tree_item_t* item(gui::tree_t* tree, const std::wstring& text)
{
    gui::tree_item_t* found = fake(tree).find(text);
    if (!found)
        throw std::logic_error("no item " + std::string(text.begin(), text.end()));
    return found;
}

} // namespace views_test
