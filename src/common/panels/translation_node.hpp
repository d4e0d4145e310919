#pragma once
// The text translation of a panel display: one text per message, in table order. A
// translation below a display module ("plate-mod-dy") holds the 62 display texts, any
// other the 28 Fastel texts (is_parent_fastel_).
//
// Stored record, version 1: "node_named_t", "translation_", "is_parent_fastel_" (read
// from version 1; older records keep true).
#include <string>
#include <vector>

#include <boost/serialization/version.hpp>

#include "core/export_key.hpp"
#include "core/nodes.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

class node_translation_t : public node_named_t {
public:
    class properties_t;

    node_translation_t();
    node_translation_t(std::wstring name, doc::device_type_info_t* type);
    node_translation_t(const node_translation_t& other);
    ~node_translation_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    friend bool operator==(const node_translation_t& a, const node_translation_t& b);

    std::vector<std::wstring> translation_;
    bool is_parent_fastel_ = true;
};

inline constexpr unsigned node_translation_version = 1;

// The page of a translation: the name rows (the message rows come with its own page).
class node_translation_t::properties_t : public virtual node_named_properties_t {};

void register_translation_export_key();

} // namespace plant

LZ_EXPORT_KEY(plant::node_translation_t, "node_translation_t")
BOOST_CLASS_VERSION(plant::node_translation_t, 1)
