#include "core/plant_types.hpp"

#include <gtest/gtest.h>

#include "core/document_gsm.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "family_fixture.hpp"

namespace {

// Stand-ins for the four IP plant types, which their own layer registers; registered
// here after the core's types, they must still take places 2 to 5.
doc::document_t* make_ip_plant(bool) { return nullptr; }

const doc::document_type_desc_t lan{L"icon_1zefra", L".quor-zefra", L"Zefra/LAN plant", L"Ossel/LAN", L"ossel.png"};
const doc::document_type_desc_t kit{L"icon_1zefra", L".quor-zefra", L"Zefra/Kit plant", L"Ossel/Kit", L"ossel.png"};
const doc::document_type_desc_t wan{L"icon_1zefra", L".quor-zefra", L"Zefra Multi server", L"Ossel/SRV",
                                    L"server.png"};
const doc::document_type_desc_t serverless{L"icon_1zefra", L".quor-zefra", L"Plate IP serverless",
                                           L"Serverless plate", L"plateip.png"};

const doc::document_type_registrar_t register_wan(doc::place_wan_e, make_ip_plant, wan);
const doc::document_type_registrar_t register_lan(doc::place_ossel_e, make_ip_plant, lan);
const doc::document_type_registrar_t register_serverless(doc::place_plate_serverless_e, make_ip_plant, serverless);
const doc::document_type_registrar_t register_kit(doc::place_ossel_kit_e, make_ip_plant, kit);

TEST(plant_types, nine_types_in_their_fixed_order)
{
    std::vector<std::wstring> titles;
    for (const doc::document_type_t& type : doc::document_types())
        titles.push_back(type.title);
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"GSM block Plant", L"Zefra/LAN plant", L"Zefra/Kit plant",
                                                 L"Zefra Multi server", L"Plate IP serverless",
                                                 L"Zefra/Single block Plant", L"Zefra/Multi block Plant",
                                                 L"Single plate Tarn plant", L"Plant Tarn"}));
    const auto& types = doc::document_types();
    ASSERT_EQ(types.size(), 9u);
    EXPECT_EQ(types[0].factory, &doc::document_gsm_t::create);
    EXPECT_EQ(types[5].factory, &doc::document_plim_t::create);
    EXPECT_EQ(types[8].factory, &doc::document_tarn_t::create);
    EXPECT_EQ(std::wstring(types[7].icon), L"icon_2tarn");
    EXPECT_EQ(std::wstring(types[7].extension), L".quor-tarn");
    EXPECT_EQ(types[6].subtitle, nullptr);
    EXPECT_EQ(types[6].picture, nullptr);
}

TEST(plant_types, new_and_reload_menus)
{
    const auto items = doc::new_menu_items();
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].image, L"icon_1zefra");
    EXPECT_EQ(items[0].text, L"GSM block Plant");
    EXPECT_EQ(items[8].image, L"icon_2tarn");
    EXPECT_EQ(items[8].index, 8u);

    std::vector<std::wstring> reload;
    std::vector<std::wstring> pictures;
    for (const auto& item : doc::reload_menu_items()) {
        reload.push_back(item.text);
        pictures.push_back(item.image);
    }
    EXPECT_EQ(reload,
              (std::vector<std::wstring>{L"Ossel/LAN", L"Ossel/Kit", L"Ossel/SRV", L"Serverless plate", L"TL08"}));
    EXPECT_EQ(pictures.back(), L"tl08.png");
}

TEST(plant_types, device_plant_option_matches_untranslated_titles_exactly)
{
    const doc::document_type_t* tarn = doc::find_device_plant_type(L"Tarn");
    ASSERT_NE(tarn, nullptr);
    EXPECT_EQ(std::wstring(tarn->title), L"Single plate Tarn plant");
    const doc::document_type_t* gsm = doc::find_device_plant_type(L"GSM");
    ASSERT_NE(gsm, nullptr);
    EXPECT_EQ(std::wstring(gsm->title), L"GSM block Plant");
    EXPECT_EQ(doc::find_device_plant_type(L"gsm"), nullptr);
    EXPECT_EQ(doc::find_device_plant_type(L""), nullptr);
    EXPECT_EQ(std::wstring(doc::find_device_plant_type(L"Multi block")->title), L"Zefra/Multi block Plant");

    auto document = doc::create_device_plant(L"Tarn");
    ASSERT_NE(document, nullptr);
    EXPECT_NE(dynamic_cast<doc::document_single_plate_tarn_t*>(document.get()), nullptr);
    EXPECT_EQ(document->plant_.num_vertices(), 7u);
    EXPECT_EQ(doc::create_device_plant(L"gsm"), nullptr);
}

TEST(plant_types, open_file_filter)
{
    std::wstring expected;
    for (const wchar_t* title : {L"GSM block Plant", L"Zefra/LAN plant", L"Zefra/Kit plant", L"Zefra Multi server",
                                 L"Plate IP serverless", L"Zefra/Single block Plant", L"Zefra/Multi block Plant"})
        expected += std::wstring(title) + L" files (*.quor-zefra)|*.quor-zefra|";
    for (const wchar_t* title : {L"Single plate Tarn plant", L"Plant Tarn"})
        expected += std::wstring(title) + L" files (*.quor-tarn)|*.quor-tarn|";
    expected += L"Quor Zefra programming report files (*.quor-zefra-report)|*.quor-zefra-report|";
    {
        lz::scoped_hook off(doc::family_services().text_documents_enabled, [] { return false; });
        EXPECT_EQ(doc::make_open_file_filter(), expected + L"Quor generic files (*.xml)|*.xml");
    }
    lz::scoped_hook on(doc::family_services().text_documents_enabled, [] { return true; });
    EXPECT_EQ(doc::make_open_file_filter(),
              expected + L"Text file files (*.txt)|*.txt|Quor generic files (*.xml)|*.xml");
}

TEST(plant_types, documents_and_registry_share_their_descriptors)
{
    doc::document_gsm_t gsm;
    EXPECT_EQ(&gsm.get_document_type(), &doc::document_gsm_t::descriptor());
    EXPECT_EQ(doc::document_types()[0].title, doc::document_gsm_t::descriptor().title);
    EXPECT_EQ(doc::make_file_filter_entry(doc::document_plim_mb_t::descriptor()),
              L"Zefra/Multi block Plant files (*.quor-zefra)|*.quor-zefra|");
}

} // namespace
