#pragma once
// Undoable commands and the errors of document editing.
//
// Every change of a plant is a command that the document runs, groups into the open
// transaction and keeps on its undo list. A command names its vertices by id, never by
// a handle kept from an earlier run, so that it still works after the vertex was removed
// and re-created by undo or redo. A command whose vertex id is not in the plant throws
// document_exception_simple_t instead of touching a null vertex.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "base/text.hpp"
#include "core/plant.hpp"

namespace doc {

class document_t;
using vertex_handle_t = void*;

// ---- document errors -------------------------------------------------------------------

// Base of the errors of document editing. The text to show is message(document), which
// first rolls back the document's open transaction (end_transaction(document, false,
// true)), so that a failed edit leaves no half-made change.
class document_exception_t : public std::exception {
public:
    const char* what() const noexcept override = 0;
    virtual std::wstring message(document_t& document) const = 0;

protected:
    // Ends the open transaction without committing it.
    static void roll_back(document_t& document);
};

// An error with a fixed text (narrow, UTF-8).
class document_exception_simple_t : public document_exception_t {
public:
    explicit document_exception_simple_t(std::string text) : text_(std::move(text)) {}
    explicit document_exception_simple_t(const std::wstring& text);

    const char* what() const noexcept override { return text_.c_str(); }
    std::wstring message(document_t& document) const override;

private:
    std::string text_;
};

// An entered value is refused; the editor keeps editing.
class document_keep_editing_t : public document_exception_simple_t {
public:
    using document_exception_simple_t::document_exception_simple_t;
};

// An error of a transfer or a device exchange that keeps its own wide copy of the text as
// it was given (what() and message() give the UTF-8 form, as for any simple error).
class custom_exception : public document_exception_simple_t {
public:
    explicit custom_exception(const std::wstring& text) : document_exception_simple_t(text), wide_(text) {}

    // The text exactly as given.
    const std::wstring& wide_message() const { return wide_; }

private:
    std::wstring wide_;
};

// A pad has no room for one more attachment: "Cannot insert <type name>: limits reached".
// The device type's name is taken when the error is made, so the message stays valid
// after the roll-back has removed the vertex that did not fit.
class exception_connect_t : public document_exception_t {
public:
    exception_connect_t(const plant::plant_t& plant, vertex_handle_t node, vertex_handle_t attached);

    const char* what() const noexcept override { return ""; }
    std::wstring message(document_t& document) const override;

    vertex_handle_t node() const { return node_; }
    vertex_handle_t attached() const { return attached_; }
    // The display name of the attached vertex's device type (empty when it has none).
    const std::wstring& type_name() const { return type_name_; }

private:
    vertex_handle_t node_;
    vertex_handle_t attached_;
    std::wstring type_name_;
};

// Throws a document_exception_simple_t with the text (narrowed to UTF-8).
[[noreturn]] void throw_document_exception(const std::wstring& text);
// Throws a custom_exception with the text.
[[noreturn]] void throw_custom_exception(const std::wstring& text);

// ---- commands ----------------------------------------------------------------------------

class command_t {
public:
    command_t() = default;
    command_t(const command_t&) = delete;
    command_t& operator=(const command_t&) = delete;
    virtual ~command_t();

    // Runs the command; returns the vertex it concerns (null by default).
    virtual vertex_handle_t execute(document_t& document);
    // Reverts it (nothing by default).
    virtual void undo(document_t& document);
    // Runs it again after an undo (execute by default).
    virtual void redo(document_t& document);
};

using command_ptr_t = std::shared_ptr<command_t>;

// The commands of one undo step: run in order, undone in reverse order. A command that
// fails part-way puts the ones already moved back, so the step is either wholly done or
// wholly undone when the error leaves.
class command_seq_t : public command_t {
public:
    command_seq_t() = default;

    void add(command_ptr_t command) { commands_.push_back(std::move(command)); }
    // Takes the last command out when it is that one (a pushed command that failed to run).
    bool remove_last(const command_ptr_t& command);
    const std::vector<command_ptr_t>& commands() const { return commands_; }

    vertex_handle_t execute(document_t& document) override;
    void undo(document_t& document) override;
    void redo(document_t& document) override;

private:
    std::vector<command_ptr_t> commands_;
};

// Adds or removes one edge: execute and undo both toggle it. An edge put back by the
// command takes the place it had in every incident list and in the graph's edge order.
class command_edge_t : public command_t {
public:
    // An edge to add between the vertices with these ids.
    command_edge_t(std::uint32_t id_u, std::uint32_t id_v, std::int32_t extra, std::int32_t color);
    // An edge of the plant to remove (its ids and properties are read when it is removed).
    explicit command_edge_t(plant::edge_handle_t edge);

    vertex_handle_t execute(document_t& document) override;
    void undo(document_t& document) override;

    bool present() const { return present_; }
    plant::edge_handle_t edge() const { return edge_; }
    std::uint32_t id_u() const { return id_u_; }
    std::uint32_t id_v() const { return id_v_; }
    std::int32_t extra() const { return extra_; }
    std::int32_t color() const { return color_; }

private:
    vertex_handle_t toggle(document_t& document);

    plant::edge_handle_t edge_{};
    std::int32_t extra_ = 0;
    std::int32_t color_ = 0;
    std::uint32_t id_u_ = 0;
    std::uint32_t id_v_ = 0;
    bool present_ = false;
    // Where the edge stood when this command removed it; it goes back there.
    plant::edge_place_t place_{};
    bool placed_ = false;
};

// Adds or removes one vertex: execute and undo both toggle it. While the vertex is out of
// the plant the command holds its data (and the id it gets back); a vertex put back takes the
// place it had in the vertex order.
class command_vertex_t : public command_t {
public:
    // A vertex to add (with a new id on the first run).
    explicit command_vertex_t(boost::shared_ptr<plant::vertex_data_t> data);
    // A vertex of the plant to remove.
    explicit command_vertex_t(vertex_handle_t vertex, std::uint32_t id = 0);

    vertex_handle_t execute(document_t& document) override;
    void undo(document_t& document) override;

    std::uint32_t id() const { return id_; }
    vertex_handle_t vertex() const { return vertex_; }
    const boost::shared_ptr<plant::vertex_data_t>& data() const { return data_; }

private:
    vertex_handle_t toggle(document_t& document);

    boost::shared_ptr<plant::vertex_data_t> data_;
    vertex_handle_t vertex_ = nullptr;
    std::uint32_t id_ = 0;
    // Where the vertex stood when this command removed it: before the vertex of that id (0:
    // last).
    std::uint32_t next_id_ = 0;
    bool placed_ = false;
};

// Base of the commands that change one vertex.
class command_vertex_data_t : public command_t {
public:
    explicit command_vertex_data_t(vertex_handle_t vertex, std::uint32_t id = 0) : vertex_(vertex), id_(id) {}

    // With a known id the vertex is found again by id (a document error when the plant
    // lacks it); without, the id of the stored vertex is recorded.
    vertex_handle_t resolve_vertex(document_t& document);
    // The vertex's data in the document's plant.
    static boost::shared_ptr<plant::vertex_data_t> get_data(document_t& document, vertex_handle_t vertex);

    std::uint32_t id() const { return id_; }

protected:
    vertex_handle_t vertex_;
    std::uint32_t id_;
};

// Replaces a vertex's data: execute and undo both swap the stored data with the vertex's.
class command_update_t : public command_vertex_data_t {
public:
    command_update_t(vertex_handle_t vertex, boost::shared_ptr<plant::vertex_data_t> data)
        : command_vertex_data_t(vertex), data_(std::move(data))
    {
    }

    vertex_handle_t execute(document_t& document) override;
    void undo(document_t& document) override;

    const boost::shared_ptr<plant::vertex_data_t>& data() const { return data_; }

private:
    vertex_handle_t swap(document_t& document);

    boost::shared_ptr<plant::vertex_data_t> data_;
};

// Touches the vertex in the document (declared here for the template below).
void touch_command_vertex(document_t& document, vertex_handle_t vertex);

// Whether a value command that finds data of another class than Node at its vertex only
// notes the vertex as changed (true) instead of failing with a document error (false).
template <class Node>
struct value_update_tolerates_other_data : std::false_type {};

// A device's signature pad may have been replaced by a pad of another class since the command
// was made: the command then leaves that pad alone.
template <>
struct value_update_tolerates_other_data<plant::pad_value_t<net::details::signature_t>> : std::true_type {};

// Changes one value of a node of class Node: execute and undo both exchange the stored
// value with the node's. The setter stores the given value in the node and returns the
// previous one.
template <class Node, class Value>
class command_value_update_t : public command_vertex_data_t {
public:
    using setter_t = std::function<Value(Node& node, Value value)>;

    command_value_update_t(vertex_handle_t vertex, setter_t setter, Value value)
        : command_vertex_data_t(vertex), setter_(std::move(setter)), value_(std::move(value))
    {
    }

    vertex_handle_t execute(document_t& document) override { return exchange(document); }
    void undo(document_t& document) override { exchange(document); }

    const Value& value() const { return value_; }

private:
    vertex_handle_t exchange(document_t& document)
    {
        vertex_handle_t vertex = resolve_vertex(document);
        auto data = get_data(document, vertex);
        Node* node = dynamic_cast<Node*>(data.get());
        if (!node) {
            if constexpr (!value_update_tolerates_other_data<Node>::value)
                throw_document_exception(translate_string(L"The vertex holds data of an unexpected class."));
            touch_command_vertex(document, vertex);
            return vertex;
        }
        value_ = setter_(*node, std::move(value_));
        touch_command_vertex(document, vertex);
        return vertex;
    }

    setter_t setter_;
    Value value_;
};

// A setter that stores into a data member and gives the previous value back.
template <class Node, class Value>
typename command_value_update_t<Node, Value>::setter_t member_setter(Value Node::*member)
{
    return [member](Node& node, Value value) {
        std::swap(node.*member, value);
        return value;
    };
}

} // namespace doc
