#pragma once
// What the tests of the blocks layer share: the layers installed up to the blocks, a test
// document whose table of offered types is a plain plant, one that offers Plim blocks or an
// Ossel plant, and the two golden plants (a Plim plant with both blocks, a Tarn plant).
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "blocks/block_nodes.hpp"
#include "blocks/block_wizard.hpp"
#include "blocks/template_node.hpp"
#include "blocks/text_note.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "devtypes/dragndrop.hpp"
#include "panels/translation_node.hpp"
#include "support/restore.hpp"
#include "program/program_install.hpp"

namespace blocks_test {

using plant::vertex_handle_t;

// The layers up to the blocks, installed once per fixture (installing again changes nothing);
// the node services as they were afterwards.
struct layers_t {
    layers_t()
    {
        program::install_program_up_to<"blocks">();
    }
    test::restore_t<plant::node_services_t> saved{plant::node_services()};
};

enum class table_e { plain, plim, ossel };

// A document whose offered types are those of a Tarn plant (plain), of a plant that also
// offers Plim blocks, or of an Ossel plant (which offers "block_ossel").
class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t plain[] = {{L"devroot", 0, false}, {L"block_tarn", 1, false},
                                                       {L"users", 1, false},   {L"user_marlo", 1, false},
                                                       {L"text-note", 1, false}, {nullptr, 0, false}};
        static const doc::device_type_ref_t plim[] = {
            {L"devroot", 0, false},    {L"block_plim", 1, false}, {L"block_tarn", 1, false}, {L"users", 1, false},
            {L"user_marlo", 1, false}, {L"text-note", 1, false},  {nullptr, 0, false}};
        static const doc::device_type_ref_t ossel[] = {
            {L"devroot", 0, false},    {L"block_ossel", 1, false}, {L"block_plim", 1, false}, {L"users", 1, false},
            {L"user_marlo", 1, false}, {L"text-note", 1, false},   {nullptr, 0, false}};
        return table_ == table_e::plain ? plain : table_ == table_e::plim ? plim : ossel;
    }

    table_e table_ = table_e::plim;
    std::wstring title_ = L"Zefra/Multi block Plant";
};

inline doc::device_type_info_t& type(const std::wstring& key) { return doc::registered_device_type(key); }

// A named node of the type (a plain named node) owning pads of the categories, degree 16.
inline vertex_handle_t add_owner(doc::document_t& document, const std::wstring& key,
                                 std::initializer_list<plant::category_t> pads, std::uint32_t degree = 16)
{
    doc::device_type_factory_t factory = nullptr;
    doc::device_type_info_t* known = doc::find_device_type(key, factory) && factory ? factory() : nullptr;
    auto node = boost::make_shared<plant::node_named_t>(key, known);
    node->type_name_ = key;
    vertex_handle_t vertex = document.plant_.add_vertex(node);
    for (plant::category_t category : pads)
        plant::add_own_pad(document.plant_, vertex, boost::make_shared<plant::pad_t>(category, degree));
    return vertex;
}

template <class Node>
Node& node_at(doc::document_t& document, vertex_handle_t vertex)
{
    return dynamic_cast<Node&>(document.plant_.data(vertex));
}

// The texts of a translation that a file must keep: trailing blanks, a blank, an empty text
// and characters beyond ASCII.
inline std::vector<std::wstring> awkward_texts(std::size_t count)
{
    std::vector<std::wstring> texts;
    for (std::size_t i = 0; i < count; ++i)
        texts.push_back(L"Text " + std::to_wstring(i));
    texts[0] = L"CALLING \u2026  ";
    texts[1] = L"\u2191 up \u2193 down \u2190";
    texts[2] = L"\u00BE \u00BD \u00A9";
    texts[18] = L" ";
    texts[20] = L"";
    return texts;
}

// The golden plants. `plim`: a Multi block Plim plant with a Plim block (on the root's
// plant and video pads), a Tarn block under it, a Fastel translation on the root, a template
// and notes; otherwise a Tarn plant with a Tarn block, a display translation, a template and
// a note. The document is new (as a new plant is saved) and records `path`.
std::unique_ptr<doc::document_t> golden_plant(bool plim, const std::wstring& path);

} // namespace blocks_test
