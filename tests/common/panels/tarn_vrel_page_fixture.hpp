#pragma once
// A small plant for the page tests of the Tarn, Vrel and Fastel pages: a document whose
// offered device types a test chooses, a plant root (node_root_t, with the plant's
// short-code size) owning a pad the panels hang on, nodes hung below others on pads of their
// own, and the page of a node shown in a headless frame.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "gui/headless_factory.hpp"
#include "panels/resource_packages.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"

namespace tvf_test {

class tvf_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Page test plant"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t tarn_blocks[] = {{L"block_tarn", 0, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t plim_blocks[] = {{L"block_plim", 0, false}, {nullptr, 0, false}};
        return offers_block_tarn_ ? tarn_blocks : plim_blocks;
    }

    bool offers_block_tarn_ = false;
};

struct tvf_plant_t {
    tvf_plant_t()
    {
        root = plant().add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Root")));
        panels_pad = pad(root, plant::tarnplant_e, 100);
    }

    plant::plant_t& plant() { return document.plant_; }
    plant::node_root_t& root_node() { return dynamic_cast<plant::node_root_t&>(plant().data(root)); }

    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        plant::vertex_handle_t p = plant().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    // The node hung on a new pad of the category owned by `owner` (the root's panel pad when
    // null), laid out directly (nothing to undo).
    plant::vertex_handle_t hang(boost::shared_ptr<plant::vertex_data_t> node, plant::vertex_handle_t owner = nullptr,
                                plant::category_t category = plant::module_gorra_e)
    {
        plant::vertex_handle_t v = plant().add_vertex(node);
        plant().add_edge(owner ? pad(owner, category, 1) : panels_pad, v, 0, plant::attach_color_e);
        return v;
    }
    template <class Node>
    Node& node(plant::vertex_handle_t v)
    {
        return dynamic_cast<Node&>(plant().data(v));
    }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }

    tvf_document_t document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t panels_pad = nullptr;
};

// The page of one node shown in a headless frame.
struct tvf_page_t {
    gui::headless::window_t& open(plant::vertex_handle_t vertex)
    {
        page.reset(dynamic_cast<plant::node_t&>(fx.plant().data(vertex)).create_property_dialog(frame));
        page->show(fx.document, vertex);
        return *frame.children().back();
    }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }
    // The texts of the visible labels in creation order (the rows shown, top to bottom).
    std::vector<std::wstring> visible_labels() const
    {
        std::vector<std::wstring> texts;
        for (auto* w : frame.children().back()->widgets_of(gui::headless::widget_kind_e::label_e))
            if (w->visible() && !w->text().empty() && w->text() != L" ")
                texts.push_back(w->text());
        return texts;
    }
    bool shows(const std::wstring& label) const
    {
        const auto labels = visible_labels();
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    }

    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    tvf_plant_t fx;
    std::unique_ptr<doc::property_page_t> page;
};

// A skin folder of resource packages in a temporary folder, installed for the life of the
// object.
class tvf_skin_folder_t {
public:
    tvf_skin_folder_t()
        : root_(std::filesystem::temp_directory_path() / ("lz-packages-" + std::to_string(std::random_device{}()))),
          installed_(resources::set_skin_folder, root_.wstring())
    {
        std::filesystem::create_directories(root_);
    }
    ~tvf_skin_folder_t()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    tvf_skin_folder_t(const tvf_skin_folder_t&) = delete;
    tvf_skin_folder_t& operator=(const tvf_skin_folder_t&) = delete;

    // A file below the skin folder ("it/default.txt"), with its folders.
    void file(const std::string& relative)
    {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
    }
    std::filesystem::path root_;

private:
    test::installed_t<std::wstring (*)(std::wstring), std::wstring> installed_;
};

} // namespace tvf_test
