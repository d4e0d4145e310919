// Device signatures in the plant: storing one (new pad, changed digest, equal digest, a foreign
// pad in its place), reading it back, the signature value command, Rinse, and the signed
// reference plant file.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "common/core/file_test_util.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/pad_value.hpp"
#include "core/update_strategy.hpp"
#include "programming/signatures.hpp"
#include "support/plant_text.hpp"

namespace {

using net::details::signature_t;
using sig_vertex_t = plant::vertex_handle_t;

signature_t sig_make(std::uint8_t seed, std::vector<std::wstring> packets)
{
    signature_t signature;
    for (int i = 0; i < 16; ++i)
        signature.md5.value[i] = static_cast<std::uint8_t>(seed + i);
    signature.packets = std::move(packets);
    return signature;
}

// Device types whose update strategy flags the device itself on every pad edge and change, so a
// stray strategy step shows as a flagged device.
doc::update_strategy_t& sig_flagging_strategy()
{
    return doc::details::update_strategy_edge_owner_t::instance();
}
test::test_type_t& sig_signed_type()
{
    static test::test_type_t type(L"signatures-test-block", doc::system_kind_plim, &sig_flagging_strategy());
    return type;
}
test::test_type_t& sig_excluded_type()
{
    static test::test_type_t type(L"vosk", doc::system_kind_plim, &sig_flagging_strategy());
    return type;
}

// Counts the handlers destroyed, to see Rinse drop the installed one.
struct sig_counted_handler_t : doc::update_handler_t {
    explicit sig_counted_handler_t(int& destroyed) : destroyed_(destroyed) {}
    ~sig_counted_handler_t() override { ++destroyed_; }
    int& destroyed_;
};

class Signatures : public ::testing::Test {
protected:
    // The signature pad the node owns, or null.
    plant::pad_value_signature_t* pad_of(sig_vertex_t node)
    {
        sig_vertex_t pad = document.plant_.find_pad(node, plant::generic_data_e);
        return pad ? dynamic_cast<plant::pad_value_signature_t*>(document.plant_.get_vertex_data(pad).get()) : nullptr;
    }
    std::wstring text() { return test::plant_text_but_id_counter(document.plant_); }
    void commit() { document.end_transaction(document, true, true); }

    test::test_document_t document;
    test::doc_builder_t build{document};
    sig_vertex_t device = build.device(L"Block", &sig_signed_type(), L"A1B2C3");
    sig_vertex_t other = build.device(L"Other", &sig_signed_type(), L"D4E5F6");
};

// ---- excluded types ------------------------------------------------------------------------------

TEST(SignatureExcludedTypes, TableIsNullClosedAndMatchedExactly)
{
    std::vector<std::wstring> keys;
    for (const wchar_t* const* key = net::details::excluded_type_keys; *key; ++key)
        keys.push_back(*key);
    ASSERT_EQ(keys.size(), 32u);
    EXPECT_EQ(keys.front(), L"wr300");
    EXPECT_EQ(keys[20], L"vosk");
    EXPECT_EQ(keys.back(), L"vosk_wifi");
    for (const auto& key : keys)
        EXPECT_TRUE(net::details::is_excluded_type(key)) << to_utf8(key);

    for (const wchar_t* key : {L"", L"Vosk", L"vosk ", L"vos", L"server-sip", L"block_plim", L"zaum"})
        EXPECT_FALSE(net::details::is_excluded_type(key)) << to_utf8(key);
}

// ---- store_signature ---------------------------------------------------------------------------

TEST_F(Signatures, FirstStoreAddsOnePadAndOneOwnPadEdgeAsOneUndoStepFlaggingNothing)
{
    const std::wstring before = text();
    const std::size_t vertices = document.plant_.num_vertices();
    const std::size_t edges = document.plant_.num_edges();
    const signature_t signature = sig_make(1, {L"01AB-FF", L"0A1-FF"});

    net::details::store_signature(document, device, signature);
    commit();

    EXPECT_EQ(document.plant_.num_vertices(), vertices + 1);
    EXPECT_EQ(document.plant_.num_edges(), edges + 1);
    auto* pad = pad_of(device);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->get_value(), signature);
    EXPECT_EQ(pad->category(), plant::generic_data_e);
    EXPECT_EQ(pad->degree(), 1u);
    plant::edge_handle_t edge;
    ASSERT_TRUE(plant::find_edge(document.plant_, device, document.plant_.find_pad(device, plant::generic_data_e), edge));
    EXPECT_EQ(document.plant_.graph()[edge].color, plant::own_pad_color_e);
    EXPECT_EQ(document.plant_.graph()[edge].extra, 0);
    EXPECT_FALSE(build.edited(device));
    EXPECT_EQ(pad_of(other), nullptr);
    EXPECT_EQ(document.get_undo_list().size(), 1u);

    const std::wstring after = text();
    document.undo(document);
    EXPECT_EQ(text(), before);
    document.redo(document);
    EXPECT_EQ(text(), after);
}

TEST_F(Signatures, EqualDigestChangesNothingEvenWithOtherExchanges)
{
    net::details::store_signature(document, device, sig_make(1, {L"01AB-FF"}));
    commit();
    const std::wstring before = text();

    net::details::store_signature(document, device, sig_make(1, {L"02CD-00", L"03-"}));

    EXPECT_FALSE(document.has_open_transaction());
    commit();
    EXPECT_EQ(document.get_undo_list().size(), 1u);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(pad_of(device)->get_value().packets, std::vector<std::wstring>{L"01AB-FF"});
}

TEST_F(Signatures, OtherDigestChangesTheValueUndoablyInPlace)
{
    const signature_t first = sig_make(1, {L"01AB-FF"});
    const signature_t second = sig_make(9, {L"01AB-FE", L"0A1-FF"});
    net::details::store_signature(document, device, first);
    commit();
    const std::size_t vertices = document.plant_.num_vertices();
    auto* pad = pad_of(device);

    net::details::store_signature(document, device, second);
    commit();

    EXPECT_EQ(document.plant_.num_vertices(), vertices);
    EXPECT_EQ(pad_of(device), pad) << "the pad keeps its place, only its value changes";
    EXPECT_EQ(pad->get_value(), second);
    EXPECT_FALSE(build.edited(device));
    ASSERT_EQ(document.get_undo_list().size(), 2u);

    document.undo(document);
    EXPECT_EQ(pad->get_value(), first);
    document.redo(document);
    EXPECT_EQ(pad->get_value(), second);
    document.undo(document);
    EXPECT_EQ(pad->get_value(), first);
}

TEST_F(Signatures, ForeignGenericDataPadIsReplaced)
{
    sig_vertex_t foreign = build.pad(device, plant::generic_data_e, 4);
    sig_vertex_t hanging = build.device(L"Hanging", &sig_signed_type(), L"");
    build.attach(hanging, foreign);
    const std::uint32_t foreign_id = document.plant_.get_vertex_id(foreign);
    signature_t out;
    EXPECT_FALSE(net::details::get_stored_signature(document.plant_, device, out));

    const signature_t signature = sig_make(5, {L"01-02"});
    net::details::store_signature(document, device, signature);
    commit();

    EXPECT_EQ(document.plant_.find_vertex(foreign_id), nullptr);
    ASSERT_NE(pad_of(device), nullptr);
    EXPECT_EQ(document.plant_.find_pads(device, plant::generic_data_e).size(), 1u);
    EXPECT_TRUE(document.plant_.contains(hanging)) << "what hung on the pad stays, unattached";
    EXPECT_EQ(plant::find_parent_node(document.plant_, hanging, plant::tree_categories()), nullptr);
    ASSERT_TRUE(net::details::get_stored_signature(document.plant_, device, out));
    EXPECT_EQ(out, signature);
}

TEST_F(Signatures, StoreForAVertexThatIsNoDeviceNodeDoesNothing)
{
    sig_vertex_t pad = build.pad(other, plant::user_group_e);
    const std::wstring before = text();
    for (sig_vertex_t v : {static_cast<sig_vertex_t>(nullptr), pad})
        net::details::store_signature(document, v, sig_make(1, {}));
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(text(), before);
}

// ---- get_stored_signature -----------------------------------------------------------------------

TEST_F(Signatures, StoredSignatureIsReadOnlyFromASignedDeviceOfAnIncludedType)
{
    sig_vertex_t excluded = build.device(L"Vosk", &sig_excluded_type(), L"010203");
    sig_vertex_t untyped = build.device(L"Untyped", nullptr, L"040506");
    sig_vertex_t foreign = build.device(L"Foreign", &sig_signed_type(), L"070809");
    build.pad(foreign, plant::generic_data_e, 1);
    const signature_t signature = sig_make(3, {L"AA-BB"});
    for (sig_vertex_t v : {device, excluded, untyped})
        plant::add_own_pad(document.plant_, v, boost::make_shared<plant::pad_value_signature_t>(signature));
    sig_vertex_t pad = document.plant_.find_pad(device, plant::generic_data_e);

    struct case_t {
        const char* name;
        sig_vertex_t vertex;
        bool found;
    };
    const case_t cases[] = {
        {"signed device", device, true},
        {"excluded type", excluded, false},
        {"no device type", untyped, false},
        {"no pad", other, false},
        {"a pad of another class", foreign, false},
        {"the signature pad itself", pad, false},
        {"null", nullptr, false},
    };
    for (const auto& c : cases) {
        signature_t out = sig_make(100, {L"untouched"});
        EXPECT_EQ(net::details::get_stored_signature(document.plant_, c.vertex, out), c.found) << c.name;
        EXPECT_EQ(out, c.found ? signature : sig_make(100, {L"untouched"})) << c.name;
    }
}

// ---- the signature value command -----------------------------------------------------------------

TEST_F(Signatures, ValueCommandOnlyTouchesAVertexThatNoLongerHoldsASignaturePad)
{
    net::details::store_signature(document, device, sig_make(1, {L"01-02"}));
    commit();
    sig_vertex_t pad = document.plant_.find_pad(device, plant::generic_data_e);
    document.update_signature_value(pad, &plant::pad_value_signature_t::set_value, sig_make(2, {}));
    commit();
    ASSERT_EQ(pad_of(device)->get_value(), sig_make(2, {}));

    auto command = std::make_shared<doc::document_t::signature_command_t>(
        pad, &plant::pad_value_signature_t::set_value, sig_make(3, {L"05-06"}));
    EXPECT_EQ(command->execute(document), pad);
    EXPECT_EQ(pad_of(device)->get_value(), sig_make(3, {L"05-06"}));
    EXPECT_EQ(command->value(), sig_make(2, {}));

    // Something else took the vertex's place meanwhile: the command leaves it alone.
    document.plant_.replace_vertex_data(pad, boost::make_shared<plant::pad_t>(plant::generic_data_e, 1));
    document.refresh_all_views();
    const std::wstring before = text();
    EXPECT_EQ(command->execute(document), pad);
    command->undo(document);
    EXPECT_EQ(text(), before);
    EXPECT_EQ(command->value(), sig_make(2, {}));
    EXPECT_EQ(document.get_touched_list(), (doc::touched_list_t{pad}));
}

// ---- rinse ----------------------------------------------------------------------------------------

TEST_F(Signatures, RinseDeletesEveryPadDropsTheHandlerAndFlagsNothing)
{
    sig_vertex_t third = build.device(L"Third", &sig_signed_type(), L"0A0B0C");
    build.pad(third, plant::generic_data_e, 1);  // not a signature pad: stays
    net::details::store_signature(document, device, sig_make(1, {L"01-02"}));
    net::details::store_signature(document, other, sig_make(2, {L"03-04"}));
    commit();
    std::vector<sig_vertex_t> pads = net::details::collect_signature_pads(document.plant_);
    ASSERT_EQ(pads, (std::vector<sig_vertex_t>{document.plant_.find_pad(device, plant::generic_data_e),
                                           document.plant_.find_pad(other, plant::generic_data_e)}));
    int destroyed = 0;
    document.set_update_handler(std::make_shared<sig_counted_handler_t>(destroyed));
    const std::size_t steps = document.get_undo_list().size();

    net::details::rinse_signatures(document);

    EXPECT_TRUE(net::details::collect_signature_pads(document.plant_).empty());
    EXPECT_NE(document.plant_.find_pad(third, plant::generic_data_e), nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(dynamic_cast<sig_counted_handler_t*>(&document.get_update_handler()), nullptr);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(document.get_undo_list().size(), steps + 1);
    signature_t out;
    for (sig_vertex_t v : {device, other, third}) {
        EXPECT_FALSE(build.edited(v));
        EXPECT_FALSE(net::details::get_stored_signature(document.plant_, v, out));
    }

    // One undo step brings the signatures back (not the handler).
    document.undo(document);
    ASSERT_TRUE(net::details::get_stored_signature(document.plant_, device, out));
    EXPECT_EQ(out, sig_make(1, {L"01-02"}));
    ASSERT_TRUE(net::details::get_stored_signature(document.plant_, other, out));
    EXPECT_EQ(out, sig_make(2, {L"03-04"}));
    EXPECT_EQ(dynamic_cast<sig_counted_handler_t*>(&document.get_update_handler()), nullptr);
}

TEST_F(Signatures, RinseWithoutSignaturesStillDropsTheHandler)
{
    int destroyed = 0;
    document.set_update_handler(std::make_shared<sig_counted_handler_t>(destroyed));
    const std::wstring before = text();

    net::details::rinse_signatures(document);

    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(text(), before);
    EXPECT_TRUE(document.get_undo_list().empty());
}

// ---- the signed reference plant file --------------------------------------------------------------

std::string sig_golden_path(const std::string& extension)
{
    return std::string(LZ_SOURCE_DIR) + "/tests/data/plants/plim_signed" + extension;
}

// The reference file holds the Plim plant with a signature on its root node; the signature
// below is the one tools/plant_demo writes into it.
signature_t sig_reference_signature()
{
    signature_t signature;
    const std::uint8_t digest[16] = {0xD4, 0x1D, 0x8C, 0xD9, 0x8F, 0x00, 0xB2, 0x04,
                                     0xE9, 0x80, 0x09, 0x98, 0xEC, 0xF8, 0x42, 0x7E};
    std::memcpy(signature.md5.value, digest, 16);
    signature.packets = {L"0E0003000000028000-0E00080000000200", L"0A1-FF"};
    return signature;
}

class SignedPlantFile : public ::testing::TestWithParam<const char*> {};

TEST_P(SignedPlantFile, StoredSignatureSavesReloadsAndSavesToTheSameBytes)
{
    const std::string extension = GetParam();
    const std::string golden = test::read_bytes(sig_golden_path(extension));
    ASSERT_FALSE(golden.empty()) << "plant_demo --golden tests/data/plants writes it";
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("signed-plant-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::wstring written = (folder / ("plim_signed" + extension)).wstring();

    // Storing the signature as a run does gives the reference file.
    std::unique_ptr<doc::document_t> made(doc::document_plim_t::create(false));
    made->set_new_document(true);
    made->file_ = from_utf8("/plants/plim_signed" + extension);
    net::details::store_signature(*made, plant::find_root_node(made->plant_), sig_reference_signature());
    made->end_transaction(*made, true, true);
    doc::save_document_file(*made, written);
    EXPECT_EQ(test::read_bytes(to_utf8(written)), golden);

    // Reading the reference file gives the signature back, and saving it the same bytes.
    std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(sig_golden_path(extension)));
    ASSERT_TRUE(loaded);
    signature_t out;
    sig_vertex_t root = plant::find_root_node(loaded->plant_);
    sig_vertex_t pad = loaded->plant_.find_pad(root, plant::generic_data_e);
    ASSERT_NE(pad, nullptr);
    auto* stored = dynamic_cast<plant::pad_value_signature_t*>(loaded->plant_.get_vertex_data(pad).get());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->get_value(), sig_reference_signature());
    loaded->file_ = from_utf8("/plants/plim_signed" + extension);
    doc::save_document_file(*loaded, written);
    EXPECT_EQ(test::read_bytes(to_utf8(written)), golden);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Archives, SignedPlantFile, ::testing::Values(".quor-zefra", ".txt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[1] == 'q' ? "xml" : "text");
                         });

} // namespace
