#pragma once
// The key modules (the keypads of the catalogue's panels and the modular panels' key modules)
// and the RFID reader modules, with the module base of the plug-in modules that store nothing of
// their own. Modules have no address of their own; the panel they hang on programs them. Each
// stores "node_named_t" as its base element, then its own fields. The modular panels' display,
// keyboard and push-button modules are in modular/modules.hpp.
#include <cstdint>
#include <string>

#include <boost/serialization/version.hpp>

#include "aspects/page_maker.hpp"
#include "core/export_key.hpp"
#include "core/nodes.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

// ---- key modules ("plate-mod-ch0", "plate-mod-ch" and the catalogue's keypads) --------------------

class node_keyboard_t : public node_named_t {
public:
    // The keypad page (aspects/keypad_page.hpp).
    class properties_t;

    node_keyboard_t();
    // A new module of the given keyboard model.
    node_keyboard_t(std::wstring name, doc::device_type_info_t* type, std::int32_t model = 0);
    node_keyboard_t(const node_keyboard_t& other);
    ~node_keyboard_t() override;

    vertex_data_t* clone() const override;
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

    // The named part, the model and the four page settings.
    friend bool operator==(const node_keyboard_t& a, const node_keyboard_t& b);

    // The keyboard model (the catalogue's keyboard model numbers).
    std::int32_t model_ = 0;
    // Settings of the keypad page: copied with the node, never stored.
    std::int32_t search_type_ = 0;
    std::int32_t keyboard_layout_ = 0;
    std::int32_t search_group_ = 0;
    std::int32_t button_function_ = 0;
};

inline constexpr unsigned node_keyboard_version = 0;

// ---- modules with nothing of their own ------------------------------------------------------------

// A module with nothing of its own: the named page, and only the named part stored and
// compared. Self is the concrete class.
template <class Self>
class node_plain_module_t : public node_named_t {
public:
    using properties_t = node_named_properties_t;

    node_plain_module_t() = default;
    node_plain_module_t(std::wstring name, doc::device_type_info_t* type) : node_named_t(std::move(name), type) {}
    node_plain_module_t(const node_plain_module_t& other) = default;

    vertex_data_t* clone() const override { return new Self(static_cast<const Self&>(*this)); }
    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override
    {
        return new property_node_t<Self>(parent, static_cast<Self*>(this));
    }

    friend bool operator==(const Self& a, const Self& b)
    {
        return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b);
    }
};

// The RFID reader and access-control modules ("plate-mod-rfid", "plate-mod-na" and the
// catalogue's "rfid_reader").
class node_rfid_reader_t : public node_plain_module_t<node_rfid_reader_t> {
public:
    using node_plain_module_t::node_plain_module_t;
    ~node_rfid_reader_t() override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

inline constexpr unsigned node_rfid_reader_version = 0;

// Makes sure the archive registrations of the key and RFID reader modules are linked (called
// by install_aspects).
void register_module_export_keys();

} // namespace plant

LZ_EXPORT_KEY(plant::node_keyboard_t, "node_keyboard_t")
LZ_EXPORT_KEY(plant::node_rfid_reader_t, "node_rfid_reader_t")
BOOST_CLASS_VERSION(plant::node_keyboard_t, 0)
BOOST_CLASS_VERSION(plant::node_rfid_reader_t, 0)
