#pragma once
// The creation wizards of keypads and button modules: one page asking a description, how many
// modules to add and, where the type offers several, the keypad model. The modules are built
// as a chain (the first on the node dropped on, each further one on the module before it);
// then every panel above the last module gives free call keys to its users, and the optional
// "plate_users_disabled" message tells when some user still has none.
#include <cstdint>
#include <string>
#include <utility>

#include "devtypes/buildwizards.hpp"

namespace gui {

class dialog_keyboard_wizard_base_t : public dialog_description_value_base_t {
public:
    // The page of the type registered under the key (a document error when none is); `limit`
    // is the largest count offered under "How many?".
    dialog_keyboard_wizard_base_t(const wchar_t* key, int limit);

    // The description and count rows, then "Model:" and the model choice (the models of
    // model_range, the creation record's model selected; enabled when it offers several).
    void create_controls(widget_factory_t& factory) override;
    // The description, then the chosen model, into the creation record.
    virtual void store();

    // The class's creation record, kept for the whole process.
    virtual doc::node_init_t& creation_record() = 0;
    // The first and last keypad model the page offers.
    virtual std::pair<int, int> model_range() const = 0;

    doc::node_init_t& node_init() override { return creation_record(); }

    using dialog_description_value_base_t::build;
    // build_modules.
    void build(doc::document_t& document, void* parent, doc::build_source_t& handler) override;
    // Creates the chosen number of modules as a chain under the parent (nothing for a parent
    // the handler refuses or a count of 0 or 16 and more), then assign_keys_after_build with
    // the last one. A run is one part of the document's open transaction: a failure (a full
    // pad) rolls it back and propagates.
    void build_modules(doc::document_t& document, void* parent, doc::build_source_t& handler);
    // From the vertex up the containment tree: every node owning a user-group pad gives call
    // keys to the users linked there; the optional message when some user got none.
    void assign_keys_after_build(doc::document_t& document, void* vertex, void* last);

    combo_slot_t& model_choice() { return model_; }
    int limit() const { return max_count(); }

protected:
    label_slot_t model_label_;
    combo_slot_t model_;
};

// "keyboard": up to 10, models 1 to 3 ("5  buttons", "10 buttons", "20 buttons").
class dialog_keyboard_wizard_t : public dialog_keyboard_wizard_base_t {
public:
    dialog_keyboard_wizard_t();
    doc::node_init_t& creation_record() override;
    std::pair<int, int> model_range() const override { return {1, 3}; }
};

// "module-hrn2": one, model 8.
class dialog_keyboard_hrn2_wizard_t : public dialog_keyboard_wizard_base_t {
public:
    dialog_keyboard_hrn2_wizard_t();
    doc::node_init_t& creation_record() override;
    std::pair<int, int> model_range() const override { return {8, 8}; }
};

// "module-glm4": one, model 7.
class dialog_keyboard_glm4_wizard_t : public dialog_keyboard_wizard_base_t {
public:
    dialog_keyboard_glm4_wizard_t();
    doc::node_init_t& creation_record() override;
    std::pair<int, int> model_range() const override { return {7, 7}; }
};

// "module-glm8": up to 12, model 6.
class dialog_keyboard_glm8_wizard_t : public dialog_keyboard_wizard_base_t {
public:
    dialog_keyboard_glm8_wizard_t();
    doc::node_init_t& creation_record() override;
    std::pair<int, int> model_range() const override { return {6, 6}; }
};

// A new keypad wizard of the type key ("keyboard", "module-hrn2", "module-glm4",
// "module-glm8"); null for any other key.
doc::build_wizard_t* make_keyboard_wizard(const std::wstring& key);

} // namespace gui
