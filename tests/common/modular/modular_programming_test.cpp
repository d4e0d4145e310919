// A modular panel or CAN module is programmed by its class's programming; a display module
// without its installed step leaves its part out (the keyboard module sends nothing of its own).
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "base/text.hpp"
#include "modular_fixture.hpp"
#include "modular/can_programming.hpp"
#include "modular/modular_tarn_programming.hpp"
#include "modular/zefra_programming.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "programming/tarn_transfer.hpp"
#include "devtypes/prog_value.hpp"

namespace {

using namespace modular_test;

// What one programming run did: its answer (or the exception it ended with), what it sent
// and logged, and what it left out.
struct run_t {
    std::string outcome;
    std::vector<std::string> log;
    std::vector<std::wstring> left_out;

    bool operator==(const run_t&) const = default;
};

template <class Program>
run_t run_programming(plant_builder_t& fx, Program program)
{
    test::fake_helper_t helper(&fx.document);
    run_t run;
    try {
        run.outcome = program(helper) ? "true" : "false";
    } catch (const std::exception& e) {
        run.outcome = std::string("threw ") + e.what();
    }
    run.log = helper.log;
    run.left_out = helper.left_out;
    return run;
}

// The programming a modular device's class is programmed with.
bool program_by_class(plant::node_physical_t& node, net::programming_helper_t& helper, vertex_handle_t v)
{
    if (auto* tarn = dynamic_cast<plant::node_modular_tarn_t*>(&node))
        return plant::program_modular_tarn_panel(*tarn, helper, v);
    if (auto* lite = dynamic_cast<plant::node_modular_audio_lite_tarn_t*>(&node))
        return plant::program_modular_lite_panel(*lite, helper, v);
    if (auto* zefra = dynamic_cast<plant::node_modular_zefra_t*>(&node))
        return plant::program_modular_zefra_panel(*zefra, helper, v);
    if (auto* can = dynamic_cast<plant::node_modular_can_t*>(&node))
        return plant::program_modular_can(*can, helper, v);
    throw std::logic_error("not a modular device");
}

TEST(modular_programming, each_device_runs_the_programming_of_its_class)
{
    plant_builder_t fx;
    net::prog_pool_sender_t* const previous_sender = net::install_prog_pool_sender();
    const struct {
        const wchar_t* key;
        const wchar_t* identifier;
    } devices[] = {{L"plate-modra-a", L"CC000102"}, {L"plate-pavrov-plus", L"D2000102"}, {L"plate-modra-lite", L"CD000102"}, {L"plate-modzefra-av", L""}, {L"plate-na-can", L""}};
    for (const auto& device : devices) {
        SCOPED_TRACE(to_utf8(device.key));
        const vertex_handle_t v = fx.create(device.key, L"P");
        auto& node = dynamic_cast<plant::node_physical_t&>(fx.graph().data(v));
        node.set_address(0x000123);
        if (*device.identifier)
            node.set_identifier(device.identifier);
        const run_t by_node = run_programming(fx, [&](auto& helper) { return node.program(helper, v); });
        const run_t by_class = run_programming(fx, [&](auto& helper) { return program_by_class(node, helper, v); });
        EXPECT_EQ(by_node, by_class);
        EXPECT_FALSE(by_node.log.empty()) << "nothing sent: " << by_node.outcome;
        EXPECT_EQ(std::count(by_node.left_out.begin(), by_node.left_out.end(), translate(L"Modular panel settings")),
                  0);
    }
    net::set_prog_pool_sender(previous_sender);
}

TEST(modular_programming, keyboard_modules_send_nothing)
{
    plant_builder_t fx;
    test::fake_helper_t helper(&fx.document);
    net::prog_pool_t pool;
    const vertex_handle_t keypad = fx.create(L"plate-mod-kb", L"K");
    dynamic_cast<plant::node_modular_item_t&>(fx.graph().data(keypad)).program_pool(helper, keypad, pool);
    EXPECT_TRUE(helper.left_out.empty());
    EXPECT_TRUE(helper.log.empty());
}

} // namespace
