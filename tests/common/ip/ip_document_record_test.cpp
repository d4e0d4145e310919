// The stored body the IP documents share: the version history brought up to date and written
// before the document part (version 1), read back in place of the history; a version-0 record
// keeps the history the document was built with. Shown on a document class of the test's own.
#include <gtest/gtest.h>

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/document_file.hpp"
#include "core/export_key.hpp"
#include "gui/headless_factory.hpp"
#include "ip/ip_records.hpp"
#include "support/record_round_trip.hpp"
#include "support/record_xml.hpp"

namespace ip_test {

// A document whose record is the IP documents' body.
class record_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    template <class Archive>
    void serialize(Archive& ar, const unsigned int version)
    {
        doc::serialize_document_ossel_body(ar, *this, version);
    }
};

} // namespace ip_test

LZ_EXPORT_KEY(ip_test::record_document_t, "test_ip_record_document_t")
BOOST_CLASS_VERSION(ip_test::record_document_t, 1)

#include "core/export_implement.hpp"
LZ_EXPORT_IMPLEMENT(ip_test::record_document_t)

using namespace ip_test;

namespace {

struct ip_document_record : ::testing::Test {
    layers_t layers;
    gui::headless::environment_t env;
    test::temp_folder_t temp;
};

} // namespace

TEST_F(ip_document_record, the_history_precedes_the_document_part_and_replaces_it_on_load)
{
    record_document_t document;
    document.software_version_ = {L"6.0.0"};
    const std::string path = temp.path("plant.quor-zefra");
    doc::save_document_file(document, from_utf8(path));
    const std::string xml = test::read_bytes(path);
    test::expect_record(xml, "test_ip_record_document_t", "1", {"software_version", "document_t"});
    // Saving brought the history up to date with this program's version.
    ASSERT_GE(document.software_version_.size(), 2u);
    EXPECT_EQ(document.software_version_.front(), L"6.0.0");
    const std::vector<std::wstring> saved = document.software_version_;

    std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(path));
    ASSERT_TRUE(loaded) << (env.messages().empty() ? std::string() : to_utf8(env.messages().back().text));
    EXPECT_EQ(typeid(*loaded), typeid(record_document_t));
    EXPECT_EQ(loaded->software_version_, saved);

    // A version-0 record holds no history: the document keeps the one it was built with (the
    // question about a plant of an older program answered yes).
    env.answer_next(mb_result_yes_e);
    std::unique_ptr<doc::document_t> old =
        test::open_edited_record(env, temp.path("old.quor-zefra"), xml, {"test_ip_record_document_t", "0",
                                                                          {"software_version"}}, true);
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->software_version_.empty());
    // A newer record is refused with the load error.
    test::open_edited_record(env, temp.path("new.quor-zefra"), xml, {"test_ip_record_document_t", "2"}, false);
}
