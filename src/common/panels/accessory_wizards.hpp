#pragma once
// The dialog-less build wizards of the panel family: each creates one node named after its
// type, hangs it on the drop target's pad of the category the drop handler accepts, and
// adds its own steps around that link.
//
//   plate_accessories_wizard_t<KEY>  a panel accessory ("gorra_module", "module-combo",
//                                    "rfid_reader") or a modular panel's plug-in module
//                                    ("plate-mod-bf", "-dy", "-kb", "-na", "-rfid"): takes over
//                                    keys of the panel's keyboard module and gives the
//                                    accessory its pads
//   build_wizard_plate_tarn_t        a Tarn panel in a document without Tarn blocks: one
//                                    panel, linked to the nearest user group
//   translate_build_wizard_t         a text translation, filled with its default texts
//
// Every change is an undoable command in the document's open transaction; the caller ends
// it (one drop, one undo step).
#include <cstdint>
#include <string>

#include "core/build_wizard_fwd.hpp"
#include "core/plant.hpp"

namespace doc::typeinfo {
inline constexpr wchar_t gorra_module[] = L"gorra_module";
inline constexpr wchar_t module_combo[] = L"module-combo";
inline constexpr wchar_t rfid_reader[] = L"rfid_reader";
inline constexpr wchar_t text_transl[] = L"text_transl";
inline constexpr wchar_t block_tarn[] = L"block_tarn";
// The plug-in modules of the modular panels.
inline constexpr wchar_t plate_mod_bf[] = L"plate-mod-bf";
inline constexpr wchar_t plate_mod_dy[] = L"plate-mod-dy";
inline constexpr wchar_t plate_mod_kb[] = L"plate-mod-kb";
inline constexpr wchar_t plate_mod_na[] = L"plate-mod-na";
inline constexpr wchar_t plate_mod_rfid[] = L"plate-mod-rfid";
} // namespace doc::typeinfo

namespace gui {

// What an accessory does once it hangs on its panel.
enum class accessory_finish_e {
    none_e,        // nothing more
    code_input_e,  // the accessory gets its code-input pad (plant::add_code_input_pad)
    module_combo_e // the Fastel set-up (plant::attach_module_combo_pad)
};

struct accessory_info_t {
    const wchar_t* key;
    // Keys numbered from here on are taken over; the two keys below it get their type
    // adjusted (2 becomes 1, 5 becomes 4).
    std::uint32_t first_taken_key;
    accessory_finish_e finish;
};

// The accessory of the key; null for a key that has none here.
const accessory_info_t* find_accessory(const std::wstring& key);

// Before the link: a new "plate-mod-dy" gives the target a pad of visible users (category
// 39, capacity 1024), except in a "Single plate Tarn plant". Other nodes: nothing.
void accessory_before_link(doc::document_t& document, plant::vertex_handle_t target, plant::vertex_handle_t node);

// After the link of `module` to `panel`: with the panel's button pad (category 17) and the
// first keyboard module on it, each of the keyboard's keys numbered at or above the first
// taken key loses its first attachment and is attached to the module, the two below it get
// their type adjusted; then the finishing step. Without a button pad only a panel with a
// category-50 pad gets the finishing step; without a keyboard on the button pad nothing
// happens.
void accessory_after_link(doc::document_t& document, plant::vertex_handle_t panel, plant::vertex_handle_t module,
                          const accessory_info_t& accessory);

template <const wchar_t* KEY>
class plate_accessories_wizard_t : public doc::build_wizard_t {
public:
    void before_link(doc::document_t& document, doc::build_vertex_t target, doc::build_vertex_t node) override
    {
        accessory_before_link(document, target, node);
    }
    void after_link(doc::document_t& document, doc::build_vertex_t panel, doc::build_vertex_t module) override
    {
        if (const accessory_info_t* accessory = find_accessory(KEY))
            accessory_after_link(document, panel, module, *accessory);
    }
};

using gorra_module_wizard_t = plate_accessories_wizard_t<doc::typeinfo::gorra_module>;
using module_combo_wizard_t = plate_accessories_wizard_t<doc::typeinfo::module_combo>;
using rfid_reader_wizard_t = plate_accessories_wizard_t<doc::typeinfo::rfid_reader>;

} // namespace gui

namespace doc {

// A Tarn panel created singly, without a dialog: after its link the nearest ancestor that
// takes user groups (category 16) is attached to it and its users get call keys.
class build_wizard_plate_tarn_t : public build_wizard_t {
public:
    void after_link(document_t& document, build_vertex_t target, build_vertex_t panel) override;
};

// The wizard of a Tarn panel type ("plate_tarn_a", "plate_tarn_av"): its description-and-
// count page in a document that offers "block_tarn", else build_wizard_plate_tarn_t.
build_wizard_t* make_tarn_panel_wizard(const document_t& document, const std::wstring& key);

// A text translation: after its link a plant::node_translation_t gets its default texts,
// chosen by the module above it. Other nodes: nothing.
class translate_build_wizard_t : public build_wizard_t {
public:
    void after_link(document_t& document, build_vertex_t target, build_vertex_t node) override;
};

} // namespace doc
