#pragma once
// The creation wizard of Plim blocks (the IP blocks reuse its template part).
//
//   dialog_block_wizard_t<KEY, N>   the block page of the block type KEY: the block record is
//                                   a process-wide record named with KEY's display name at
//                                   first use; a build makes 1 block, or (where the page
//                                   shows the "How many?" row) as many as chosen, at most N,
//                                   with at most 128 units per group
//   dialog_block_plim_wizard_t      ... that also hangs each new Plim block on the target's
//                                   video-input pad
#include <string>

#include "core/build_wizard_fwd.hpp"
#include "core/transaction.hpp"
#include "users/block_wizards.hpp"

namespace gui {

// The most units one block page builds in a group; above it nothing is built.
inline constexpr int block_wizard_max_units = 128;
// Above this many units in all the build warns and goes on.
inline constexpr unsigned block_wizard_warn_units = 500;

// The block page's build: the number of blocks to make on the target, or -1 when a limit
// refuses the run (after the message). Shared by every block page of the template.
int plan_block_count(dialog_block_base_wizard_t& wizard, doc::document_t& document, void* target,
                     doc::build_source_t& rule, const std::wstring& title, unsigned max_blocks);

// The creation record of a block page of the type `key`: named with the display name of the
// type registered under the key on first use; kept for the process.
doc::node_init_t& block_page_record(const wchar_t* key);

template <const wchar_t* KEY, unsigned N>
class dialog_block_wizard_t : public dialog_block_base_wizard_t {
public:
    dialog_block_wizard_t() { block_key_ = KEY; }

    doc::node_init_t& block_node_init() override { return block_page_record(KEY); }
    // Nothing: the build stores the description once, then every block advances the
    // record (a store per block would name them all alike).
    void store_description() override {}

    using dialog_block_base_wizard_t::build;
    void build(doc::document_t& document, void* target, doc::build_source_t& rule) override
    {
        doc::transaction_t part(document, doc::transaction_t::part_e);
        dialog_block_base_wizard_t::store_description();
        const int count = plan_block_count(*this, document, target, rule, title_, N);
        if (count < 0)
            return;
        last_parent_ = nullptr;
        last_group_parent_ = nullptr;
        for (int i = 0; i < count; ++i)
            build_devices(document, target, rule);
    }
};

class dialog_block_plim_wizard_t : public dialog_block_wizard_t<doc::typeinfo::block_plim, 16> {
public:
    // A new Plim block also hangs on the target's video-input pad (colour 0), unless an
    // edge joins them already.
    void after_link(doc::document_t& document, void* parent, void* vertex) override;
};

} // namespace gui
