// Until the modular panels' programming is built, a run over a modular panel or CAN module
// sends nothing, names what it left out and fails the device; the plug-in modules leave their
// part out too (the keyboard module sends nothing of its own).
#include <gtest/gtest.h>

#include "aspects/modular_panels.hpp"
#include "aspects/modules.hpp"
#include "base/text.hpp"
#include "modular_fixture.hpp"
#include "programming/fake_helper.hpp"
#include "programming/tarn_transfer.hpp"
#include "devtypes/prog_value.hpp"

namespace {

using namespace modular_test;

TEST(modular_programming, devices_without_an_installed_programming_are_left_out_and_fail)
{
    plant_builder_t fx;
    auto& hook = plant::modular_program_services().program;
    const auto saved = hook;
    hook = nullptr;
    for (const wchar_t* key : {L"plate-modra-a", L"plate-pavrov-plus", L"plate-modra-lite", L"plate-modzefra-av",
                               L"plate-na-can"}) {
        SCOPED_TRACE(to_utf8(key));
        const vertex_handle_t v = fx.create(key, L"P");
        test::fake_helper_t helper(&fx.document);
        auto& node = dynamic_cast<plant::node_physical_t&>(fx.graph().data(v));
        EXPECT_FALSE(node.program(helper, v));
        EXPECT_TRUE(helper.log.empty()) << "nothing sent";
        EXPECT_EQ(helper.left_out, std::vector<std::wstring>{translate(L"Modular panel settings")});
    }
    hook = saved;
}

TEST(modular_programming, an_installed_programming_runs_in_place_of_the_note)
{
    plant_builder_t fx;
    const vertex_handle_t v = fx.create(L"plate-modra-a", L"P");
    auto& hook = plant::modular_program_services().program;
    const auto saved = hook;
    hook = [](plant::node_physical_t&, net::programming_helper_t&, vertex_handle_t) { return true; };
    test::fake_helper_t helper(&fx.document);
    EXPECT_TRUE(fx.graph().data(v).get_device_type_info() != nullptr);
    EXPECT_TRUE(dynamic_cast<plant::node_physical_t&>(fx.graph().data(v)).program(helper, v));
    EXPECT_TRUE(helper.left_out.empty());
    hook = saved;
}

TEST(modular_programming, display_modules_without_their_step_leave_their_part_out_and_keyboard_modules_send_nothing)
{
    plant_builder_t fx;
    const plant::display_module_services_t saved = plant::display_module_services();
    plant::display_module_services() = {};
    test::fake_helper_t helper(&fx.document);
    net::prog_pool_t pool;
    net::tarn_programming_data_t job;
    const vertex_handle_t display = fx.create(L"plate-mod-dy", L"D");
    auto& item = dynamic_cast<plant::node_modular_item_t&>(fx.graph().data(display));
    item.program_pool(helper, display, pool);
    item.program_tarn_job(helper, display, job);
    EXPECT_EQ(helper.left_out, (std::vector<std::wstring>{translate(L"Display modules"), translate(L"Display modules")}));
    const vertex_handle_t keypad = fx.create(L"plate-mod-kb", L"K");
    helper.left_out.clear();
    dynamic_cast<plant::node_modular_item_t&>(fx.graph().data(keypad)).program_pool(helper, keypad, pool);
    EXPECT_TRUE(helper.left_out.empty());
    EXPECT_TRUE(helper.log.empty());
    plant::display_module_services() = saved;
}

} // namespace
