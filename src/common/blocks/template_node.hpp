#pragma once
// The auxiliary nodes that carry one free text (the template here, the text note in
// blocks/text_note.hpp), the drop rule they share and the update strategy that flags
// nothing.
//
//   node_template_t              a named node with a multi-line content; stored record,
//                                version 0: "node_named_t", "content_"
//   device_type_template_t       "template": "note.ico", "Template", attach category 76,
//                                offered by no document (template nodes come from files)
//   dragndrop_handler_always_t   hangs a new node of its type on the target's own text-note
//                                pad (category 42, made with degree 16 when missing) under
//                                any named node but the Kestro monitor units; no capacity or
//                                offered-types test; marks nothing
//   update_strategy_none_t       both operations do nothing
//   content_properties_t         the page part of both: the name part, "Content" alone on
//                                its row, the content edit at full width and 144 high
//   content_type_t               the type of both: the always drop rule, the strategy that
//                                flags nothing, the node with its one attach category
#include <string>

#include <boost/make_shared.hpp>
#include <boost/serialization/version.hpp>

#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/export_key.hpp"
#include "core/nodes.hpp"
#include "core/update_strategy.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/property_page.hpp"

namespace doc::typeinfo {
inline constexpr wchar_t ui_template[] = L"template";
inline constexpr wchar_t text_note[] = L"text-note";
} // namespace doc::typeinfo

namespace doc {

class update_strategy_none_t : public update_strategy_t {
public:
    void on_change(document_t& document, vertex_handle_t vertex, vertex_handle_t pad) override;
    void mark_vertex(document_t& document, vertex_handle_t vertex, plant::vertex_data_t* data) override;

    static update_strategy_none_t& instance();
};

class dragndrop_handler_always_t : public dragndrop_handler_t {
public:
    dragndrop_handler_always_t(document_t* document, device_type_info_t* type) : document_(document), type_(type) {}

    // 42 for a named node unless its type is "user-kestro-eth" or "user-kestro-wifi"; 0 for
    // those and for a target that holds no named node.
    int accepts(vertex_handle_t target) override;
    // The node under the target's text-note pad (see the file comment); null.
    vertex_handle_t drop(vertex_handle_t target) override;
    device_type_info_t* get_device_type() override { return type_; }

private:
    document_t* document_;
    device_type_info_t* type_;
};

} // namespace doc

namespace plant {

class node_template_t : public node_named_t {
public:
    class properties_t;

    node_template_t();
    node_template_t(std::wstring name, doc::device_type_info_t* type);
    node_template_t(const node_template_t& other);
    ~node_template_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The named part and the content.
    friend bool operator==(const node_template_t& a, const node_template_t& b);

    std::wstring content_;
};

// The page part of the nodes with a content: the name part, then the content.
class content_properties_t : public virtual node_named_properties_t {
public:
    using node_named_properties_t::apply;
    using node_named_properties_t::show;

    void add_controls(gui::container_t& container, doc::document_t& document) override;
    void show_content(const std::wstring& content);
    // The edit's text as it stands: no trimming, no check.
    std::wstring applied_content();

    gui::label_slot_t content_label_;
    gui::edit_slot_t content_edit_;
};

class node_template_t::properties_t : public content_properties_t {
public:
    using content_properties_t::apply;
    using content_properties_t::show;

    void show(node_template_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_template_t& copy, doc::document_t& document, vertex_handle_t vertex);
};

// Makes sure the classes' archive registrations and the type's registration are linked.
void register_template_node();

} // namespace plant

namespace doc {

// The type of a content node class Node: the always drop rule, the strategy that flags
// nothing, and a node named from the record with an empty content, attach category
// CATEGORY, linked to nothing.
template <class DeviceType, const wchar_t* KEY, class Node, plant::category_t CATEGORY>
class content_type_t : public type_helper_t<DeviceType, KEY> {
public:
    using type_helper_t<DeviceType, KEY>::type_helper_t;

    dragndrop_handler_t* make_dragndrop_handler(document_t& document) override
    {
        return new dragndrop_handler_always_t(&document, this);
    }
    vertex_handle_t create_node(document_t& document, const node_init_t& init) override
    {
        auto node = boost::make_shared<Node>(init.name, this);
        node->add_attach_category(CATEGORY);
        return document.add_vertex(node);
    }
    update_strategy_t& get_update_strategy() const override { return update_strategy_none_t::instance(); }
};

class device_type_template_t
    : public content_type_t<device_type_template_t, typeinfo::ui_template, plant::node_template_t, plant::ui_template_e> {
public:
    device_type_template_t();
};

} // namespace doc

LZ_EXPORT_KEY(plant::node_template_t, "node_template_t")
