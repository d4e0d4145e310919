// The user creation wizards, run headless on small plants with device types of the test's
// own: unit numbering and call codes, their checks, receivers and SIP user names, groups
// of units, the GSM group, one undo step per run; and the numbering of values.
#include "users/user_wizards.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/plant_archive.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "devtypes/buildwizards.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "devtypes/validation.hpp"
#include "gui/headless_factory.hpp"
#include "support/plant_text.hpp"

namespace {

using gui::headless::environment_t;
using gui::headless::window_t;
using plant::vertex_handle_t;

// ---- numbering ------------------------------------------------------------------------------

struct user_wizard_increment_case_t {
    const wchar_t* text;
    bool keep_zeros;
    const wchar_t* next;
};

TEST(user_wizard_increment_test, numbers_values_as_text)
{
    const user_wizard_increment_case_t cases[] = {
        {L"007", true, L"008"},       {L"009", true, L"010"},          {L"099", true, L"100"},
        {L"0999", true, L"1000"},     {L"0", true, L"1"},              {L"000", true, L"001"},
        {L"0098", true, L"0099"},     {L"0099", true, L"0100"},        {L"12", true, L"13"},
        {L"A9", true, L"A10"},        {L"A007", true, L"A8"},          {L"Flat", true, L"Flat 1"},
        {L"01A2", true, L"01A3"},     {L"0A", true, L"1A"},            {L"0A007", true, L"0A8"},            {L"007", false, L"8"},
        {L"00001", true, L"00002"},   {L"99999", true, L"100000"},     {L"", true, L" 1"},
        // No wrap-around: digits are counted as text.
        {L"4294967295", true, L"4294967296"}, {L"04294967295", true, L"04294967296"},
        {L"Flat 4294967295", true, L"Flat 4294967296"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui::increment_value_text(c.text, c.keep_zeros), c.next)
            << to_utf8(c.text) << (c.keep_zeros ? " keeping zeros" : "");
}

TEST(user_wizard_increment_test, sip_suffix_setter_takes_five_digits_only)
{
    struct receiver_t : plant::AbstractSipUsernameSuffixClass {
        std::wstring exchange_sip_username_suffix(std::wstring suffix) override
        {
            std::swap(suffix_, suffix);
            return suffix;
        }
        std::wstring get_sip_username_suffix() const override { return suffix_; }
        std::wstring suffix_;
    } receiver;
    EXPECT_EQ(receiver.set_sip_username_suffix(L"01234"), L"");
    EXPECT_EQ(receiver.set_sip_username_suffix(L"99999"), L"01234");
    for (const wchar_t* refused : {L"1234", L"123456", L"12a45", L"", L" 1234", L"١٢٣٤٥"}) {
        try {
            receiver.set_sip_username_suffix(refused);
            ADD_FAILURE() << "accepted " << to_utf8(refused);
        } catch (const doc::document_exception_t& e) {
            EXPECT_STREQ(e.what(), "SIP Username field must have *exactly* five digits");
        }
        EXPECT_EQ(receiver.get_sip_username_suffix(), L"99999");
    }
}

TEST(user_wizard_increment_test, numeric_edit_reads_its_text_every_time)
{
    environment_t env;
    window_t window(gui::headless::window_kind_e::modal_dialog_e);
    gui::edit_value_t<int> edit(window.make_edit(false));
    edit.set_value(-12);
    EXPECT_EQ(window.edit_at(0).text(), L"-12");
    EXPECT_EQ(edit.get_value(), -12);
    struct case_t {
        const wchar_t* text;
        int value;
    };
    for (const case_t& c : {case_t{L"+7", 7}, case_t{L"0", 0}, case_t{L"2147483647", 2147483647}, case_t{L"x", 1},
                            case_t{L"", 1}, case_t{L"1.5", 1}, case_t{L" 3", 1}, case_t{L"2147483648", 1}}) {
        window.edit_at(0).type(c.text);
        EXPECT_EQ(edit.get_value_or(1), c.value) << to_utf8(c.text);
    }
    window.edit_at(0).type(L"x");
    EXPECT_THROW(edit.get_value(), doc::conversion_error_t);
    edit.enable(false);
    EXPECT_FALSE(window.edit_at(0).enabled());
}

// ---- device types and plants ----------------------------------------------------------------

inline constexpr wchar_t user_wizard_root_key[] = L"devroot";
inline constexpr wchar_t user_wizard_marlo_key[] = L"user_marlo";
inline constexpr wchar_t user_wizard_gsm_unit_key[] = L"gsm_user";
inline constexpr wchar_t user_wizard_users_key[] = L"users";
inline constexpr wchar_t user_wizard_gsm_users_key[] = L"gsm_users";
inline constexpr wchar_t user_wizard_ip_unit_key[] = L"user-ip";
inline constexpr wchar_t user_wizard_wr300_key[] = L"wr300";
inline constexpr wchar_t user_wizard_jqa_key[] = L"jqa";
inline constexpr wchar_t user_wizard_ub350_key[] = L"ub350";
inline constexpr wchar_t user_wizard_receiver_ip_key[] = L"receiver-ip";
inline constexpr wchar_t user_wizard_ios_key[] = L"generic-ios";
inline constexpr wchar_t user_wizard_sip_key[] = L"generic-sip";
inline constexpr wchar_t user_wizard_wenli_ip_key[] = L"wenli_ip";

// An IP receiver that keeps the five digits of its SIP user name.
class user_wizard_ip_receiver_t : public plant::node_named_t, public plant::AbstractSipUsernameSuffixClass {
public:
    using plant::node_named_t::node_named_t;
    plant::vertex_data_t* clone() const override { return new user_wizard_ip_receiver_t(*this); }
    std::wstring exchange_sip_username_suffix(std::wstring suffix) override
    {
        std::swap(suffix_, suffix);
        return suffix;
    }
    std::wstring get_sip_username_suffix() const override { return suffix_; }
    std::wstring suffix_;
};

// The handler of a test type: the drop categories, and at most the type's `limit` more.
class user_wizard_handler_t : public doc::dragndrop_handler_add_t {
public:
    user_wizard_handler_t(doc::document_t* document, doc::device_type_info_t* type, plant::category_mask_t mask,
                          const unsigned int* limit)
        : dragndrop_handler_add_t(document, type, mask), limit_(limit)
    {
    }
    unsigned int get_capacity(vertex_handle_t) override { return *limit_; }

private:
    const unsigned int* limit_;
};

enum class user_wizard_node_e { named, marlo, ip_receiver };

// A type of the test: its key and display name, the node class it makes, the categories
// it is dropped on and hangs on, and its own pads.
class user_wizard_type_t : public doc::device_type_info_t {
public:
    user_wizard_type_t(std::wstring key, std::wstring display, user_wizard_node_e node,
                       std::vector<plant::category_t> drop, std::vector<std::pair<plant::category_t, int>> pads)
        : key_(std::move(key)), display_(std::move(display)), node_(node), drop_(std::move(drop)),
          pads_(std::move(pads))
    {
    }
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_display_name() const override { return display_; }
    doc::dragndrop_handler_t* make_dragndrop_handler(doc::document_t& document) override
    {
        plant::category_mask_t mask;
        for (plant::category_t c : drop_)
            mask.set(c);
        return new user_wizard_handler_t(&document, this, mask, &limit_);
    }
    vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        boost::shared_ptr<plant::node_named_t> node;
        if (node_ == user_wizard_node_e::marlo)
            node = boost::make_shared<plant::node_user_marlo_t>(init.name, this);
        else if (node_ == user_wizard_node_e::ip_receiver)
            node = boost::make_shared<user_wizard_ip_receiver_t>(init.name, this);
        else  // a named class the plant file knows
            node = boost::make_shared<plant::node_alias_t>(init.name, this, 0);
        for (plant::category_t c : drop_)
            node->add_attach_category(c);
        vertex_handle_t v = document.add_vertex(node);
        for (auto [category, degree] : pads_) {
            vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
            document.add_edge(v, pad, 0, plant::own_pad_color_e);
        }
        return v;
    }

    unsigned int limit_ = 0x10000;

private:
    std::wstring key_;
    std::wstring display_;
    user_wizard_node_e node_;
    std::vector<plant::category_t> drop_;
    std::vector<std::pair<plant::category_t, int>> pads_;
};

user_wizard_type_t& user_wizard_type(const std::wstring& key)
{
    using plant::category_t;
    static user_wizard_type_t types[] = {
        {user_wizard_root_key, L"Plant", user_wizard_node_e::named, {}, {}},
        {user_wizard_marlo_key, L"Unit", user_wizard_node_e::marlo, {plant::tarnusers_e},
         {{plant::tarnreceiver_e, 30}, {plant::badge_group_e, 16}}},
        {user_wizard_gsm_unit_key, L"GSM Unit", user_wizard_node_e::marlo, {plant::tarnusers_e},
         {{plant::badge_group_e, 5}}},
        {user_wizard_users_key, L"Sub-block", user_wizard_node_e::named, {plant::tarnsubline_e, plant::tarnupline_e},
         {{plant::tarnusers_e, 100}, {plant::user_visible_e, 64}}},
        {user_wizard_gsm_users_key, L"Sub-block", user_wizard_node_e::named,
         {plant::tarnsubline_e, plant::tarnupline_e}, {{plant::tarnusers_e, 100}, {plant::user_visible_e, 64}}},
        {user_wizard_ip_unit_key, L"IP Unit", user_wizard_node_e::named, {plant::tarnusers_e},
         {{plant::receiver_ip_e, 8}}},
        {user_wizard_wr300_key, L"WR 300", user_wizard_node_e::named, {plant::tarnreceiver_e}, {}},
        {user_wizard_jqa_key, L"JQA", user_wizard_node_e::named, {plant::tarnreceiver_e}, {}},
        {user_wizard_ub350_key, L"UB 350", user_wizard_node_e::named, {plant::tarnreceiver_e}, {}},
        {user_wizard_receiver_ip_key, L"IP receiver", user_wizard_node_e::ip_receiver, {plant::receiver_ip_e}, {}},
        {user_wizard_ios_key, L"Generic iOS", user_wizard_node_e::ip_receiver, {plant::receiver_ip_e}, {}},
        {user_wizard_sip_key, L"Generic SIP", user_wizard_node_e::ip_receiver, {plant::receiver_ip_e}, {}},
        {user_wizard_wenli_ip_key, L"Wenli IP", user_wizard_node_e::ip_receiver, {plant::receiver_ip_e}, {}},
    };
    for (auto& type : types)
        if (type.get_type_key() == key)
            return type;
    throw std::logic_error("no test type " + to_utf8(key));
}

template <const wchar_t* KEY>
doc::device_type_info_t* user_wizard_type_instance()
{
    return &user_wizard_type(KEY);
}

// Puts the test types in front of the registry ("ub350" is left out: a key of the receiver
// table without a registered type); restores the registry, the records and the remembered
// receiver positions afterwards.
class user_wizard_registry_t {
public:
    user_wizard_registry_t()
        : saved_(doc::device_type_registry()), unit_(gui::user_node_init(L"Unit")),
          users_(gui::users_node_init(L"Sub-block")), gsm_(gui::gsm_users_node_init()),
          marlo_position_(gui::receiver_types_for(L"user_marlo").position),
          ip_position_(gui::receiver_types_for(L"user-ip").position)
    {
        const std::vector<doc::device_type_entry_t> entries = {
            {user_wizard_root_key, &user_wizard_type_instance<user_wizard_root_key>},
            {user_wizard_marlo_key, &user_wizard_type_instance<user_wizard_marlo_key>},
            {user_wizard_gsm_unit_key, &user_wizard_type_instance<user_wizard_gsm_unit_key>},
            {user_wizard_users_key, &user_wizard_type_instance<user_wizard_users_key>},
            {user_wizard_gsm_users_key, &user_wizard_type_instance<user_wizard_gsm_users_key>},
            {user_wizard_ip_unit_key, &user_wizard_type_instance<user_wizard_ip_unit_key>},
            {user_wizard_wr300_key, &user_wizard_type_instance<user_wizard_wr300_key>},
            {user_wizard_jqa_key, &user_wizard_type_instance<user_wizard_jqa_key>},
            {user_wizard_receiver_ip_key, &user_wizard_type_instance<user_wizard_receiver_ip_key>},
            {user_wizard_ios_key, &user_wizard_type_instance<user_wizard_ios_key>},
            {user_wizard_sip_key, &user_wizard_type_instance<user_wizard_sip_key>},
            {user_wizard_wenli_ip_key, &user_wizard_type_instance<user_wizard_wenli_ip_key>},
        };
        auto& registry = doc::device_type_registry();
        registry.insert(registry.begin(), entries.begin(), entries.end());
        // Each test starts from fresh proposals.
        gui::user_node_init(L"") = {L"Unit", L"", 0, L"", L"", L""};
        gui::users_node_init(L"") = {L"Sub-block", L"", 0, L"", L"", L""};
        gui::gsm_users_node_init() = {};
        gui::receiver_types_for(L"user_marlo").position = 0;
        gui::receiver_types_for(L"user-ip").position = 0;
        for (const wchar_t* key : {user_wizard_jqa_key, user_wizard_wr300_key, user_wizard_users_key})
            user_wizard_type(key).limit_ = 0x10000;
    }
    ~user_wizard_registry_t()
    {
        doc::device_type_registry() = saved_;
        gui::user_node_init(L"") = unit_;
        gui::users_node_init(L"") = users_;
        gui::gsm_users_node_init() = gsm_;
        gui::receiver_types_for(L"user_marlo").position = marlo_position_;
        gui::receiver_types_for(L"user-ip").position = ip_position_;
    }
    user_wizard_registry_t(const user_wizard_registry_t&) = delete;
    user_wizard_registry_t& operator=(const user_wizard_registry_t&) = delete;

private:
    std::vector<doc::device_type_entry_t> saved_;
    doc::node_init_t unit_, users_, gsm_;
    int marlo_position_, ip_position_;
};

// A document offering the test types (all but those left out), with a title.
class user_wizard_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        table_.clear();
        for (const wchar_t* key :
             {user_wizard_root_key, user_wizard_users_key, user_wizard_gsm_users_key, user_wizard_marlo_key,
              user_wizard_gsm_unit_key, user_wizard_ip_unit_key, user_wizard_wr300_key, user_wizard_jqa_key,
              user_wizard_ub350_key, user_wizard_receiver_ip_key, user_wizard_ios_key, user_wizard_sip_key,
              user_wizard_wenli_ip_key})
            if (std::find(left_out_.begin(), left_out_.end(), std::wstring(key)) == left_out_.end())
                table_.push_back({key, 0, false});
        table_.push_back({nullptr, 0, false});
        return table_.data();
    }

    std::wstring title_ = L"Plant Tarn";
    std::vector<std::wstring> left_out_;

private:
    mutable std::vector<doc::device_type_ref_t> table_;
};

// A root ("devroot") whose line (category 6) takes groups, with one group ("block") that
// takes units (category 11).
struct user_wizard_fixture_t {
    user_wizard_fixture_t()
    {
        // The document's drop handlers, as its palette registers them.
        for (const wchar_t* key :
             {user_wizard_users_key, user_wizard_gsm_users_key, user_wizard_marlo_key, user_wizard_gsm_unit_key,
              user_wizard_ip_unit_key, user_wizard_wr300_key, user_wizard_jqa_key, user_wizard_receiver_ip_key,
              user_wizard_ios_key, user_wizard_sip_key, user_wizard_wenli_ip_key})
            document.add_typeinfo(key, std::make_shared<doc::dragndrop_record_t>(
                                           std::unique_ptr<doc::build_source_t>(
                                               user_wizard_type(key).make_dragndrop_handler(document))));
        auto node = boost::make_shared<plant::node_root_t>(L"Plant", &user_wizard_type(user_wizard_root_key), L"");
        root_node = node.get();
        root = graph().add_vertex(node);
        vertex_handle_t line = nullptr;
        for (auto [category, degree] : {std::pair{plant::tarnplant_e, 8}, std::pair{plant::tarnsubline_e, 400}}) {
            line = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
            graph().add_edge(root, line, 0, plant::own_pad_color_e);
        }
        auto group = boost::make_shared<plant::node_alias_t>(L"Block", &user_wizard_type(user_wizard_users_key), 0);
        group->add_attach_category(plant::tarnsubline_e);
        block = graph().add_vertex(group);
        graph().add_edge(line, block, 0, plant::attach_color_e);
        vertex_handle_t users = graph().add_vertex(boost::make_shared<plant::pad_t>(plant::tarnusers_e, 100));
        graph().add_edge(block, users, 0, plant::own_pad_color_e);
    }
    plant::plant_t& graph() { return document.plant_; }

    // Runs the key's wizard (the script plays the page) on the target as one action.
    // Returns the error text of a refused build (empty when none).
    std::wstring run(const std::wstring& key, std::function<void(window_t&)> script, vertex_handle_t target = nullptr)
    {
        if (!target)
            target = key == L"users" || key == L"gsm_users" ? root : block;
        env.on_modal([script](window_t& w) {
            script(w);
            w.button(L"Ok").click();
        });
        std::unique_ptr<doc::build_wizard_t> wizard(gui::make_user_wizard(key));
        std::unique_ptr<doc::dragndrop_handler_t> rule(user_wizard_type(key).make_dragndrop_handler(document));
        try {
            doc::transaction_t action(document);
            const bool ran = wizard->run(document);
                        if (ran)
                wizard->build(document, target, *rule);
        } catch (const doc::document_exception_t& e) {
            return e.message(document);
        }
        return std::wstring();
    }
    // The nodes attached below the vertex (over the tree categories), in order.
    std::vector<vertex_handle_t> children(vertex_handle_t v)
    {
        return plant::get_child_nodes(graph(), v, plant::tree_categories());
    }
    // The groups the wizards made under the root.
    std::vector<vertex_handle_t> groups()
    {
        auto out = children(root);
        std::erase(out, block);
        return out;
    }
    std::vector<std::wstring> names(const std::vector<vertex_handle_t>& vertices)
    {
        std::vector<std::wstring> out;
        for (vertex_handle_t v : vertices)
            out.push_back(graph().data(v).get_name());
        return out;
    }
    std::vector<std::wstring> codes(const std::vector<vertex_handle_t>& vertices)
    {
        std::vector<std::wstring> out;
        for (vertex_handle_t v : vertices)
            if (auto* unit = dynamic_cast<plant::node_user_marlo_t*>(&graph().data(v)))
                out.push_back(unit->call_code_);
        return out;
    }
    // The plant file's text, but for its last number: the counter of vertex ids, which
    // undo leaves as it is (an id is never handed out twice).
    std::wstring saved() { return test::plant_text_but_id_counter(graph()); }
    std::vector<std::wstring> messages()
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }

    user_wizard_registry_t registry;
    user_wizard_document_t document;
    environment_t env;
    plant::node_root_t* root_node = nullptr;
    vertex_handle_t root = nullptr;
    vertex_handle_t block = nullptr;
};

// Fills the unit rows: description, count, call code.
std::function<void(window_t&)> user_wizard_units(const std::wstring& description, const std::wstring& count,
                                                 const std::wstring& code)
{
    return [=](window_t& w) {
        w.edit_after(L"Description").type(description);
        w.edit_after(L"How many Unit?").type(count);
        w.edit_after(L"Call code:").type(code);
    };
}

// ---- the unit wizard -------------------------------------------------------------------------------

TEST(user_wizard_unit_test, numbers_descriptions_and_call_codes_and_proposes_the_next_in_one_undo_step)
{
    user_wizard_fixture_t fx;
    const std::wstring before = fx.saved();
    EXPECT_EQ(fx.run(L"user_marlo", user_wizard_units(L"Flat 9", L"3", L"0098")), L"");
    const auto units = fx.children(fx.block);
    EXPECT_EQ(fx.names(units), (std::vector<std::wstring>{L"Flat 9", L"Flat 10", L"Flat 11"}));
    EXPECT_EQ(fx.codes(units), (std::vector<std::wstring>{L"0098", L"0099", L"0100"}));
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);

    std::wstring proposed_name, proposed_code, heading;
    fx.env.on_modal([&](window_t& w) {
        heading = w.label_at(0).text();
        proposed_name = w.edit_after(L"Description").text();
        proposed_code = w.edit_after(L"Call code:").text();
        EXPECT_EQ(w.edit_after(L"How many Unit?").text(), L"1");
        w.button(L"Cancel").click();
    });
    std::unique_ptr<doc::build_wizard_t> next(gui::make_user_wizard(L"gsm_user"));
    EXPECT_FALSE(next->run(fx.document));
    EXPECT_EQ(heading, L"Unit");
    EXPECT_EQ(proposed_name, L"Flat 12");
    EXPECT_EQ(proposed_code, L"0101");

    fx.document.undo(fx.document);
    EXPECT_TRUE(fx.children(fx.block).empty());
    EXPECT_EQ(fx.saved(), before);
}

struct user_wizard_code_case_t {
    const char* name;
    const wchar_t* code;
    bool alnum;
    const wchar_t* error;  // empty: accepted
    std::vector<std::wstring> codes;
};

class user_wizard_code_test : public ::testing::TestWithParam<user_wizard_code_case_t> {};

TEST_P(user_wizard_code_test, checks_the_call_code_before_making_anything)
{
    const auto& c = GetParam();
    user_wizard_fixture_t fx;
    fx.root_node->alnum_codes_ = c.alnum;
    // A unit already holding "0100" (compared without leading zeros: "100").
    fx.run(L"user_marlo", user_wizard_units(L"Held", L"1", L"100"));
    const std::size_t steps = fx.document.get_undo_list().size();
    EXPECT_EQ(fx.run(L"user_marlo", user_wizard_units(L"Flat", L"2", c.code)), c.error);
    auto units = fx.children(fx.block);
    units.erase(units.begin());
    EXPECT_EQ(fx.codes(units), c.codes);
    EXPECT_EQ(fx.document.get_undo_list().size(), steps + (std::wstring(c.error).empty() ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(
    codes, user_wizard_code_test,
    ::testing::Values(
        user_wizard_code_case_t{"nine_characters", L"123456789", false, L"too long, maximum size is 8", {}},
        user_wizard_code_case_t{"eight_characters", L"12345678", false, L"", {L"12345678", L"12345679"}},
        user_wizard_code_case_t{"empty_writes_no_code", L"", false, L"", {L"", L""}},
        user_wizard_code_case_t{"letter_without_alnum", L"A12", false,
                                L"Character 'A' is not allowed (only 0123456789 are)", {}},
        user_wizard_code_case_t{"letter_with_alnum", L"A12", true, L"", {L"A12", L"A13"}},
        user_wizard_code_case_t{"generated_code_held", L"0099", false, L"Duplicate value: 0100", {}},
        user_wizard_code_case_t{"typed_code_held", L"00100", false, L"Duplicate value: 00100", {}},
        user_wizard_code_case_t{"next_to_held", L"0101", false, L"", {L"0101", L"0102"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(user_wizard_unit_test, zero_or_negative_count_makes_nothing_and_text_makes_one)
{
    user_wizard_fixture_t fx;
    EXPECT_EQ(fx.run(L"user_marlo", user_wizard_units(L"A", L"0", L"1")), L"");
    EXPECT_EQ(fx.run(L"user_marlo", user_wizard_units(L"A", L"-2", L"1")), L"");
    EXPECT_TRUE(fx.children(fx.block).empty());
    EXPECT_EQ(fx.run(L"user_marlo", user_wizard_units(L"B", L"two", L"1")), L"");
    EXPECT_EQ(fx.names(fx.children(fx.block)), std::vector<std::wstring>{L"B"});
}

// ---- receivers ------------------------------------------------------------------------------

TEST(user_wizard_receiver_test, offers_the_registered_types_the_document_offers_and_caps_them)
{
    user_wizard_fixture_t fx;
    user_wizard_type(user_wizard_jqa_key).limit_ = 2;
    std::vector<std::wstring> entries;
    EXPECT_EQ(fx.run(L"user_marlo",
                     [&](window_t& w) {
                         user_wizard_units(L"Flat 1", L"5", L"")(w);
                         entries = w.combo_after(L"Receiver type:").entry_texts();
                         EXPECT_FALSE(w.edit_after(L"Receiver name:").enabled());
                         w.combo_after(L"Receiver type:").pick(L"JQA");
                         EXPECT_TRUE(w.edit_after(L"Receiver name:").enabled());
                         w.edit_after(L"Receiver name:").type(L"Hall 01");
                     }),
              L"");
    // "ub350" is offered but not registered.
    EXPECT_EQ(entries, (std::vector<std::wstring>{L"None", L"WR 300", L"JQA"}));
    const auto units = fx.children(fx.block);
    ASSERT_EQ(units.size(), 5u);
    std::vector<std::wstring> receivers;
    for (vertex_handle_t unit : units)
        for (const auto& name : fx.names(fx.children(unit)))
            receivers.push_back(name);
    EXPECT_EQ(receivers, (std::vector<std::wstring>{L"Hall 01", L"Hall 2"}));

    // The next page starts on the chosen type and the next receiver name.
    fx.env.on_modal([](window_t& w) {
        EXPECT_EQ(w.combo_after(L"Receiver type:").get_text(), L"JQA");
        EXPECT_EQ(w.edit_after(L"Receiver name:").text(), L"Hall 3");
        w.button(L"Cancel").click();
    });
    std::unique_ptr<doc::build_wizard_t> next(gui::make_user_wizard(L"user_marlo"));
    EXPECT_FALSE(next->run(fx.document));
    // A type picked on a cancelled page is remembered too.
    fx.env.on_modal([](window_t& w) {
        w.combo_after(L"Receiver type:").pick(L"WR 300");
        w.button(L"Cancel").click();
    });
    std::unique_ptr<doc::build_wizard_t> cancelled(gui::make_user_wizard(L"user_marlo"));
    EXPECT_FALSE(cancelled->run(fx.document));
    EXPECT_EQ(gui::receiver_types_for(L"user_marlo").position, 1);

    // Where the document offers fewer types, the position falls back to "None".
    fx.document.left_out_ = {user_wizard_wr300_key, user_wizard_jqa_key};
    fx.env.on_modal([](window_t& w) {
        EXPECT_EQ(w.combo_after(L"Receiver type:").entry_texts(), std::vector<std::wstring>{L"None"});
        EXPECT_EQ(w.combo_after(L"Receiver type:").get_text(), L"None");
        w.button(L"Cancel").click();
    });
    std::unique_ptr<doc::build_wizard_t> fewer(gui::make_user_wizard(L"user_marlo"));
    EXPECT_FALSE(fewer->run(fx.document));
}

TEST(user_wizard_receiver_test, gsm_plant_page_has_no_receiver_rows)
{
    user_wizard_fixture_t fx;
    fx.document.title_ = L"GSM block Plant";
    bool has_rows = true;
    EXPECT_EQ(fx.run(L"user_marlo",
                     [&](window_t& w) {
                         user_wizard_units(L"Flat 1", L"2", L"7")(w);
                         has_rows = !w.widgets_of(gui::headless::widget_kind_e::combo_e).empty();
                     }),
              L"");
    EXPECT_FALSE(has_rows);
    EXPECT_EQ(fx.codes(fx.children(fx.block)), (std::vector<std::wstring>{L"7", L"8"}));
    for (vertex_handle_t unit : fx.children(fx.block))
        EXPECT_TRUE(fx.children(unit).empty());
}

TEST(user_wizard_receiver_test, ip_receivers_switch_the_sip_prefix_and_number_the_suffix)
{
    user_wizard_fixture_t fx;
    gui::dialog_user_wizard_t wizard(L"user-ip");
    fx.env.on_modal([](window_t& w) {
        auto& type = w.combo_after(L"Receiver type:");
        auto& prefix = w.edit_after(L"SIP Username");
        EXPECT_FALSE(prefix.enabled());
        auto& suffix = w.edit_at(w.widgets_of(gui::headless::widget_kind_e::edit_e).size() - 1);
        EXPECT_FALSE(suffix.enabled());
        struct step_t {
            const wchar_t* type;
            const wchar_t* prefix;
            bool suffix_enabled;
            bool name_enabled;
        };
        for (const step_t& s : {step_t{L"Generic iOS", L"007001", true, true}, step_t{L"Wenli IP", L"004012", true, true},
                                step_t{L"Generic SIP", L"007000", true, true}, step_t{L"IP receiver", L"", false, true},
                                step_t{L"None", L"", false, false}, step_t{L"Generic SIP", L"007000", true, true}}) {
            EXPECT_TRUE(type.pick(s.type));
            EXPECT_EQ(prefix.text(), s.prefix) << to_utf8(s.type);
            EXPECT_EQ(suffix.enabled(), s.suffix_enabled) << to_utf8(s.type);
            EXPECT_EQ(w.edit_after(L"Receiver name:").enabled(), s.name_enabled) << to_utf8(s.type);
        }
        w.edit_after(L"Description").type(L"Flat 1");
        w.edit_after(L"How many Unit?").type(L"3");
        w.edit_after(L"Receiver name:").type(L"Rx 1");
        suffix.type(L"00098");
        w.button(L"Ok").click();
    });
    ASSERT_TRUE(wizard.run(fx.document));
    std::unique_ptr<doc::dragndrop_handler_t> rule(
        user_wizard_type(user_wizard_ip_unit_key).make_dragndrop_handler(fx.document));
    {
        doc::transaction_t action(fx.document);
        wizard.build(fx.document, fx.block, *rule);
    }
    std::vector<std::wstring> suffixes;
    for (vertex_handle_t unit : fx.children(fx.block))
        for (vertex_handle_t receiver : plant::get_child_nodes(fx.graph(), unit, plant::make_mask({plant::receiver_ip_e})))
            suffixes.push_back(dynamic_cast<user_wizard_ip_receiver_t&>(fx.graph().data(receiver)).suffix_);
    EXPECT_EQ(suffixes, (std::vector<std::wstring>{L"00098", L"00099", L"00100"}));
    EXPECT_EQ(gui::user_node_init(L"").extra3, L"00101");
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
    fx.document.undo(fx.document);
    EXPECT_TRUE(fx.children(fx.block).empty());
}

TEST(user_wizard_receiver_test, refused_sip_suffix_leaves_nothing)
{
    user_wizard_fixture_t fx;
    gui::dialog_user_wizard_t wizard(L"user-ip");
    fx.env.on_modal([](window_t& w) {
        w.combo_after(L"Receiver type:").pick(L"Generic iOS");
        w.edit_after(L"How many Unit?").type(L"2");
        w.edit_at(w.widgets_of(gui::headless::widget_kind_e::edit_e).size() - 1).type(L"123");
        w.button(L"Ok").click();
    });
    ASSERT_TRUE(wizard.run(fx.document));
    std::unique_ptr<doc::dragndrop_handler_t> rule(
        user_wizard_type(user_wizard_ip_unit_key).make_dragndrop_handler(fx.document));
    try {
        doc::transaction_t action(fx.document);
        wizard.build(fx.document, fx.block, *rule);
        ADD_FAILURE() << "a four-digit suffix was taken";
    } catch (const doc::document_exception_t& e) {
        EXPECT_EQ(e.message(fx.document), L"SIP Username field must have *exactly* five digits");
    }
    EXPECT_TRUE(fx.children(fx.block).empty());
    EXPECT_TRUE(fx.document.get_undo_list().empty());
}

// ---- groups ----------------------------------------------------------------------------------

TEST(user_wizard_group_test, groups_with_and_without_units_number_on_across_groups)
{
    user_wizard_fixture_t fx;
    EXPECT_EQ(fx.run(L"users",
                     [](window_t& w) {
                         w.edit_at(0).type(L"Floor 1");
                         w.combo_after(L"How many?").pick(L"3");
                         w.checkbox(L"Add units").toggle();
                         EXPECT_FALSE(w.edit_after(L"Call code:").enabled());
                     }),
              L"");
    auto groups = fx.groups();
    EXPECT_EQ(fx.names(groups), (std::vector<std::wstring>{L"Floor 1", L"Floor 2", L"Floor 3"}));
    for (vertex_handle_t group : groups) {
        EXPECT_TRUE(plant::get_child_nodes(fx.graph(), group, plant::make_mask({plant::tarnusers_e})).empty());
        // Each group hangs on its own category-39 pad.
        EXPECT_EQ(plant::get_child_nodes(fx.graph(), group, plant::make_mask({plant::user_visible_e})),
                  std::vector<vertex_handle_t>{group});
    }

    const std::wstring before = fx.saved();
    const std::size_t steps = fx.document.get_undo_list().size();
    EXPECT_EQ(fx.run(L"users",
                     [](window_t& w) {
                         EXPECT_EQ(w.edit_at(0).text(), L"Floor 4");
                         w.combo_after(L"How many?").pick(L"3");
                         w.edit_at(1).type(L"Flat 1");
                         w.edit_after(L"How many Unit?").type(L"2");
                         w.edit_after(L"Call code:").type(L"0098");
                     }),
              L"");
    groups = fx.groups();
    ASSERT_EQ(groups.size(), 6u);
    std::vector<std::wstring> names, codes;
    for (std::size_t g = 3; g < 6; ++g) {
        const auto units = plant::get_child_nodes(fx.graph(), groups[g], plant::make_mask({plant::tarnusers_e}));
        for (const auto& n : fx.names(units))
            names.push_back(n);
        for (const auto& c : fx.codes(units))
            codes.push_back(c);
    }
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Flat 1", L"Flat 2", L"Flat 3", L"Flat 4", L"Flat 5", L"Flat 6"}));
    EXPECT_EQ(codes, (std::vector<std::wstring>{L"0098", L"0099", L"0100", L"0101", L"0102", L"0103"}));
    EXPECT_EQ(fx.document.get_undo_list().size(), steps + 1);
    fx.document.undo(fx.document);
    EXPECT_EQ(fx.saved(), before);
}

TEST(user_wizard_group_test, a_code_held_further_on_refuses_the_whole_run)
{
    user_wizard_fixture_t fx;
    fx.run(L"user_marlo", user_wizard_units(L"Held", L"1", L"0103"));
    const std::size_t vertices = fx.graph().num_vertices();
    EXPECT_EQ(fx.run(L"users",
                     [](window_t& w) {
                         w.combo_after(L"How many?").pick(L"3");
                         w.edit_after(L"How many Unit?").type(L"2");
                         w.edit_after(L"Call code:").type(L"0098");
                     }),
              L"Duplicate value: 0103");
    EXPECT_EQ(fx.graph().num_vertices(), vertices);
}

struct user_wizard_count_case_t {
    const char* name;
    const wchar_t* typed;
    unsigned int capacity;
    std::size_t groups;
    bool refused;
};

class user_wizard_count_test : public ::testing::TestWithParam<user_wizard_count_case_t> {};

TEST_P(user_wizard_count_test, counts_groups_up_to_128_within_the_capacity)
{
    const auto& c = GetParam();
    user_wizard_fixture_t fx;
    user_wizard_type(user_wizard_users_key).limit_ = c.capacity;
    fx.run(L"users", [&](window_t& w) {
        w.combo_after(L"How many?").type(c.typed);
        w.checkbox(L"Add units").toggle();
    });
    user_wizard_type(user_wizard_users_key).limit_ = 0x10000;
    EXPECT_EQ(fx.groups().size(), c.groups);
    EXPECT_EQ(fx.messages(), c.refused ? std::vector<std::wstring>{L"Invalid value entered. How many?: enter a whole number "
                                                                   L"from 1 to 128."}
                                       : std::vector<std::wstring>{});
}

INSTANTIATE_TEST_SUITE_P(
    counts, user_wizard_count_test,
    ::testing::Values(user_wizard_count_case_t{"typed_in_list", L"128", 0x10000, 128, false},
                      user_wizard_count_case_t{"typed_over_128", L"129", 0x10000, 0, true},
                      user_wizard_count_case_t{"over_128_within_small_capacity", L"200", 5, 5, false},
                      user_wizard_count_case_t{"not_a_number", L"x", 0x10000, 0, true},
                      user_wizard_count_case_t{"not_a_number_small_capacity", L"x", 4, 4, false},
                      user_wizard_count_case_t{"digits_then_text", L"2x", 0x10000, 2, false},
                      user_wizard_count_case_t{"zero", L"0", 0x10000, 0, true},
                      user_wizard_count_case_t{"no_capacity", L"3", 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(user_wizard_group_test, gsm_wizard_makes_one_group_with_its_units)
{
    user_wizard_fixture_t fx;
    fx.document.title_ = L"GSM block Plant";
    EXPECT_EQ(fx.run(L"gsm_users",
                     [](window_t& w) {
                         EXPECT_EQ(w.edit_at(0).text(), L"Sub-block");
                         EXPECT_TRUE(w.checkbox(L"Add units").is_checked());
                         w.edit_at(0).type(L"Users 1");
                         w.edit_at(1).type(L"Phone 1");
                         w.edit_after(L"How many Unit?").type(L"2");
                         w.edit_after(L"Call code:").type(L"5");
                     }),
              L"");
    const auto groups = fx.groups();
    ASSERT_EQ(fx.names(groups), std::vector<std::wstring>{L"Users 1"});
    const auto units = plant::get_child_nodes(fx.graph(), groups[0], plant::make_mask({plant::tarnusers_e}));
    EXPECT_EQ(fx.names(units), (std::vector<std::wstring>{L"Phone 1", L"Phone 2"}));
    EXPECT_EQ(fx.codes(units), (std::vector<std::wstring>{L"5", L"6"}));
    for (vertex_handle_t unit : units)
        EXPECT_EQ(dynamic_cast<plant::node_named_t&>(fx.graph().data(unit)).get_type_name(), L"gsm_user");
    EXPECT_EQ(gui::gsm_users_node_init().name, L"Users 2");
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
}

TEST(user_wizard_group_test, factory_makes_the_four_wizards)
{
    user_wizard_registry_t registry;
    environment_t env;
    for (const wchar_t* key : {L"user_marlo", L"gsm_user"}) {
        std::unique_ptr<doc::build_wizard_t> w(gui::make_user_wizard(key));
        auto* unit = dynamic_cast<gui::dialog_user_wizard_t*>(w.get());
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->get_unit_key(), L"user_marlo");
        EXPECT_EQ(dynamic_cast<gui::dialog_users_wizard_t*>(w.get()), nullptr);
    }
    std::unique_ptr<doc::build_wizard_t> users(gui::make_user_wizard(L"users"));
    ASSERT_NE(dynamic_cast<gui::dialog_users_wizard_t*>(users.get()), nullptr);
    EXPECT_EQ(dynamic_cast<gui::dialog_users_wizard_t&>(*users).get_group_key(), L"users");
    std::unique_ptr<doc::build_wizard_t> gsm(gui::make_user_wizard(L"gsm_users"));
    ASSERT_NE(dynamic_cast<gui::dialog_gsm_users_wizard_t*>(gsm.get()), nullptr);
    EXPECT_EQ(dynamic_cast<gui::dialog_gsm_users_wizard_t&>(*gsm).get_unit_key(), L"gsm_user");
    EXPECT_EQ(gui::make_user_wizard(L"badge"), nullptr);
    EXPECT_EQ(gui::receiver_types_for(L"user_marlo").keys.size(), 29u);
    EXPECT_EQ(gui::receiver_types_for(L"user-ip").keys.size(), 8u);
    EXPECT_TRUE(gui::receiver_types_for(L"gsm_user").keys.empty());
    EXPECT_EQ(gui::device_type_display_name(L"wr300"), L"WR 300");
    EXPECT_EQ(gui::device_type_display_name(L"no-such-type"), L"");
}

} // namespace
