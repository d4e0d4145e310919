#include "modular/virtual_pages.hpp"

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/keypad_page.hpp"
#include "aspects/modules.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/property_page.hpp"

namespace plant {

namespace {

std::wstring page_name(int number)
{
    // The translated pattern keeps its printf-style place holder; it is replaced, never
    // handed to a formatter.
    std::wstring name = translate(L"Virtual Keyboard Page %d");
    const std::size_t at = name.find(L"%d");
    const std::wstring digits = std::to_wstring(number);
    if (at == std::wstring::npos)
        return name + L' ' + digits;
    return name.replace(at, 2, digits);
}

int page_model(const plant_t& plant, vertex_handle_t page)
{
    const auto* keypad = dynamic_cast<const node_keyboard_t*>(&plant.data(page));
    return keypad ? keypad->model_ : -1;
}

// Removes the page with everything below it, then its pad.
void remove_page(doc::document_t& document, const virtual_keyboard_page_t& entry)
{
    if (entry.page)
        doc::remove_subtree(document, entry.page);
    if (entry.pad && document.plant_.contains(entry.pad))
        document.delete_node(entry.pad, true);
}

void add_page(doc::document_t& document, vertex_handle_t keypad, int model, int number)
{
    vertex_handle_t pad = document.add_vertex(boost::make_shared<pad_t>(module_buttons_e, 1));
    document.add_edge(keypad, pad, 0, own_pad_color_e, nullptr);
    doc::node_init_t init;
    init.name = page_name(number);
    init.value = model;
    if (vertex_handle_t page = doc::registered_device_type(L"keyboard").create_node(document, init))
        document.add_edge(pad, page, 0, attach_color_e, nullptr);
}

} // namespace

void build_virtual_pages(doc::document_t& document, vertex_handle_t keypad, int layout)
{
    plant_t& plant = document.plant_;
    if (layout < 1 || layout > 10 || !keypad || !plant.contains(keypad))
        return;
    const int model = layout % 2 == 1 ? keypad_model_page_5 : keypad_model_page_10;
    const int wanted = (layout + 1) / 2;

    const std::vector<virtual_keyboard_page_t> pages = virtual_keyboard_pages(plant, keypad);
    std::vector<virtual_keyboard_page_t> kept;
    std::vector<virtual_keyboard_page_t> removed;
    for (const virtual_keyboard_page_t& entry : pages)
        (entry.page && page_model(plant, entry.page) == model ? kept : removed).push_back(entry);
    const int count = static_cast<int>(kept.size());
    if (count == wanted && removed.empty())
        return;

    doc::transaction_t transaction(document);
    int first = count + 1;
    if (count > wanted) {
        removed.insert(removed.end(), kept.begin(), kept.end());
        first = 1;
    }
    // Last first: undo puts them back in their order.
    for (auto entry = removed.rbegin(); entry != removed.rend(); ++entry)
        remove_page(document, *entry);
    for (int number = first; number <= wanted; ++number)
        add_page(document, keypad, model, number);
    document.touch_vertex(keypad);
}

void install_virtual_pages()
{
    keypad_page_services().build_virtual_pages = &build_virtual_pages;
}

} // namespace plant
