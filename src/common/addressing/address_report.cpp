#include "addressing/address_report.hpp"

#include <algorithm>
#include <stdexcept>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/safe_file.hpp"
#include "shell/folders.hpp"

namespace plant {

namespace {

constexpr std::uint32_t hidden_html_category = 12;

// Appends the parts in order.
template <class... T>
void put(std::string& out, const T&... parts)
{
    (out.append(parts), ...);
}

std::string indent_of(int indent) { return std::string(static_cast<std::size_t>(std::max(indent, 0)) * 2, ' '); }

std::string translated(const wchar_t* text) { return addresses::escape_html(to_utf8(translate(text))); }

std::string node_name(const addresses::report_row_t& row) { return to_utf8(row.node->get_name()); }

const node_addressable_t* addressable(const addresses::report_row_t& row)
{
    return dynamic_cast<const node_addressable_t*>(row.node);
}

// The category name of the node's own address. The bus category holds the devices of both bus
// families: a device there is tagged with its own bus ("Plim" or "Tarn").
std::string address_category_name(const node_addressable_t& node)
{
    const unsigned category = addresses::get_address_category(node.get_address());
    if (category == 0)
        if (const doc::device_type_info_t* type = node.get_device_type_info()) {
            const doc::system_kind_t kind = type->get_system_kind();
            if (kind.test(doc::kind_plim_e) && !kind.test(doc::kind_tarn_e))
                return "Plim";
            if (kind.test(doc::kind_tarn_e) && !kind.test(doc::kind_plim_e))
                return "Tarn";
        }
    return addresses::category_name(category);
}

// The address categories of the row's addressable nodes and of those below it.
void collect_categories(const addresses::report_row_t& row, std::vector<bool>& found)
{
    if (const node_addressable_t* node = addressable(row)) {
        const unsigned category = addresses::get_address_category(node->get_address());
        if (category < found.size())
            found[category] = true;
    }
    for (const addresses::report_row_t& child : row.children)
        collect_categories(child, found);
}

// Which usages a row shows: the bus category's always; an IP category's only where a device
// of that category is (the row's own node or one below it), so a bus block's reserved IP
// blocks give it no IP percentages.
std::vector<bool> shown_categories(const addresses::report_row_t& row)
{
    std::vector<bool> found(addresses::address_category_count, false);
    collect_categories(row, found);
    found[0] = true;
    return found;
}

bool shown(const std::vector<bool>& categories, const addresses::pad_usage_t& usage)
{
    return usage.category < categories.size() && categories[usage.category];
}

double ratio(const addresses::pad_usage_t& usage) { return double(usage.used) / usage.size; }

bool is_summary_row(const addresses::report_row_t& row) { return doc::vertex_type_key(row.node) == L"devroot"; }

const char* const page_head_start =
    "<!DOCTYPE html>\n<html>\n<head>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<div class='my-legend'>\n<div class='legend-title'>";
const char* const legend_middle = "</div>\n<div class='legend-scale'>\n<ul class='legend-labels'>\n"
                                  "<li><span style='background:#FFFF00;'></span>50% < ";
const char* const legend_alert = "  < 75% </li>\n<li><span style='background:#FF5C00;'></span>";
const char* const legend_end = " >= 75%</li>\n</ul>\n</div>\n<div class='legend-source'><a href=\"#link to source\"></a>"
                               "</div>\n</div>\n";

const char* const page_styles =
    "<style type='text/css'>\n"
    "  .my-legend .legend-title {\n"
    "    text-align: left;\n"
    "    margin-bottom: 5px;\n"
    "    font-weight: bold;\n"
    "    }\n"
    "  .my-legend .legend-scale ul {\n"
    "    margin: 0;\n"
    "    margin-bottom: 5px;\n"
    "    padding: 0;\n"
    "    float: left;\n"
    "    list-style: none;\n"
    "    }\n"
    "  .my-legend .legend-scale ul li {\n"
    "    list-style: none;\n"
    "    margin-left: 0;\n"
    "    line-height: 18px;\n"
    "    margin-bottom: 2px;\n"
    "    }\n"
    "  .my-legend ul.legend-labels li span {\n"
    "    display: block;\n"
    "    float: left;\n"
    "    height: 16px;\n"
    "    width: 30px;\n"
    "    margin-right: 5px;\n"
    "    margin-left: 0;\n"
    "    border: 1px solid #999;\n"
    "    }\n"
    "  .my-legend .legend-source {\n"
    "    color: #999;\n"
    "    clear: both;\n"
    "    font-size: smaller;\n"
    "    }\n"
    "  .my-legend a {\n"
    "    color: #777;\n"
    "    }\n"
    "  .my-li-body {\n"
    "    margin-top: 50px;\n"
    "    }\n"
    "  table {\n"
    "    border-collapse: collapse;\n"
    "    text-align: center;\n"
    "    }\n"
    "  .my-table table, td, th {\n"
    "    font-weight: normal;\n"
    "    border: 1px solid;\n"
    "    }\n"
    "  .my-table-header th {\n"
    "    font-weight: bold;\n"
    "    width: 150px;\n"
    "    }\n"
    "  .my-table-warning th {\n"
    "    font-weight: normal;\n"
    "    background: #FFFF00;\n"
    "    }\n"
    "  .my-table-alert th {\n"
    "    font-weight: normal;\n"
    "    background: #FF5C00;\n"
    "    }\n"
    "  .my-div-table {\n"
    "    margin-top: 100px;\n"
    "    }\n"
    "</style>\n"
    "<style>\n"
    "ul, #myUL {\n"
    "  list-style-type: none;\n"
    "}\n"
    "#myUL {\n"
    "  margin: 0;\n"
    "  padding: 0;\n"
    "}\n"
    ".caret {\n"
    "  cursor: pointer;\n"
    "  user-select: none;\n"
    "}\n"
    ".caret::before {\n"
    "  content: \"\\25B6\";\n"
    "  color: black;\n"
    "  display: inline-block;\n"
    "  margin-top: 6px;\n"
    "}\n"
    ".caret-down::before {\n"
    "  transform: rotate(90deg);\n"
    "}\n"
    ".nested {\n"
    "  display: none;\n"
    "}\n"
    ".active {\n"
    "  display: block;\n"
    "}\n"
    "</style>\n"
    "</head>\n<body>\n";

const char* const page_end = "<script>\n"
                             "var toggler = document.getElementsByClassName(\"caret\");\n"
                             "var i;\n"
                             "for (i = 0; i < toggler.length; i++) {\n"
                             "  toggler[i].addEventListener(\"click\", function() {\n"
                             "    this.parentElement.querySelector(\".nested\").classList.toggle(\"active\");\n"
                             "    this.classList.toggle(\"caret-down\");\n"
                             "  });\n"
                             "}\n"
                             "</script>\n</body>\n</html>";

} // namespace

addr_report_t::~addr_report_t() = default;

// ---- text outline ------------------------------------------------------------------------------

void addr_report_text_t::render(const addresses::report_row_t& row, int indent, const report_factors_t& factors)
{
    out_ += indent_of(indent);
    out_ += node_name(row);
    // The plant's own row sums up the whole plant: every category.
    const std::vector<bool> categories =
        is_summary_row(row) ? std::vector<bool>(addresses::address_category_count, true) : shown_categories(row);
    for (const addresses::pad_usage_t& usage : row.usage) {
        if (ratio(usage) <= 0.01 || !shown(categories, usage))
            continue;
        out_ += "( ";
        out_ += addresses::category_name(usage.category);
        put(out_, " ", std::to_string(addresses::usage_percentage(usage)), "%) ");
    }
    if (const node_addressable_t* node = addressable(row))
        put(out_, "[", address_category_name(*node), "]");
    out_ += "\n";
    for (const addresses::report_row_t& child : row.children)
        render(child, indent + 1, factors);
}

// ---- HTML page -----------------------------------------------------------------------------------

addr_report_html_t::addr_report_html_t()
{
    out_ = page_head_start;
    out_ += translated(L"Percentage of reserved addresses");
    out_ += legend_middle;
    out_ += translated(L"reserved");
    out_ += legend_alert;
    out_ += translated(L"reserved");
    out_ += legend_end;
    out_ += page_styles;
}

void addr_report_html_t::render(const addresses::report_row_t& row, int indent, const report_factors_t& factors)
{
    const std::string k = indent_of(indent);
    const std::string name = addresses::escape_html(node_name(row));
    std::string label;
    if (const node_addressable_t* node = addressable(row))
        put(label, "[", translated(L"Type"), " = ", addresses::escape_html(address_category_name(*node)), "]");
    if (row.children.empty()) {
        put(out_, k, "<li>", name, label, "</li>\n");
        return;
    }
    report_factors_t f = factors;
    f.resize(addresses::address_category_count, 1.0);
    const bool summary = is_summary_row(row);
    out_ += k;
    out_ += summary ? "<li  class=\"my-li-body\"><span class=\"caret\">" : "<li><span class=\"caret\">";
    put(out_, "<span style=\"font-weight: bold\">", name, "</span>", label);
    if (summary)
        put(out_, "<table><tr class=\"my-table-header\"><th>", translated(L"Addressing range"), "</th><th>",
            translated(L"Reserved"), "</th><th>", translated(L"Maximum"), "</th></tr>");
    for (const addresses::pad_usage_t& usage : row.usage) {
        if (usage.category == hidden_html_category || usage.category >= addresses::address_category_count)
            continue;
        const double inherited = usage.category < factors.size() ? factors[usage.category] : 1.0;
        const double q = f[usage.category] = ratio(usage) * inherited;
        const std::string category = addresses::escape_html(addresses::category_name(usage.category));
        const std::string used = std::to_string(usage.used);
        const std::string maximum = std::to_string(addresses::shown_maximum(usage));
        if (summary) {
            if (q > 0.5 && q < 0.75)
                out_ += "<tr class=\"my-table-warning\">";
            else if (q >= 0.75)
                out_ += "<tr class=\"my-table-alert\">";
            else
                out_ += "<tr class=\"my-table\">";
            put(out_, "<th>", category, "</th><th>", used, "</th><th>", maximum, "</th></tr>");
        } else {
            put(out_, "( ", category, ": ", translated(L"reserved"), "=", used, " ", translated(L"optimum"), "=", maximum,
                ") ");
        }
    }
    if (summary)
        out_ += "</table>";
    put(out_, "</span>\n", k, " <ul class=\"nested\">\n");
    for (const addresses::report_row_t& child : row.children)
        render(child, indent + 1, f);
    put(out_, k, " </ul>\n", k, "</li>\n");
}

std::string addr_report_html_t::page() const { return out_ + page_end; }

// ---- values ----------------------------------------------------------------------------------------

namespace addresses {

std::uint32_t shown_maximum(const pad_usage_t& usage)
{
    return std::min(usage.size, category_capacity(usage.category));
}

std::uint32_t usage_percentage(const pad_usage_t& usage)
{
    const std::uint32_t maximum = shown_maximum(usage);
    return maximum ? static_cast<std::uint32_t>(std::uint64_t(usage.used) * 100 / maximum) : 0;
}

std::string escape_html(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

report_texts_t render_address_reports(const std::vector<report_row_t>& rows)
{
    const report_factors_t factors(address_category_count, 1.0);
    addr_report_html_t html;
    addr_report_text_t text;
    for (const report_row_t& row : rows) {
        html.render(row, 0, factors);
        text.render(row, 0, factors);
    }
    return {html.page(), text.text()};
}

namespace {

void write_file(const std::string& path, const std::string& bytes)
{
    stdext::file_replacement_t file(path);
    file.write(bytes.data(), bytes.size());
    file.commit();
}

} // namespace

void write_address_report_files(const plant_t& plant, const std::string& html_path)
{
    const report_texts_t reports = render_address_reports(make_report_rows(plant));
    write_file(html_path, reports.html);
    write_file(html_path + ".txt", reports.text);
}

void write_address_reports(doc::document_t& document)
{
    const std::wstring filter = vfs::make_file_filter(translate(L"Text files"), L".html", true);
    const std::wstring path = vfs::choose_file(false, filter, document.get_title() + L".html");
    if (path.empty())
        return;
    try {
        write_address_report_files(document.plant_, to_utf8(path));
    } catch (const std::exception& error) {
        msg_box_t(mb_ok_e) << from_utf8(error.what());
        return;
    }
    msg_box_t(mb_ok_e) << static_cast<std::wstring>(
        format_t(translate(L"The addressing structure was written to %1 (the page) and %2 (the text outline).")) %
        path % (path + L".txt"));
}

} // namespace addresses
} // namespace plant
