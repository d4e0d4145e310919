// The walks of the I/O layer: duplicate code and badge texts (whole plant or one scope),
// duplicate identifiers, the count of a type, the chooser candidates and the module values.
#include <gtest/gtest.h>

#include "common/io/ionodes_fixture.hpp"
#include "core/device_type.hpp"
#include "devtypes/dragndrop.hpp"
#include "io/io_graph.hpp"
#include "modular/modular_parts.hpp"

using namespace ionodes_test;
using namespace plant;

namespace {

// A root ("devroot") with a pad of modules; nodes hung on it are linked to the root, devices
// hung on nothing (loose) are not.
struct IoGraph : ::testing::Test {
    template <class Input>
    vertex_handle_t code_input(vertex_handle_t pad, const wchar_t* code)
    {
        auto input = boost::make_shared<Input>(L"i", nullptr);
        input->code_ = code;
        vertex_handle_t v = b.plant.add_vertex(input);
        if (pad)
            b.attach(v, pad);
        return v;
    }

    layers_t layers;
    test::test_type_t root_type{L"devroot", 0};
    test::test_document_t document;
    io_builder_t b{document};
    vertex_handle_t root = b.node(L"root", &root_type);
    vertex_handle_t modules = b.pad(root, code_input_e);
    vertex_handle_t loose = nullptr;
};

TEST_F(IoGraph, DuplicateCodeInputs)
{
    vertex_handle_t module = b.node(L"module", nullptr);
    b.attach(module, modules);
    vertex_handle_t module_pad = b.pad(module, code_input_e);
    code_input<node_input_code_t>(modules, L"AB12");
    code_input<node_input_rfid_t>(module_pad, L"7777");
    code_input<node_input_code_t>(loose, L"9999");
    vertex_handle_t own = code_input<node_input_code_t>(modules, L"5555");

    struct case_t {
        const char* what;
        vertex_handle_t scope;
        const wchar_t* text;
        const wchar_t* expected;
    };
    const case_t cases[] = {
        {"another letter case, told as typed", nullptr, L"ab12", L"Duplicate value: ab12"},
        {"a badge input is a code input", nullptr, L"7777", L"Duplicate value: 7777"},
        {"empty", nullptr, L"", L""},
        {"held only by an input not linked to the root", nullptr, L"9999", L""},
        {"its own text", nullptr, L"5555", L""},
        {"scope: directly below", root, L"AB12", L"Duplicate value: AB12"},
        {"scope: two levels below", root, L"7777", L""},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(find_duplicate_code_input(document.plant_, own, c.scope, c.text), c.expected) << c.what;
    // The page compares badges by another getter (their decrypted text).
    EXPECT_EQ(find_duplicate_code_input(document.plant_, own, nullptr, L"X",
                                        [](const node_input_code_t& input) { return input.code_ + L"x"; }),
              L"");
    EXPECT_EQ(find_duplicate_code_input(document.plant_, own, nullptr, L"7777X",
                                        [](const node_input_code_t& input) { return input.code_ + L"x"; }),
              L"Duplicate value: 7777X");
}

TEST_F(IoGraph, DuplicateIdentifiers)
{
    auto device = [&](vertex_handle_t pad, const wchar_t* identifier) {
        vertex_handle_t v = b.device(L"d", nullptr, identifier);
        if (pad)
            b.attach(v, pad);
        return v;
    };
    vertex_handle_t own = device(modules, L"ABC");
    code_input<node_input_code_t>(modules, L"123456");  // code inputs have no identifier
    vertex_handle_t unlinked = device(loose, L"123456");
    identifier_search_t only_unlinked = find_duplicate_identifier(document.plant_, own, L"123456");
    EXPECT_TRUE(only_unlinked.unique);
    EXPECT_EQ(only_unlinked.unlinked, unlinked);
    EXPECT_TRUE(find_duplicate_identifier(document.plant_, own, L"ABC").unique) << "its own";

    device(modules, L"123456");
    EXPECT_FALSE(find_duplicate_identifier(document.plant_, own, L"123456").unique);
    EXPECT_TRUE(find_duplicate_identifier(document.plant_, own, L"12345").unique);
}

TEST_F(IoGraph, CountOfATypeAndCandidates)
{
    doc::device_type_info_t& relay_type = doc::registered_device_type(L"relay");
    doc::device_type_info_t& numbered_type = doc::registered_device_type(L"plate-mod-relay");
    std::vector<vertex_handle_t> linked;
    for (int i = 0; i < 3; ++i) {
        vertex_handle_t v = b.add<node_relay_t>(std::to_wstring(i + 1), &relay_type);
        if (i != 1) {
            b.attach(v, modules);
            linked.push_back(v);
        }
    }
    for (int i = 0; i < 2; ++i)
        b.attach(b.add<node_relay2_t>(L"n", &numbered_type, 3u), modules);
    EXPECT_EQ(count_nodes_of_type(document.plant_, L"relay"), 3u) << "numbered relays have their own type";

    const std::vector<named_vertex_t> candidates = collect_candidates(document.plant_, typename_pred_t(L"relay"));
    ASSERT_EQ(candidates.size(), 2u) << "the relay not linked to the root is left out";
    EXPECT_EQ(candidates[0].vertex, linked[0]);
    EXPECT_EQ(candidates[0].name, L"Relay 1");
    EXPECT_EQ(candidates[1].vertex, linked[1]);
}

TEST_F(IoGraph, ModuleValuesInVertexOrder)
{
    test::test_type_t gresk3_type(L"plimgresk3", 0);
    const vertex_handle_t input = b.add<node_input_t>(L"1", &doc::registered_device_type(L"relay"));
    const vertex_handle_t gresk3 = b.add<node_gresk3plim_t>(L"G", &gresk3_type, L"");
    const vertex_handle_t other = b.add<node_module_tsn08_t>(L"T", &doc::registered_device_type(L"plate-mod-io"), L"");
    std::vector<std::pair<std::string, vertex_handle_t>> calls;
    module_value_builders_t builders;
    builders.module = [&](const plant_t&, vertex_handle_t v, net::prog_pool_t&) { calls.emplace_back("module", v); };
    builders.input = [&](const plant_t& plant, vertex_handle_t v, net::prog_pool_t&) {
        calls.emplace_back("input", v);
        return dynamic_cast<const node_input_t*>(&plant.data(v)) != nullptr;
    };
    builders.relay = [&](const plant_t&, vertex_handle_t v, net::prog_pool_t&) {
        calls.emplace_back("relay", v);
        return true;
    };
    net::prog_pool_t pool;
    add_module_values(document.plant_, pool, builders);
    std::erase_if(calls, [&](const auto& call) { return call.second != input && call.second != gresk3 && call.second != other; });
    // The input: its input value; the Gresk3 module: its own value; any other node: its relay
    // value after its input value gave nothing.
    const std::vector<std::pair<std::string, vertex_handle_t>> expected = {
        {"input", input}, {"module", gresk3}, {"input", other}, {"relay", other}};
    EXPECT_EQ(calls, expected);
}

} // namespace
