#pragma once
// The address reports: an HTML page (a legend, colour-coded usage tables and a collapsible tree
// of the plant) and a plain text outline, rendered from the report rows of address_check.hpp.
//
// The renderers build the text in memory; write_address_reports writes both files through a
// safe file replacement, so a failed write leaves a previous report as it was. Every text
// taken from the plant is escaped in the HTML page.
#include <cstdint>
#include <string>
#include <vector>

#include "addressing/address_check.hpp"

namespace doc {
class document_t;
} // namespace doc

namespace plant {

// Per category, the factor by which a row's usage ratio is weighted for its colour.
using report_factors_t = std::vector<double>;

class addr_report_t {
public:
    virtual ~addr_report_t();
    // Writes the row and, one indent level deeper, its children.
    virtual void render(const addresses::report_row_t& row, int indent, const report_factors_t& factors) = 0;
};

class addr_report_text_t : public addr_report_t {
public:
    void render(const addresses::report_row_t& row, int indent, const report_factors_t& factors) override;
    // The outline so far (UTF-8).
    const std::string& text() const { return out_; }

private:
    std::string out_;
};

class addr_report_html_t : public addr_report_t {
public:
    // Starts the page with its head and legend.
    addr_report_html_t();
    void render(const addresses::report_row_t& row, int indent, const report_factors_t& factors) override;
    // The complete page: what was rendered, closed by the tree script and the end tags.
    std::string page() const;

private:
    std::string out_;
};

namespace addresses {

// used × 100 / min(size, capacity), truncated.
std::uint32_t usage_percentage(const pad_usage_t& usage);
// The smaller of the pad's size and its category's capacity.
std::uint32_t shown_maximum(const pad_usage_t& usage);

// The text with &, <, >, " and ' replaced by character references.
std::string escape_html(const std::string& text);

struct report_texts_t {
    std::string html;
    std::string text;
};
// Both reports of the rows (each top row rendered with all factors 1).
report_texts_t render_address_reports(const std::vector<report_row_t>& rows);

// Writes the HTML report to `html_path` and the text outline to `html_path` + ".txt".
// Throws std::runtime_error naming the file and the reason when one cannot be written.
void write_address_report_files(const plant_t& plant, const std::string& html_path);

// The "Addressing structure" tool: asks where to save the HTML report (default name: the
// document's title + ".html") and writes both reports there; a cancelled dialog writes
// nothing. A message box says where the two files were written, or why they were not.
void write_address_reports(doc::document_t& document);

} // namespace addresses
} // namespace plant
