#pragma once
// Printing straight into a PDF file, without any dialog: the pages of a print job are drawn
// on a PDF surface of the graphics library the toolkit draws with (loaded when first needed),
// through the same printout adapter as the printer's pages.
#include "shell/printing.hpp"

namespace gui::wx {

// Prints every page the printout has into data.output_file, one PDF page of the print data's
// paper each (landscape turns it). False, and no file left behind, when the PDF writer is
// missing, the file cannot be written or the document fails (its failure stays with the
// printout).
bool print_to_pdf(prn::printout_t& printout, const prn::print_data_t& data);

} // namespace gui::wx
