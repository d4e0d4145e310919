#pragma once
// The plant document: the plant graph, its file, the history of program versions that
// saved it, undo and redo, the views that show it, a cache of derived data, per-document
// type records and the hook through which committed changes reach the devices.
//
// Class chain (each the base of the next): command_handler_t (undo/redo interface) ->
// command_handler_imp_t (transactions, undo and redo lists, saved position) ->
// cache_handler_t -> view_handler_t -> doc_typeinfo_handler_t -> document_t -> the
// documents of the plant families.
//
// Editing: every edit operation builds a command, adds it to the open transaction and
// runs it at once. The code that started the user action ends it, through a
// transaction_t guard (core/transaction.hpp) that calls end_transaction(document, true,
// true) at the end of its scope: the transaction becomes one undo step, the views are
// refreshed, the update handler is told and the expiring cache entries are dropped; an
// exception rolls it back instead. A document error's message() rolls the open
// transaction back first.
//
// Differences from a plain undo stack worth knowing:
//  - committing a transaction empties the redo list (its commands no longer fit the plant);
//  - undo and redo drop the expiring cache entries too, so no cached vertex list outlives
//    the plant it was computed from;
//  - undo and redo commit an open transaction first, so the undo step taken is the latest;
//  - a command that fails to run is taken out of the transaction again (it changed
//    nothing), and a sequence that fails part-way puts back what it had done, so a
//    roll-back never undoes what was not done;
//  - an edge put back by undo or redo takes its former place in every incident list and
//    in the stored edge order, so "first" pads and the order of children survive;
//  - what reading a document changed (the upgrade after a load) stays in the open
//    transaction, carried over: the document opens unmodified, and the changes become part
//    of the first undo step the user makes. A transaction that holds only carried-over
//    changes counts as not open (has_open_transaction is false, ending it does nothing), so
//    the code of a user action owns the transaction it finds; rolling a failed action back
//    undoes only what the action did and keeps the carried-over changes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "base/hook.hpp"
#include "core/commands.hpp"
#include "core/pad_value.hpp"
#include "core/plant.hpp"
#include "core/update_strategy.hpp"
#include "core/view.hpp"

namespace net {
class protocol_t;
} // namespace net

namespace plant {
class node_plate_ip_t;
} // namespace plant

namespace doc {

class document_t;
class transaction_t;
using vertex_list_t = std::vector<vertex_handle_t>;

// ---- update handler --------------------------------------------------------------------

// Told about committed changes. Without an installed handler the document uses a
// process-wide instance of this base, which does nothing.
class update_handler_t {
public:
    update_handler_t() = default;
    update_handler_t(const update_handler_t&) = delete;
    update_handler_t& operator=(const update_handler_t&) = delete;
    virtual ~update_handler_t();

    // Drops the background work that has not started; nothing here.
    virtual void cancel();
    // A transaction has ended (committed or rolled back) with notify set.
    virtual void on_commit(document_t& document);
    // Takes in what changed since the last commit without acting on it (the changes an open
    // made before the user's first step, which its views already show); nothing here.
    virtual void follow(document_t& document);
    // Returns when the background work is done (before the plant file is written, and
    // before a run that skips programmed devices collects them); nothing here.
    virtual void wait_idle();
    // Asked before a device is flagged as edited: a vertex (not null) when the handler
    // takes the device on itself, which is then not flagged; null here.
    virtual vertex_handle_t intercept_edit(const plant::plant_t& plant, vertex_handle_t vertex,
                                           plant::vertex_data_t* data);
};

// ---- device-type table -------------------------------------------------------------------

// One entry of a plant family's static table of offered device types; an entry with a
// null key ends the table.
struct device_type_ref_t {
    const wchar_t* key;
    std::uint32_t level;  // depth in the devices palette, 0 for the palette root
    bool collapsed;       // the parent entry is not expanded when this one is added
};

// ---- command handler ---------------------------------------------------------------------

class command_handler_t {
public:
    command_handler_t() = default;
    command_handler_t(const command_handler_t&) = delete;
    command_handler_t& operator=(const command_handler_t&) = delete;
    virtual ~command_handler_t();

    virtual bool can_undo() const = 0;
    virtual bool can_redo() const = 0;
    // Nothing in every document class.
    virtual void on_command(int a, int b);
    // Undoes the last committed command; "Nothing to undo" when there is none. An open
    // transaction is committed first, so its changes are what is undone.
    virtual void undo(document_t& document) = 0;
    // Redoes the last undone command; "Nothing to redo" when there is none. An open
    // transaction is committed first (which empties the redo list).
    virtual void redo(document_t& document) = 0;
};

class command_handler_imp_t : public command_handler_t {
public:
    // The saved position when the saved state can no longer be reached by undo or redo.
    static constexpr std::uint32_t unreachable_position = 0xFFFFFFFFu;

    command_handler_imp_t();
    ~command_handler_imp_t() override;

    bool can_undo() const override;
    bool can_redo() const override;
    void undo(document_t& document) override;
    void redo(document_t& document) override;

    // The undo list holds exactly saved-position commands.
    virtual bool is_saved() const;
    // Empty here; the document: its file name without folder and extension.
    virtual std::wstring get_title() const;
    // Adds the command to the open transaction (it becomes the transaction, joins the
    // open sequence, or forms a sequence with the open command). Does not run it.
    virtual command_ptr_t push_command(command_ptr_t command);
    // Moves the open transaction, as one entry, to the undo list; nothing else.
    virtual void commit_transaction();
    // Keeps a command that has already run, outside any transaction, in the history
    // without an undo step of its own: it joins the last committed step, which then undoes
    // and redoes it too; only with an empty undo list does it become a step of its own.
    // The document counts as changed afterwards. Views and update handler are not told.
    void add_to_last_step(command_ptr_t command);
    // Takes back the newest undo steps when they are exactly `steps` (oldest first) and no
    // transaction is open: each is undone and forgotten (it goes to no redo list), as if it
    // had never been made; with them gone the saved state is where it was before them. The
    // views are refreshed. False, changing nothing, when the history ends otherwise.
    bool take_back_steps(document_t& document, const std::vector<command_ptr_t>& steps);
    // Takes a pushed command back out of the open transaction: for a command whose run
    // failed and so changed nothing, which a roll-back must not undo.
    void withdraw_command(const command_ptr_t& command);
    // Ends the open transaction: committed (appended to the undo list, redo list emptied)
    // or rolled back (undone and dropped); then the views are refreshed, the update
    // handler is told (notify), the changed set is emptied and the expiring cache
    // entries dropped. Nothing at all when no transaction is open. A roll-back that fails
    // leaves the transaction's changes in the plant; they are then kept as an undo step
    // so that they never stay in the plant without one.
    virtual void end_transaction(document_t& document, bool commit, bool notify);
    // Commits the open transaction as end_transaction(document, true, notify) does, except
    // that the changes carried over from reading stay open and carried over, as they were:
    // the undo step holds only the commands pushed after them. For a step that must stay
    // whole on its own, so that it can be taken back later without them (what a device search
    // brings in). Nothing when no transaction is open.
    //
    // The carried-over changes then join a later step, which undo runs after the steps made
    // apart from them; such steps hold only vertices of their own (new devices not linked to
    // the plant), so the order of the two undos does not matter.
    void commit_apart_from_carried(document_t& document, bool notify);
    // Nothing here; the view handler refreshes its views and the caption.
    virtual void refresh_all_views();
    // The current state is the saved one.
    virtual void mark_saved();
    // Installs the handler (null: the default one).
    virtual void set_update_handler(std::shared_ptr<update_handler_t> handler);
    virtual update_handler_t& get_update_handler() const;
    // Flags the vertex and its ancestors as edited, each once per transaction.
    virtual void note_changed_vertex(const plant::plant_t& plant, vertex_handle_t vertex);
    // Sets a physical device's edited flag through an undoable command.
    virtual void set_edited(vertex_handle_t vertex, plant::vertex_data_t* data, bool flag) = 0;
    // Nothing here; the cache handler drops its expiring entries.
    virtual void flush_changes();

    // -- state for the plant file reader and the tests --
    // A transaction is open that a user action began (carried-over changes alone do not count).
    bool has_open_transaction() const { return open_ != nullptr && open_command_count() > carried_; }
    // Changes made while the document was read wait in the open transaction.
    bool has_carried_changes() const { return carried_ != 0; }
    const command_ptr_t& get_open_transaction() const { return open_; }
    const std::vector<command_ptr_t>& get_undo_list() const { return undo_list_; }
    const std::vector<command_ptr_t>& get_redo_list() const { return redo_list_; }
    std::uint32_t get_saved_position() const { return saved_position_; }
    void set_saved_position(std::uint32_t position) { saved_position_ = position; }
    // Makes the document modified until the next save (the saved state is unreachable).
    void set_modified() { saved_position_ = unreachable_position; }
    // The commands of the open transaction so far are changes made while the document was
    // read: they stay open, unmodified, until a user action's transaction takes them along.
    void carry_loaded_changes();
    // The vertices flagged during the open transaction.
    const std::set<vertex_handle_t>& get_changed_set() const { return changed_; }
    // A vertex leaves the plant: its handle may be given to a new vertex, which must not
    // count as flagged already.
    void forget_changed_vertex(vertex_handle_t vertex) { changed_.erase(vertex); }
    // The transaction guards alive on the document (core/transaction.hpp).
    int get_transaction_guards() const { return transaction_guards_; }

private:
    friend class transaction_t;
    void move_command(document_t& document, bool undo);
    void finish_transaction(document_t& document, bool notify);
    std::size_t open_command_count() const;
    // Appends a finished transaction to the undo list; the redo list is emptied.
    void append_undo_step(command_ptr_t transaction);
    void roll_back_after_carried(document_t& document, bool notify);

    std::uint32_t saved_position_ = 0;
    std::vector<command_ptr_t> undo_list_;
    std::vector<command_ptr_t> redo_list_;
    command_ptr_t open_;
    // The number of leading commands of the open transaction carried over from reading.
    std::size_t carried_ = 0;
    std::set<vertex_handle_t> changed_;
    std::shared_ptr<update_handler_t> update_handler_;
    int transaction_guards_ = 0;
};

// ---- cache ---------------------------------------------------------------------------------

class cache_handler_t : public command_handler_imp_t {
public:
    class cache_data_t {
    public:
        virtual ~cache_data_t();
        // True: the entry is dropped at the next end of a transaction (and undo/redo).
        virtual bool expires_on_change() const;
    };

    template <class T>
    class cache_data_imp_t : public cache_data_t {
    public:
        cache_data_imp_t(T value, bool expires) : value_(std::move(value)), expires_(expires) {}
        bool expires_on_change() const override { return expires_; }
        T value_;

    private:
        bool expires_;
    };

    cache_handler_t();
    ~cache_handler_t() override;

    // Drops every entry that expires on change.
    void flush_changes() override;

    // Copies the value stored under the key into out; false when there is none or it
    // holds another value type.
    template <class T>
    bool find_cache_data(const std::wstring& key, T& out) const
    {
        auto pos = cache_.find(key);
        if (pos == cache_.end())
            return false;
        auto* entry = dynamic_cast<const cache_data_imp_t<T>*>(pos->second.get());
        if (!entry)
            return false;
        out = entry->value_;
        return true;
    }

    // Stores a copy of the value under the key, replacing any entry.
    template <class T>
    void store_cache_data(const std::wstring& key, T value, bool expires_on_change)
    {
        cache_[key] = std::make_shared<cache_data_imp_t<T>>(std::move(value), expires_on_change);
    }

    bool has_cache_data(const std::wstring& key) const { return cache_.count(key) != 0; }
    void remove_cache_data(const std::wstring& key) { cache_.erase(key); }

private:
    std::map<std::wstring, std::shared_ptr<cache_data_t>> cache_;
};

// ---- views ---------------------------------------------------------------------------------

class view_handler_t : public cache_handler_t {
public:
    view_handler_t();
    ~view_handler_t() override;

    // The views re-read the touched list, which is emptied; then the caption.
    void refresh_all_views() override;
    // Empty; the families return their translated plant-type title.
    virtual std::wstring get_system_title() const;
    // The device types this kind of plant offers (ended by a null key); null here.
    virtual const device_type_ref_t* get_device_types() const;
    // Stores the parent frame and the view parent, then updates the caption. The
    // families call this first and then make their views (view_services()) and attach
    // them with the selector and the fourth argument.
    virtual void create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                              void* extra);
    // The active view's set_status_targets(a, b).
    virtual void notify_active_view(void* a, void* b);

    // Appends the view and makes it active.
    void add_view(view_ptr_t view);
    // Removes the view; the first remaining view becomes active (none when none remains).
    void remove_view(const view_t* view);
    // The window that showed the document lets it go (another plant takes its place, or the
    // window closes): the active view is deactivated, every view is released (destroyed
    // unless something else still holds it) and the frame and view parent are forgotten, so
    // that a document still held elsewhere (the trace window, a queued call) neither shows
    // nor captions anything in that window. A family that put tools on the window's bars
    // takes them off here.
    virtual void close_views();
    // Nothing for a nameless view; otherwise deactivates the active view and activates this.
    void set_active_view(view_t* view);
    // notify(code) on every view.
    void refresh_views(int code);
    // "Lumo/Zefra - <system title> - <title>", "*" appended while modified.
    void update_caption();
    // Appends the vertex to the touched list unless it is already its last entry.
    void touch_vertex(vertex_handle_t vertex);
    // A touched vertex's data may have changed in place; nothing here (the document notes it
    // in its plant's journal).
    virtual void note_touched_data(vertex_handle_t vertex);

    caption_sink_t* get_parent_frame() const { return parent_frame_; }
    void* get_view_parent() const { return view_parent_; }
    const std::vector<view_ptr_t>& get_views() const { return views_; }
    view_t* get_active_view() const { return active_view_; }
    const touched_list_t& get_touched_list() const { return touched_; }
    // The views were just made from the plant as it is: what was touched before them needs
    // no refresh.
    void forget_touched() { touched_.clear(); }

protected:
    // Stores the frame and the view parent (create_views and attach_view).
    void set_view_targets(caption_sink_t* parent_frame, void* view_parent);
    std::vector<view_ptr_t>& views() { return views_; }
    void set_active_view_pointer(view_t* view) { active_view_ = view; }

private:
    caption_sink_t* parent_frame_ = nullptr;
    void* view_parent_ = nullptr;
    std::vector<view_ptr_t> views_;
    view_t* active_view_ = nullptr;
    touched_list_t touched_;
};

// ---- type records ------------------------------------------------------------------------

class doc_typeinfo_handler_t : public view_handler_t {
public:
    doc_typeinfo_handler_t();
    ~doc_typeinfo_handler_t() override;

    // Appends {key, record} and sorts the table by key (stable).
    void add_typeinfo(const std::wstring& key, std::shared_ptr<typeinfo_record_t> record);
    // The record of the key (the first when registered twice), or null.
    typeinfo_record_t* find_typeinfo(const std::wstring& key) const;

private:
    std::vector<std::pair<std::wstring, std::shared_ptr<typeinfo_record_t>>> typeinfos_;
};

// ---- the document ----------------------------------------------------------------------------

class document_t : public doc_typeinfo_handler_t {
public:
    document_t();
    ~document_t() override;

    // Expires when the document goes: what keeps a document's address beyond its life holds
    // this beside it (any thread may test it).
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

    void note_touched_data(vertex_handle_t vertex) override;

    // The translated "unnamed" for an unsaved document, else the file name without its
    // folder and without everything from its last ".".
    std::wstring get_title() const override;
    // Runs a value update of edited_ when the data is a physical node whose flag differs.
    void set_edited(vertex_handle_t vertex, plant::vertex_data_t* data, bool flag) override;
    // As set_edited, for a flag found after the change that caused it was committed (the
    // background checks of the update handler): never an undo step of its own. The command
    // joins the open transaction when one is open (or the changes carried over from
    // reading, which go with the next step), otherwise the last committed step, so that
    // undoing the change takes its flag along (add_to_last_step). The views are refreshed
    // (caption included); the update handler is not told, so no check starts.
    void set_edited_in_last_step(vertex_handle_t vertex, plant::vertex_data_t* data, bool flag);

    // slot 22: the first version of the history, "N/A" when empty.
    virtual std::wstring get_created_version() const;
    // slot 23: the last version of the history, "N/A" when empty.
    virtual std::wstring get_saved_version() const;
    // slot 24: the file-dialog filter of this plant type; empty here.
    virtual std::wstring get_file_filter() const;
    // slot 25: the protocol stack that reaches this plant's devices.
    virtual std::shared_ptr<net::protocol_t> connect() = 0;
    // slot 25 with the device the caller talks to (null: none): the stack that reaches that
    // device. Here connect(), for plants whose devices share one link.
    virtual std::shared_ptr<net::protocol_t> connect(vertex_handle_t target);
    // slot 26: the gateways that reach the vertex (null: the whole plant), appended to
    // out; returns the size of out. 0 and nothing appended when none qualifies.
    virtual std::size_t collect_top_devices(vertex_handle_t vertex, vertex_list_t& out);
    // slot 27: null here; the families return the first gateway of the vertex.
    virtual vertex_handle_t first_top_device(vertex_handle_t vertex);
    // The collection of this class (slot 26 here); when it appends nothing, one null entry is
    // appended in its place, so the caller always has an entry to go on with. Returns the size
    // of out. The families' slot 26.
    std::size_t collect_top_devices_or_null(vertex_handle_t vertex, vertex_list_t& out);
    // slot 28: writes the plant file (through document_services().save_as); false on
    // failure or when no writer is installed.
    virtual bool save_as(const std::wstring& path);
    // slot 29: asks a path when there is none, then save_as (document_services().save).
    virtual bool save();
    // slot 30: nothing here.
    virtual void reload_from_devices();
    // slot 31: "N/A" for a loaded document without history, then "7.1.0" unless it is
    // already the last entry.
    virtual void add_current_version();
    // slot 32: after the document was read (reading built the plant's indexes). Returns the
    // document the caller goes on with: this one here; a family may return a new
    // document, which the caller then owns in place of this one (and deletes this one).
    virtual document_t* on_loaded();

    // Pushes the command and runs it; a command whose run fails is taken back out of the
    // open transaction before the error goes on.
    vertex_handle_t run_command(const command_ptr_t& command);

    // -- edit operations (each pushes a command and runs it; none ends the transaction) --
    // Adds the edge u-v, then runs the update strategy step for (u, v).
    plant::edge_handle_t add_edge(vertex_handle_t u, vertex_handle_t v, std::int32_t extra, std::int32_t color,
                                  update_strategy_t* strategy = nullptr);
    // Runs the update strategy step for the edge's ends, then removes it; returns its
    // second end.
    vertex_handle_t remove_edge(plant::edge_handle_t edge, update_strategy_t* strategy = nullptr);
    // Adds a vertex with a new id, then flags it (flag_vertex(vertex, true, true)).
    vertex_handle_t add_vertex(boost::shared_ptr<plant::vertex_data_t> data);
    // Removes a vertex whose edges were removed before.
    vertex_handle_t remove_vertex(vertex_handle_t vertex);
    // Gives the vertex new data; the new data's type strategy marks it, and the passed
    // strategy too.
    void update_vertex(vertex_handle_t vertex, boost::shared_ptr<plant::vertex_data_t> data,
                       update_strategy_t* strategy = nullptr);
    // Gives the physical node at the vertex a new text through the setter (an operation of
    // the node that stores the text and returns the previous one, such as set_identifier),
    // as one undoable command. Flags nothing.
    using identifier_setter_t = std::function<std::wstring(plant::node_physical_t& node, std::wstring text)>;
    void update_identifier(vertex_handle_t vertex, identifier_setter_t setter, std::wstring text);
    // Removes a node or pad with its edges and own pads. Without force a node that keeps
    // its identity (node_has_identifier) stays in the plant, unattached. Each edge is removed
    // through remove_edge with the strategy (null: the type strategies of the ends).
    void delete_node(vertex_handle_t vertex, bool force, update_strategy_t* strategy = nullptr);
    // Puts a signature into the signature pad at the vertex through the setter (an operation
    // of the pad that stores the signature and returns the previous one, such as set_value),
    // as one undoable command; undo and redo exchange the two signatures. When the vertex no
    // longer holds a signature pad the command only notes the vertex as changed.
    using signature_command_t = command_value_update_t<plant::pad_value_signature_t, net::details::signature_t>;
    void update_signature_value(vertex_handle_t pad, signature_command_t::setter_t setter,
                                net::details::signature_t signature);
    // One number or text member of the IP entrance panel at the vertex changed through the
    // setter (stores the value, returns the previous one: node_plate_ip_t::exchange_master,
    // set_account), as one undoable command that undo and redo exchange again; a strategy,
    // when given, then marks the vertex. The panel class belongs to a later layer: the
    // command is made where the caller names it (Node stays the IP panel class).
    template <class Node = plant::node_plate_ip_t>
    void update_ip_panel_value(vertex_handle_t vertex,
                               std::type_identity_t<typename command_value_update_t<Node, std::uint32_t>::setter_t> setter,
                               update_strategy_t* strategy, std::uint32_t value)
    {
        run_value_update<Node, std::uint32_t>(vertex, std::move(setter), strategy, value);
    }
    template <class Node = plant::node_plate_ip_t>
    void update_ip_panel_text(vertex_handle_t vertex,
                              std::type_identity_t<typename command_value_update_t<Node, std::wstring>::setter_t> setter,
                              update_strategy_t* strategy, std::wstring text)
    {
        run_value_update<Node, std::wstring>(vertex, std::move(setter), strategy, std::move(text));
    }
    // One unsigned setting of the addressable node at the vertex changed through the setter
    // (stores the value, returns the previous one: node_addressable_t::set_address wrapped),
    // as one undoable command; undo and redo exchange the two values again.
    using addressable_value_command_t = command_value_update_t<plant::node_addressable_t, std::uint32_t>;
    void update_addressable_value(vertex_handle_t vertex, addressable_value_command_t::setter_t setter,
                                  std::uint32_t value);
    // The type of the key pad at the vertex changed through the setter
    // (pad_plate_key_t::exchange_type), as one undoable command.
    using pad_key_type_command_t = command_value_update_t<plant::pad_plate_key_t, plant::pad_plate_key_t::type_e>;
    void update_pad_key_type(vertex_handle_t vertex, pad_key_type_command_t::setter_t setter,
                             plant::pad_plate_key_t::type_e type);
    // Hangs the vertex on the node's own pad of the category: false when the node has no
    // such pad, exception_connect_t when the pad is full.
    bool attach_to_pad(vertex_handle_t node, vertex_handle_t vertex, plant::category_t category);
    // flag and use_strategy: the vertex's type strategy marks it; otherwise set_edited.
    void flag_vertex(vertex_handle_t vertex, bool flag, bool use_strategy);
    // The update strategy step for an edge between u and v (see add_edge).
    void run_update_strategy(vertex_handle_t u, vertex_handle_t v, update_strategy_t* strategy);

    // -- vertices added by add-vertex commands since the list was cleared --
    vertex_list_t get_added_vertices() const { return added_vertices_; }
    void clear_added_vertices() { added_vertices_.clear(); }
    void note_added_vertex(vertex_handle_t vertex) { added_vertices_.push_back(vertex); }

    // -- new-document flag (set by the main window on a document made from nothing) --
    bool is_new_document() const { return new_document_; }
    void set_new_document(bool flag) { new_document_ = flag; }

    // -- views --
    // Activates the view (in the view parent when it is the first one), appends it and,
    // with a selector, lets the selector make it the active view.
    void attach_view(view_ptr_t view, void* view_parent, view_selector_t* selector, void* extra);

    // The version history, oldest first (stored as "software_version").
    std::vector<std::wstring> software_version_;
    // The plant (stored as "plant_").
    plant::plant_t plant_;
    // Full path of the plant file; empty for an unsaved document (stored as "file_").
    std::wstring file_;

private:
    template <class Node, class Value>
    void run_value_update(vertex_handle_t vertex, typename command_value_update_t<Node, Value>::setter_t setter,
                          update_strategy_t* strategy, Value value)
    {
        run_command(std::make_shared<command_value_update_t<Node, Value>>(vertex, std::move(setter), std::move(value)));
        if (strategy)
            strategy->mark_vertex(*this, vertex, &plant_.data(vertex));
    }

    vertex_list_t added_vertices_;
    bool new_document_ = false;

private:
    std::shared_ptr<const void> lifetime_ = std::make_shared<char>(0);
};

// ---- helpers ------------------------------------------------------------------------------

// The key is in the document's table of offered device types (exact comparison).
bool is_device_type_allowed(const document_t& document, const std::wstring& key);
// "block_ossel".
bool is_block_ossel_key(const std::wstring& key);
// The document's table offers "block_ossel".
bool document_offers_block_ossel(const document_t& document);
// True when the caller may go on: no document, a saved one, Yes and a successful save,
// or No. Cancel (or a failed save) gives false.
bool ask_save_changes(document_t* document);

// Replaces out with the vertices of those device types that are linked to the plant root,
// in plant order; the list is kept in the document cache under the first key followed by
// "-CACHE" until the next end of a transaction, undo or redo (so every table used here
// starts with a key of its own).
void find_vertices_of_types(document_t& document, const std::vector<std::wstring>& keys, vertex_list_t& out);
// find_vertices_of_types with the one key.
void find_vertices_of_type(document_t& document, const std::wstring& key, vertex_list_t& out);
// Flags every call server ("server_sip", "brakka-loc", "brakka-sip") with
// flag_vertex(vertex, true, false).
void update_server_nodes(document_t& document);
// Flags every "drassa-sb" switchboard whose enclosing block is the vertex or one of its
// tree ancestors.
void update_switchboards_of_user(document_t& document, vertex_handle_t vertex);
// The device-type key of the vertex data's type; empty when it has none.
std::wstring vertex_type_key(const plant::vertex_data_t* data);
// The node's device type has the Zefra IP, Plim bus or Tarn bus kind bit.
bool is_system_device_node(const plant::vertex_data_t* data);
// The node keeps its identity when deleted: it has a device identifier (or the users
// layer's test, document_services().has_identifier, says so).
bool node_has_identifier(const plant::vertex_data_t& data);
// "devroot" and "area" are linked; a system device with a parent is linked; otherwise the
// parent is tested. A null vertex counts as linked.
bool is_linked_to_root(const plant::plant_t& plant, vertex_handle_t vertex, const plant::vertex_data_t* data);

// Services of later layers (and of the plant file code) that the document calls.
struct document_services_t {
    // Whether a node keeps its identity when deleted (badges with a manual code ...).
    // Fall-back: a non-empty identifier.
    lz::hook_t<bool(const plant::vertex_data_t& data)> has_identifier;
    // Writes the document to the path; false on failure (shown by the writer itself).
    lz::hook_t<bool(document_t& document, const std::wstring& path)> save_as;
    // Asks a path when the document has none, then writes it.
    lz::hook_t<bool(document_t& document)> save;
};

document_services_t& document_services();

} // namespace doc
