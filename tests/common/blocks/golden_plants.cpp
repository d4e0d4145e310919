// The golden plants of the blocks layer (see blocks_fixture.hpp).
#include "common/blocks/blocks_fixture.hpp"

#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"

namespace blocks_test {

namespace {

vertex_handle_t golden_block(doc::document_t& document, const wchar_t* key, const std::wstring& name,
                             const std::wstring& identifier)
{
    doc::node_init_t init;
    init.name = name;
    init.identifier = identifier;
    return type(key).create_node(document, init);
}

// A note (or template) dropped on the target through its type's rule, then named and filled.
vertex_handle_t golden_note(doc::document_t& document, const wchar_t* key, vertex_handle_t target,
                            const std::wstring& name, const std::wstring& content)
{
    std::unique_ptr<doc::dragndrop_handler_t> rule(type(key).make_dragndrop_handler(document));
    rule->drop(target);
    vertex_handle_t made = nullptr;
    for (vertex_handle_t child : plant::get_child_nodes(document.plant_, target, plant::make_mask({plant::text_note_e})))
        made = child;
    auto& node = dynamic_cast<plant::node_named_t&>(document.plant_.data(made));
    node.name_ = name;
    if (auto* note = dynamic_cast<plant::node_text_note_t*>(&node))
        note->content_ = content;
    if (auto* templ = dynamic_cast<plant::node_template_t*>(&node))
        templ->content_ = content;
    return made;
}

vertex_handle_t golden_translation(doc::document_t& document, vertex_handle_t root, bool fastel)
{
    auto node = boost::make_shared<plant::node_translation_t>(fastel ? L"Fastel texts" : L"Display texts",
                                                              &type(L"text_transl"));
    node->translation_ = awkward_texts(fastel ? 28 : 62);
    node->is_parent_fastel_ = fastel;
    node->add_attach_category(plant::fastel_transl_e);
    const vertex_handle_t vertex = document.add_vertex(node);
    document.attach_to_pad(root, vertex, plant::fastel_transl_e);
    return vertex;
}

} // namespace

std::unique_ptr<doc::document_t> golden_plant(bool plim, const std::wstring& path)
{
    std::unique_ptr<doc::document_t> document(plim ? doc::document_plim_mb_t::create(false)
                                                   : doc::document_tarn_t::create(false));
    document->set_new_document(true);
    document->file_ = path;
    doc::document_t& d = *document;
    const vertex_handle_t root = plant::find_root_node(d.plant_);
    if (plim) {
        const vertex_handle_t block = golden_block(d, doc::typeinfo::block_plim, L"Block Zefra", L"0A1B2C");
        d.attach_to_pad(root, block, plant::plimplant_e);
        gui::dialog_block_plim_wizard_t().after_link(d, root, block);
        auto& plim_block = node_at<plant::node_blockplim_t>(d, block);
        plim_block.ring_time_ = 45;
        plim_block.conversation_time_ = 90;
        plim_block.aux1_ = {3, 5};
        plim_block.aux2_ = {0, 7};
        plim_block.ossel_type_ = 2;
        const vertex_handle_t tarn = golden_block(d, doc::typeinfo::block_tarn, L"Block Tarn", L"B0123456");
        d.attach_to_pad(block, tarn, plant::tarnupline_e);
        node_at<plant::node_blocktarn_t>(d, tarn).intercom_enabled_ = 1;
        golden_translation(d, root, true);
        golden_note(d, doc::typeinfo::ui_template, block, L"Template", L"  first line\nsecond line  \n\n");
        golden_note(d, doc::typeinfo::text_note, block, L"Note", L"Keys at the porter's\n\u00E8 \U0001F511");
        golden_note(d, doc::typeinfo::text_note, tarn, L"Note 1", L"");
    } else {
        const vertex_handle_t tarn = golden_block(d, doc::typeinfo::block_tarn, L"Block Tarn", L"B0ABCDEF");
        d.attach_to_pad(root, tarn, plant::tarnplant_e);
        auto& tarn_block = node_at<plant::node_blocktarn_t>(d, tarn);
        tarn_block.ring_time_ = 20;
        tarn_block.aux2_ = {0, 1};
        golden_translation(d, root, false);
        golden_note(d, doc::typeinfo::text_note, root, L"Wiring", L"Riser A\nRiser B");
        golden_note(d, doc::typeinfo::ui_template, tarn, L"Template", L"\tindented\n");
    }
    d.end_transaction(d, true, false);
    return document;
}

} // namespace blocks_test
