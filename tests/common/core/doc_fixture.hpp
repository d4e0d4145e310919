#pragma once
// A concrete document, device types with a chosen key, kind and update strategy, and a
// builder that lays out small plants directly in a document's plant (without commands).
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/msg_box.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"

namespace test {

class test_type_t : public doc::device_type_info_t {
public:
    test_type_t(std::wstring key, std::uint32_t kind_word, doc::update_strategy_t* strategy = nullptr,
                std::wstring display_name = std::wstring())
        : key_(std::move(key)), kind_word_(kind_word), strategy_(strategy),
          display_name_(display_name.empty() ? key_ : std::move(display_name))
    {
    }

    std::wstring get_type_key() const override { return key_; }
    std::wstring get_display_name() const override { return display_name_; }
    doc::system_kind_t get_system_kind() const override
    {
        doc::system_kind_t kind;
        kind.bits_[0] = kind_word_;
        return kind;
    }
    doc::update_strategy_t& get_update_strategy() const override
    {
        return strategy_ ? *strategy_ : doc::update_strategy_t::instance();
    }

private:
    std::wstring key_;
    std::uint32_t kind_word_;
    doc::update_strategy_t* strategy_;
    std::wstring display_name_;
};

class test_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Test plant"; }
    const doc::device_type_ref_t* get_device_types() const override { return table_; }

    const doc::device_type_ref_t* table_ = nullptr;
};

// Records the message boxes shown while it lives and answers them with `answer`.
class message_recorder_t {
public:
    explicit message_recorder_t(int answer = mb_result_ok_e)
    {
        previous_ = gui::set_message_box_hook([this, answer](int style, const std::wstring& text, const std::wstring&) {
            texts.push_back(text);
            styles.push_back(style);
            return answer;
        });
    }
    ~message_recorder_t() { gui::set_message_box_hook(previous_); }

    std::vector<std::wstring> texts;
    std::vector<int> styles;

private:
    gui::message_box_hook_t previous_;
};

// Lays out plants directly in a document's plant.
struct doc_builder_t {
    explicit doc_builder_t(doc::document_t& document) : plant(document.plant_) {}

    plant::plant_t& plant;

    // A physical device (edited_ false unless told).
    plant::vertex_handle_t device(const std::wstring& name, doc::device_type_info_t* type,
                                  const std::wstring& identifier = L"", bool edited = false)
    {
        auto data = boost::make_shared<plant::node_physical_t>(name, type, identifier);
        data->edited_ = edited;
        return plant.add_vertex(data);
    }
    plant::vertex_handle_t node(const std::wstring& name, doc::device_type_info_t* type)
    {
        return plant.add_vertex(boost::make_shared<plant::node_named_t>(name, type));
    }
    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 64)
    {
        plant::vertex_handle_t p = plant.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        plant.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(plant::vertex_handle_t child, plant::vertex_handle_t pad, std::int32_t color = plant::attach_color_e,
                std::int32_t extra = 0)
    {
        plant.add_edge(pad, child, extra, color);
    }

    bool edited(plant::vertex_handle_t vertex) const
    {
        auto* physical = dynamic_cast<plant::node_physical_t*>(&plant.data(vertex));
        return physical && physical->edited_;
    }
};

} // namespace test
