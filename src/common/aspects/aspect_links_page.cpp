#include "aspects/aspect_links_page.hpp"

#include "aspects/link_choosers.hpp"
#include "aspects/linked_plate.hpp"
#include "base/text.hpp"
#include "core/document.hpp"

namespace plant {

namespace {

void show_row(gui::label_slot_t& label, gui::combo_slot_t& combo, bool shown)
{
    if (label.widget)
        label->show(shown);
    if (combo.widget)
        combo->show(shown);
}

} // namespace

// ---- dusk input --------------------------------------------------------------------------------

void aspect_dusk_signaled_by_t::properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    dusk_label_.caption = translate(L"Dusk signaled by");
    container << dusk_label_ << dusk_combo_ << gui::newline;
}

void aspect_dusk_signaled_by_t::properties_t::show_aspect(aspect_dusk_signaled_by_t&, node_physical_t& node,
                                                          doc::document_t& document, vertex_handle_t vertex)
{
    transfer(false, node, document, vertex);
}

void aspect_dusk_signaled_by_t::properties_t::apply_aspect(aspect_dusk_signaled_by_t&, node_physical_t& node,
                                                           doc::document_t& document, vertex_handle_t vertex)
{
    transfer(true, node, document, vertex);
}

void aspect_dusk_signaled_by_t::properties_t::transfer(bool apply, node_physical_t& node, doc::document_t& document,
                                                       vertex_handle_t vertex)
{
    pad_links_t links(document.plant_, vertex, plimevent_target_e);
    show_row(dusk_label_, dusk_combo_, node.get_type_name() != L"plate-kelvane");
    link_chooser_t chooser(document, links, typename_pred_t(L"digitalinput"), true);
    if (!dusk_combo_.widget)
        return;
    if (apply) {
        chooser.apply(*dusk_combo_.widget);
    } else {
        dusk_combo_->clear();
        chooser.fill(*dusk_combo_.widget);
    }
}

// ---- linked plate --------------------------------------------------------------------------------

void aspect_linked_plate_t::properties_t::add_aspect_controls(gui::container_t& container, doc::document_t&)
{
    plate_label_.caption = translate(L"Linked to plate:");
    container << plate_label_ << plate_combo_ << gui::newline;
}

void aspect_linked_plate_t::properties_t::show_aspect(aspect_linked_plate_t&, node_physical_t&,
                                                      doc::document_t& document, vertex_handle_t vertex)
{
    transfer(false, document, vertex);
}

void aspect_linked_plate_t::properties_t::apply_aspect(aspect_linked_plate_t&, node_physical_t&,
                                                       doc::document_t& document, vertex_handle_t vertex)
{
    transfer(true, document, vertex);
}

void aspect_linked_plate_t::properties_t::transfer(bool apply, doc::document_t& document, vertex_handle_t vertex)
{
    if (is_pad_59_connected(document.plant_, vertex)) {
        show_row(plate_label_, plate_combo_, false);
        return;
    }
    if (!plate_combo_.widget)
        return;
    const linked_plate_choice_t choice{document, vertex, plate_jw16e_e};
    if (apply) {
        store_linked_plate_choice(choice, *plate_combo_.widget);
    } else {
        plate_combo_->clear();
        fill_linked_plate_combo(choice, *plate_combo_.widget);
    }
}

} // namespace plant
