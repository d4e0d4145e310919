#pragma once
// "Set globally": gives every matching node of one sub-tree of the devices view a new
// value in one undoable step: the users' names, the users' call codes, or the SIP user
// names of IP receivers and monitors.
//
// The installer right-clicks a container node (block, area, users folder), picks the
// feature and its numbering scheme in a dialog and types the scheme's parameters; the
// tool walks the sub-tree in pre-order (the selected node first), numbers the nodes in
// walk order through undoable commands, checks the whole plant for duplicated values and
// commits the action as one undo step, or rolls every change back and shows why.
//
// Duplicates: call codes are compared by their short form (without leading zeros) in
// both call-code schemes, since a panel dials "0100" and "100" alike; SIP user names are
// compared over every node that takes one (receivers, Kestro 7 and Voskel IP slaves).
#include <functional>
#include <string>
#include <vector>

#include "base/hook.hpp"
#include "core/plant.hpp"
#include "gui/container.hpp"
#include "gui/dialog.hpp"
#include "gui/gui_invoker.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace gui {

class menu_item_t;

// ---- SIP accounts ------------------------------------------------------------------------

// The IP layer's nodes that carry a SIP account; installed by that layer at start-up (tests
// install theirs). Without them no node takes a SIP user name.
struct sip_account_services_t {
    // The node takes a SIP user name from "Set globally".
    lz::hook_t<bool(const plant::vertex_data_t& data)> takes_account;
    // Stores the new account through the node class's undoable update.
    lz::hook_t<void(doc::document_t& document, plant::vertex_handle_t vertex, const std::wstring& account)>
        set_account;
    // The node takes part in the check of duplicated SIP user names (the SIP receivers).
    lz::hook_t<bool(const plant::vertex_data_t& data)> in_duplicate_check;
};
sip_account_services_t& sip_account_services();

namespace details {

using parameter_list_t = std::vector<std::wstring>;
using apply_function_t = void (*)(doc::document_t& document, plant::vertex_handle_t vertex,
                                  const parameter_list_t& parameters);
using validator_t = bool (*)(const std::wstring& text);

// Untranslated texts; a null label means the parameter is absent.
struct global_set_param_t {
    const wchar_t* label;
    const wchar_t* default_text;
    validator_t validator;
};

struct global_set_scheme_t {
    const wchar_t* name;  // null ends a scheme table
    const wchar_t* description;
    apply_function_t apply;
    global_set_param_t parameters[2];
};

struct global_set_feature_t {
    const wchar_t* text;  // null ends the table
    const global_set_scheme_t* schemes;
};

// "Name", "Call code", "SIP Username", then the null row.
const global_set_feature_t* global_set_features();

// No character outside "0123456789" (the empty text included).
bool is_digits_only(const std::wstring& text);
bool accept_any_text(const std::wstring& text);

// The node's device-type key; empty without a device type.
std::wstring type_key_of(const plant::vertex_data_t& data);

// One visited node is dispatched by its type key to on_user, on_block or on_sip_device.
class recursive_processor_t {
public:
    virtual ~recursive_processor_t() = default;
    virtual void process(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data);
    // After the walk: the duplicate check (nothing here).
    virtual void check(const plant::plant_t& plant) {}
    virtual void on_block(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data) {}
    virtual void on_user(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data) {}
    virtual void on_sip_device(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data) {}
};

// Names every user make_name().
class recursive_user_processor_t : public recursive_processor_t {
public:
    void on_user(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data) override;
    virtual std::wstring make_name() = 0;
};

// prefix, one blank, next_number().
class recursive_user_prefix_processor_t : public recursive_user_processor_t {
public:
    recursive_user_prefix_processor_t(std::wstring prefix, std::uint32_t start) : prefix_(std::move(prefix)), number_(start) {}
    std::wstring make_name() override;
    // The counter in decimal; then the counter is incremented.
    virtual std::wstring next_number();

protected:
    std::wstring prefix_;
    std::uint32_t number_;
};

// Every block restarts the numbering with its own name as the prefix.
class recursive_block_processor_number_t : public recursive_user_prefix_processor_t {
public:
    recursive_block_processor_number_t(std::wstring start_text, std::uint32_t start)
        : recursive_user_prefix_processor_t(std::move(start_text), start), start_(start)
    {
    }
    void on_block(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data) override;

private:
    std::uint32_t start_;
};

// Users get increasing codes of at least `width` digits.
class recursive_call_code_processor_t : public recursive_processor_t {
public:
    recursive_call_code_processor_t(std::uint32_t start, int width) : code_(start), width_(width) {}
    void check(const plant::plant_t& plant) override;
    void on_user(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data) override;

private:
    std::uint32_t code_;
    int width_;
};

// Users get the block code followed by an increasing user code; entering a block advances
// the block code and restarts the user code.
class recursive_block_code_processor_t : public recursive_processor_t {
public:
    recursive_block_code_processor_t(std::uint32_t block, int block_width, std::uint32_t user, int user_width)
        : block_(block), block_width_(block_width), user_(user), user_start_(user), user_width_(user_width)
    {
    }
    void check(const plant::plant_t& plant) override;
    void on_block(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data) override;
    void on_user(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data) override;

private:
    std::uint32_t block_;
    int block_width_;
    std::uint32_t user_;
    std::uint32_t user_start_;
    int user_width_;
};

// SIP devices get the first 6 characters of their account followed by a 5-digit number.
class recursive_sip_account_processor_t : public recursive_processor_t {
public:
    explicit recursive_sip_account_processor_t(std::uint32_t start) : account_(start) {}
    void check(const plant::plant_t& plant) override;
    void on_sip_device(doc::document_t& document, plant::vertex_handle_t vertex, plant::vertex_data_t& data) override;

private:
    std::uint32_t account_;
};

// Pre-order over the devices tree from the vertex (included).
void process_recursive(doc::document_t& document, plant::vertex_handle_t vertex, recursive_processor_t& processor);

// The apply functions of the schemes.
void apply_block_number(doc::document_t& document, plant::vertex_handle_t vertex, const parameter_list_t& parameters);
void apply_prefix_number(doc::document_t& document, plant::vertex_handle_t vertex, const parameter_list_t& parameters);
void apply_call_code_number(doc::document_t& document, plant::vertex_handle_t vertex,
                            const parameter_list_t& parameters);
void apply_block_user_code(doc::document_t& document, plant::vertex_handle_t vertex,
                           const parameter_list_t& parameters);
void apply_sip_account_number(doc::document_t& document, plant::vertex_handle_t vertex,
                              const parameter_list_t& parameters);

using value_getter_t = std::function<std::wstring(const plant::vertex_data_t& data)>;
// Over the whole plant: the users (resp. SIP account nodes) whose value is not empty; the
// first two with equal values, in value order, raise "Cannot complete operation: %1 and
// %2 have same %3".
void check_unique_marlo_user_values(const plant::plant_t& plant, const value_getter_t& getter,
                                    const std::wstring& label);
void check_unique_sip_receiver_values(const plant::plant_t& plant, const value_getter_t& getter,
                                      const std::wstring& label);

// One undoable change of a user's call code (nothing for a node that is no Marlo user).
void update_call_code(doc::document_t& document, plant::vertex_handle_t vertex, const std::wstring& code);

// The text that stands for an empty parameter: with a root code size of 1 to 7 that many
// digits, all "0" but a final "1"; otherwise empty.
std::wstring root_code_start(const plant::plant_t& plant);
// The parameter list for the texts typed in the rows (an invisible row counts as empty):
// each present parameter is validated ("Invalid value specified for <label>") and an
// empty one replaced by root_code_start.
parameter_list_t make_parameter_list(const plant::plant_t& plant, const global_set_scheme_t& scheme,
                                     const std::wstring texts[2]);
// Runs the scheme as one user action: commits it, or rolls it back and shows the message.
// Returns whether it was committed.
bool run_global_set(doc::document_t& document, plant::vertex_handle_t vertex, const global_set_scheme_t* scheme,
                    const std::wstring texts[2]);

} // namespace details

// Appends "Set globally" to the menu when the vertex is a container the tool works on
// (doc::offers_set_globally: blocks, areas, users folders).
void add_set_globally_entry(menu_item_t& menu, doc::document_t& document, plant::vertex_handle_t vertex);
// Shows the dialog for the vertex (modal).
void show_set_globally_dialog(doc::document_t& document, plant::vertex_handle_t vertex);

class dialog_global_set_t : public dialog_base_t {
public:
    dialog_global_set_t(doc::document_t& document, plant::vertex_handle_t vertex, widget_factory_t* parent = nullptr);

    void build(widget_factory_t& factory) override;

    void on_feature_changed();
    void on_scheme_changed();
    void show_scheme(const details::global_set_scheme_t* scheme);
    void on_ok();

private:
    gui_invoker_t invoker_;
    label_slot_t labels_[2];
    edit_slot_t edits_[2];
    combo_slot_t feature_;
    combo_slot_t scheme_;
    label_slot_t description_;
    button_slot_t ok_;
    button_slot_t cancel_;
    doc::document_t& document_;
    plant::vertex_handle_t vertex_;
};

} // namespace gui
