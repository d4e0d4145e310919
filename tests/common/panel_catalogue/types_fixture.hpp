#pragma once
// A document offering every panel-catalogue type (and "block_tarn" when asked) over the real
// registrations, with helpers that build small plants directly (no commands).
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "panel_catalogue/install.hpp"
#include "panel_catalogue/panel_types.hpp"
#include "support/keyed_type.hpp"

namespace types_test {

using plant::vertex_handle_t;

// The 31 keys in registration order ("corvane-2" twice: video, then audio).
inline const std::vector<std::wstring>& catalogue_keys()
{
    static const std::vector<std::wstring> keys = {
        L"keyboard",       L"module-glm8",   L"module-glm4",   L"module-hrn2",    L"rfid_reader",    L"gorra_module",
        L"text_transl",    L"module-combo",  L"plate_plim_a",  L"plate_plim_va",  L"plate_vrel_a",   L"plate_vrel_av",
        L"hxvt-08",        L"hxt-08",        L"plate_tarn_a",  L"plate_tarn_av",  L"hxvt-01",        L"hxt-01",
        L"corvane-2",      L"corvane-4",     L"corvane-2",     L"corvane-a4",     L"tradesman",      L"plate_ip_a",
        L"plate_ip_av",    L"plate-modip-a", L"plate-modip-av", L"plate-kelvane", L"plate_acc",      L"plate-mod",
        L"plate-mod-acc"};
    return keys;
}

// The registered types of the catalogue, in registration order (both "corvane-2" types).
inline std::vector<doc::device_type_info_t*> catalogue_types()
{
    plant::install_panel_catalogue();
    std::vector<doc::device_type_info_t*> out;
    const auto& keys = catalogue_keys();
    for (const doc::device_type_entry_t& entry : doc::device_type_registry())
        if (std::find(keys.begin(), keys.end(), entry.key_) != keys.end())
            out.push_back(entry.factory_());
    return out;
}

// The audio "corvane-2" type, which no key lookup returns.
inline doc::device_type_info_t* corvane_2_audio()
{
    return doc::device_type_corvane_2_audio_t::create_instance();
}

class document_t : public doc::document_t {
public:
    explicit document_t(bool offers_block_tarn = true) : offers_block_tarn_(offers_block_tarn) {}

    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"Types test plant"; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const std::vector<doc::device_type_ref_t> with_tarn = table(true);
        static const std::vector<doc::device_type_ref_t> without_tarn = table(false);
        return offers_block_tarn_ ? with_tarn.data() : without_tarn.data();
    }

private:
    static std::vector<doc::device_type_ref_t> table(bool block_tarn)
    {
        std::vector<doc::device_type_ref_t> out;
        out.push_back({L"devroot", 0, false});
        for (const std::wstring& key : catalogue_keys())
            out.push_back({key.c_str(), 2, false});
        if (block_tarn)
            out.push_back({L"block_tarn", 1, false});
        out.push_back({nullptr, 0, false});
        return out;
    }

    bool offers_block_tarn_;
};

inline constexpr wchar_t target_key[] = L"types-test-target";

// Builds a plant in a document directly (no commands, nothing to undo).
struct plant_builder_t {
    explicit plant_builder_t(bool offers_block_tarn = true) : document(offers_block_tarn) { plant::install_panel_catalogue(); }

    plant::plant_t& graph() { return document.plant_; }

    // A plain node, attached to the pad when one is given.
    vertex_handle_t node(const std::wstring& name = L"Target", vertex_handle_t on_pad = nullptr,
                         doc::device_type_info_t* type = test::keyed_type<target_key>())
    {
        vertex_handle_t v = graph().add_vertex(boost::make_shared<plant::node_named_t>(name, type));
        if (on_pad)
            attach(on_pad, v);
        return v;
    }
    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree = 1)
    {
        vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(vertex_handle_t pad, vertex_handle_t v) { graph().add_edge(pad, v, 0, plant::attach_color_e); }
    // What the key's drop handler answers for the target (-1: the type has no handler).
    int accepts(doc::device_type_info_t& type, vertex_handle_t target)
    {
        std::unique_ptr<doc::dragndrop_handler_t> handler(type.make_dragndrop_handler(document));
        return handler ? handler->accepts(target) : -1;
    }
    int accepts(const std::wstring& key, vertex_handle_t target)
    {
        return accepts(doc::registered_device_type(key), target);
    }

    document_t document;
};

} // namespace types_test
