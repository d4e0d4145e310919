#include "core/offered_types.hpp"

#include <algorithm>

namespace doc {

void type_table_part_t::append_to(std::vector<device_type_ref_t>& rows) const
{
    if (row_.key) {
        rows.push_back(row_);
        return;
    }
    for (const type_branch_row_t& row : branch_)
        rows.push_back({row.key, row.depth == allowed_only ? 0u : level_ + std::uint32_t(row.depth), row.collapsed});
}

const device_type_ref_t* make_type_table(std::span<const type_table_part_t> parts)
{
    std::vector<device_type_ref_t> rows;
    for (const type_table_part_t& part : parts)
        part.append_to(rows);
    rows.push_back({nullptr, 0, false});
    // Never freed: the documents hand the table out for the life of the program, and the
    // caller's static pointer keeps it reachable.
    auto* table = new device_type_ref_t[rows.size()];
    std::copy(rows.begin(), rows.end(), table);
    return table;
}

namespace branches {

namespace {

constexpr type_branch_row_t plim_block_rows[] = {
    {L"block_plim", 0, false},
    {L"plate_plim_a", 1, false},
    {L"plate_plim_va", 1, false},
    {L"plate_vrel_a", 1, false},
    {L"plate_vrel_av", 1, false},
    {L"plate-modzefra-a", 1, false},
    {L"plate-modzefra-av", 1, false},
    {L"hxvt-08", 1, false},
    {L"hxt-08", 1, false},
    {L"camerasel", 1, false},
    {L"camera", 2, false},
    {L"module-tsn08", 1, true},
    {L"module-ojw16e", 2, true},
    {L"plate-can-rfid", 1, true},
    {L"rfid-input", 2, true},
    {L"plate-na-can", 1, true},
    {L"codeinput", 2, true},
    {L"plimgresk3", 1, false},
    {L"relayevent", 2, false},
};

constexpr type_branch_row_t tarn_block_rows[] = {
    {L"block_tarn", 0, false},
    {L"plate_tarn_a", 1, false},
    {L"plate_tarn_av", 1, false},
    {L"corvane-4", 1, false},
    {L"corvane-a4", 1, false},
    {L"hxvt-01", 1, false},
    {L"hxt-01", 1, false},
    {L"plate-modra-av", 1, false},
    {L"plate-modra-a", 1, false},
    {L"plate-modra-lite", 1, false},
    {L"plate-pavrov", 1, false},
    {L"plate-pavroa", 1, false},
    {L"plate-pavrov-plus", 1, false},
    {L"plate-mod-door", allowed_only, false},
    {L"plate-mod-io", allowed_only, false},
    {L"plate_mod_ioa", allowed_only, false},
    {L"plate_mod_io2", allowed_only, false},
    {L"plate_mod_io3", allowed_only, false},
    {L"qmb01", 1, false},
    {L"camera", 2, false},
};

constexpr type_branch_row_t accessory_rows[] = {
    {L"plate_acc", 0, true},
    {L"keyboard", 1, true},
    {L"module-combo", 1, true},
    {L"text_transl", 2, true},
    {L"rfid_reader", 1, true},
    {L"gorra_module", 1, true},
    {L"codeinput", 2, true},
    {L"tradesman", 1, true},
    {L"module-hrn2", 1, true},
    {L"gresk2relay", 1, true},
    {L"relayevent", 1, true},
    {L"module-glm4", 1, true},
    {L"module-glm8", 1, true},
};

constexpr type_branch_row_t modular_accessory_rows[] = {
    {L"plate-mod-acc", 0, false},
    {L"plate-mod-dy", 1, false},
    {L"plate-mod-kb", 1, true},
    {L"codeinput", 2, true},
    {L"plate-mod-rfid", 1, false},
    {L"rfid-input", 2, true},
    {L"plate-mod-bf", 1, false},
    {L"camera", 1, false},
    {L"plate-mod-ch", 1, false},
};

constexpr type_branch_row_t porter_rows[] = {
    {L"porter-tarn", 0, true},
    {L"drassa-sb", 1, false},
};

constexpr type_branch_row_t user_rows[] = {
    {L"users", 0, false},
    {L"user_marlo", 1, false},
    {L"pilka_multi_user", 2, false},
    {L"badge_group", 1, true},
    {L"badge", 2, true},
};

constexpr type_branch_row_t receiver_rows[] = {
    {L"rec_xxx", 0, true},
    {L"drassa", 1, true},
    {L"drassaxl", 1, true},
    {L"belto", 1, true},
    {L"pesk", 1, true},
    {L"zaum-bas", 1, true},
    {L"new_zaum-bas", 1, true},
    {L"halvex_7_tarn", 1, true},
    {L"vosk_wifi", 1, true},
    {L"umbrin", 1, true},
    {L"yr300", 1, true},
    {L"yr301", 1, true},
    {L"yr310", 1, true},
    {L"vb300", 1, true},
    {L"tazo", 1, true},
    {L"wenli", 1, true},
    {L"ulw", 1, true},
    {L"ulx", 1, true},
    {L"quib", 1, true},
    {L"zaum-bld", 1, true},
    {L"new_zaum-bld", 1, true},
    {L"vosk", 1, true},
    {L"yq300", 1, true},
    {L"wr300", 1, true},
    {L"ub350", 1, true},
    {L"nuvelmono", 1, true},
    {L"oqf-wze", 1, true},
    {L"it_xxx", 0, true},
    {L"ebt300", 1, true},
    {L"ro300", 1, true},
    {L"jqa", 1, true},
    {L"unknown-tarn", allowed_only, false},
    {L"nuvel", allowed_only, false},
};

constexpr type_branch_row_t io_point_rows[] = {
    {L"relay", allowed_only, false},
    {L"relay_doorstatus", allowed_only, false},
    {L"relay_plateactive", allowed_only, false},
    {L"relay_opendoor", allowed_only, false},
    {L"digitalinput", allowed_only, false},
    {L"gresk3inputs", allowed_only, false},
    {L"gresk3outputs", allowed_only, false},
    {L"pozz-zefra", allowed_only, false},
};

} // namespace

type_branch_t plim_block() { return plim_block_rows; }
type_branch_t tarn_block() { return tarn_block_rows; }
type_branch_t accessories() { return accessory_rows; }
type_branch_t modular_accessories() { return modular_accessory_rows; }
type_branch_t porter() { return porter_rows; }
type_branch_t users() { return user_rows; }
type_branch_t receivers() { return receiver_rows; }
type_branch_t io_points() { return io_point_rows; }

} // namespace branches

} // namespace doc
