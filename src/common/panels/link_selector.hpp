#pragma once
// Link selectors: a combo box on a property page that chooses which node one pad of the
// edited node is attached to. The page's show makes pad links and a selector and fills the
// combo; its apply makes both again from the plant as it is then and applies the choice.
// The selector owns no widget and no graph data.
//
//   plant::pad_links_t links(document.plant_, vertex, plant::porter_call_e);
//   plant::make_link_selector(document, links, porter_types).fill_choices(*combo);   // show
//   plant::make_link_selector(document, links, porter_types).apply_choice(*combo);   // apply
#include "aspects/link_choosers.hpp"

namespace plant {

class link_selector_t {
public:
    // "<None>" after every node of the plant, in vertex order, that the type list accepts
    // and that is linked to the root; selects the current attachment ("<None>" without one,
    // nothing when the attached node is not listed). The combo's items are replaced.
    void fill_choices(gui::combo_t& combo) const;
    // Re-links the pad to the chosen node ("<None>": no link) through undoable edge
    // commands, the old edge removed first. The current choice changes nothing; so does a
    // combo with nothing selected, which leaves an attachment the list does not offer in
    // place.
    void apply_choice(gui::combo_t& combo) const;

    doc::document_t* document_ = nullptr;
    pad_links_t* links_ = nullptr;
    typename_pred_t types_;
};

// The document and the pad links are not owned; the type list is copied.
link_selector_t make_link_selector(doc::document_t& document, pad_links_t& links, const typename_pred_t& types);

} // namespace plant
