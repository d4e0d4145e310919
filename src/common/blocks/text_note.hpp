#pragma once
// The text note: a free-text annotation hung under a node of the plant tree (on its
// category-42 pad), with its device type "text-note" ("note.ico", "Note", attach category
// 42, the always drop rule and the strategy that flags nothing) and its page.
//
// Stored record, version 0: "node_named_t", "content_".
#include <string>

#include "blocks/template_node.hpp"

namespace plant {

class node_text_note_t : public node_named_t {
public:
    class properties_t;

    node_text_note_t();
    node_text_note_t(std::wstring name, doc::device_type_info_t* type);
    node_text_note_t(const node_text_note_t& other);
    ~node_text_note_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The named part and the content.
    friend bool operator==(const node_text_note_t& a, const node_text_note_t& b);

    std::wstring content_;
};

class node_text_note_t::properties_t : public content_properties_t {
public:
    using content_properties_t::apply;
    using content_properties_t::show;

    void show(node_text_note_t& node, doc::document_t& document, vertex_handle_t vertex);
    void apply(node_text_note_t& copy, doc::document_t& document, vertex_handle_t vertex);
};

// Makes sure the classes' archive registrations and the type's registration are linked.
void register_text_note();

} // namespace plant

namespace doc {

class device_type_text_note_t
    : public content_type_t<device_type_text_note_t, typeinfo::text_note, plant::node_text_note_t, plant::text_note_e> {
public:
    device_type_text_note_t();
};

} // namespace doc

LZ_EXPORT_KEY(plant::node_text_note_t, "node_text_note_t")
