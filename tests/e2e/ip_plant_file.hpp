#pragma once
// The IP plant files the end-to-end runs program: one device on the plant's root. Header only.
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document_file.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "gui/headless_factory.hpp"
#include "ip/ip_nodes.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace e2e {

// A plant of the kind with one device of the type on its root (made by the registered type, as
// a drop makes it), named `name` with the identifier and, for a gateway, the address (a call
// server's identifier is its address), saved to `file`.
inline void save_one_device_plant(const std::filesystem::path& file, doc::document_t* (*kind)(bool),
                                  const wchar_t* key, const wchar_t* name, const wchar_t* identifier,
                                  const wchar_t* address,
                                  const std::function<void(plant::node_physical_t&)>& configure = {})
{
    gui::headless::environment_t env;
    std::unique_ptr<doc::document_t> document(kind(false));
    document->set_new_document(true);
    auto& graph = document->plant_;
    const plant::vertex_handle_t root = plant::find_root_node(graph);
    {
        doc::transaction_t action(*document);
        doc::node_init_t init;
        init.name = name;
        const plant::vertex_handle_t device = doc::registered_device_type(key).create_node(*document, init);
        ASSERT_TRUE(device) << to_utf8(key);
        plant::vertex_handle_t pad = graph.find_pad(root, plant::ipplant_e);
        if (!pad)
            pad = plant::add_own_pad(graph, root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
        document->add_edge(pad, device, 0, plant::attach_color_e);
        auto& node = dynamic_cast<plant::node_physical_t&>(graph.data(device));
        if (*identifier != L'\0')
            node.set_identifier(identifier);
        if (auto* gateway = dynamic_cast<plant::node_ossel_t*>(&node))
            gateway->ip_ = address;
        if (configure)
            configure(node);
    }
    doc::save_document_file(*document, file.wstring());
}

} // namespace e2e
