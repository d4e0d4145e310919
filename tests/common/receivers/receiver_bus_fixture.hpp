#pragma once
// What the receivers' programming tests share: a programming helper on the virtual clock whose
// device is the device emulator's gateway model, run in-process (every packet sent goes to the
// emulated Tarn bus, its answers come back as replies), and a small Tarn plant builder.
#include "blocks/block_nodes.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "gateway.hpp"
#include "link/wire.hpp"
#include "programming/fake_helper.hpp"
#include "receivers/receiver_nodes.hpp"
#include "support/restore.hpp"
#include "program/program_install.hpp"

#include <boost/make_shared.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace rcv_test {

using plant::vertex_handle_t;

struct layers_t {
    layers_t()
    {
        program::install_program_up_to<"receivers">();
    }
    test::restore_t<plant::node_services_t> saved{plant::node_services()};
};

// A document offering a Tarn plant's types, or those and the Plim block.
class document_t : public doc::document_t {
public:
    explicit document_t(bool plim = false) : plim_(plim) {}
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Tarn Plant"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t tarn[] = {{L"devroot", 0, false},    {L"block_tarn", 1, false},
                                                      {L"user_marlo", 1, false}, {L"porter-tarn", 1, false},
                                                      {L"drassa-sb", 2, false},  {nullptr, 0, false}};
        static const doc::device_type_ref_t plim[] = {{L"devroot", 0, false},    {L"block_plim", 1, false},
                                                      {L"block_tarn", 1, false}, {L"user_marlo", 1, false},
                                                      {L"porter-tarn", 1, false}, {L"drassa-sb", 2, false},
                                                      {nullptr, 0, false}};
        return plim_ ? plim : tarn;
    }

private:
    bool plim_;
};

// A helper whose device is the emulator's gateway: the run options are `options`; what the
// devices took goes to `values` (one line each, as the emulator's values file writes them).
class bus_helper_t : public test::fake_helper_t {
public:
    explicit bus_helper_t(doc::document_t* document) : test::fake_helper_t(document)
    {
        settings.on = true;
        settings.tarn = emu::gateway_settings_t::tarn_e::none;
        char folder_template[] = "/tmp/receiver_bus_XXXXXX";
        folder_ = ::mkdtemp(folder_template);
        values_ = folder_ / "values.txt";
        gateway.open_values(values_.string());
    }
    ~bus_helper_t() override
    {
        gateway.open_values("");
        std::filesystem::remove_all(folder_);
    }

    net::details::programming_options_t get_link_settings() const override { return options; }
    void send(const net::packet_t& packet) override
    {
        test::fake_helper_t::send(packet);
        net::packet_t frame;
        frame.push_back(net::wire::selector_tarn);
        frame.append_bytes(packet.data(), packet.size());
        std::vector<net::packet_t> replies;
        std::string note;
        bool silent = false;
        gateway.answer(frame, settings, silent, replies, note);
        for (const auto& reply : replies)
            push_reply(test::bytes_t(reply.data() + 1, reply.data() + reply.size()));
    }

    // A receiver on the bus.
    void receiver(std::uint32_t identifier, std::uint16_t address,
                  emu::tarn_receiver_settings_t::kind_e kind = emu::tarn_receiver_settings_t::kind_e::plain)
    {
        emu::tarn_receiver_settings_t r;
        r.address = address;
        r.kind = kind;
        settings.tarn_receivers[identifier] = r;
    }

    // The values-file lines starting with `prefix`.
    std::vector<std::string> lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        std::ifstream in(values_);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    // The five-byte packets the devices took outside their jobs ("FF 01 05 1A 00"), the close
    // packet that released a device included, in order.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        std::ifstream in(values_);
        for (std::string line; std::getline(in, line);) {
            // "tarn-command 0x........ FF 01 05 1A 00 <ms>", "tarn-close 0x........"
            if (line.rfind("tarn-command ", 0) == 0)
                out.push_back(line.substr(24, 14));
            else if (line.rfind("tarn-close ", 0) == 0)
                out.push_back("FF 00 00 05 00");
        }
        return out;
    }

    net::details::programming_options_t options;
    emu::gateway_settings_t settings;
    emu::gateway_t gateway;

private:
    std::filesystem::path folder_, values_;
};

// Programming options: Program and Verify.
inline net::details::programming_options_t run_options(bool program, bool verify)
{
    net::details::programming_options_t options;
    options.program_ = program ? 1 : 0;
    options.verify_ = verify ? 1 : 0;
    return options;
}

// A Tarn plant: the root with its line pad; blocks, units and devices added by the calls.
struct plant_t {
    explicit plant_t(bool plim = false) : document(plim)
    {
        auto& p = document.plant_;
        root = p.add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Plant Tarn")));
        plant::add_own_pad(p, root, boost::make_shared<plant::pad_t>(plant::tarnplant_e, 1));
        root_pad = plant::add_own_pad(p, root, boost::make_shared<plant::pad_t>(plant::tarnupline_e, 64));
    }

    // The node's own pad of the category, made with degree 64 when it has none.
    vertex_handle_t pad(vertex_handle_t node, plant::category_t category)
    {
        if (const auto p = document.plant_.find_pad(node, category))
            return p;
        return plant::add_own_pad(document.plant_, node, boost::make_shared<plant::pad_t>(category, 64));
    }
    void attach(vertex_handle_t parent_pad, vertex_handle_t child)
    {
        document.plant_.add_edge(parent_pad, child, 0, plant::attach_color_e);
    }
    void address(vertex_handle_t v, std::uint32_t at)
    {
        dynamic_cast<plant::node_addressable_t&>(document.plant_.data(v)).set_address(at);
    }
    // A device of the registered type, made by the type and hung on the pad.
    vertex_handle_t device(const std::wstring& key, const std::wstring& name, const std::wstring& identifier,
                           std::uint32_t at, vertex_handle_t parent_pad)
    {
        doc::node_init_t init;
        init.name = name;
        init.identifier = identifier;
        const auto v = doc::registered_device_type(key).create_node(document, init);
        address(v, at);
        if (parent_pad)
            attach(parent_pad, v);
        return v;
    }
    // A Tarn block with these ring and conversation times, on the root.
    vertex_handle_t block(std::int32_t ring, std::int32_t talk, vertex_handle_t parent_pad = nullptr)
    {
        const auto v = device(L"block_tarn", L"Block", L"B0000001", 0x0200, parent_pad ? parent_pad : root_pad);
        auto& node = dynamic_cast<plant::node_block_t&>(document.plant_.data(v));
        node.ring_time_ = ring;
        node.conversation_time_ = talk;
        return v;
    }
    // A Marlo user (apartment) on the pad.
    vertex_handle_t unit(const std::wstring& name, std::uint32_t at, vertex_handle_t parent_pad)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        node->set_address(at);
        const auto v = document.plant_.add_vertex(node);
        attach(parent_pad, v);
        return v;
    }
    // A link from the node's own pad of the category to the target.
    void link(vertex_handle_t node, plant::category_t category, vertex_handle_t target)
    {
        attach(pad(node, category), target);
    }
    template <class Node>
    Node& node(vertex_handle_t v)
    {
        return dynamic_cast<Node&>(document.plant_.data(v));
    }

    document_t document;
    vertex_handle_t root = nullptr, root_pad = nullptr;
};

} // namespace rcv_test
