// The commissioning report as HTML (UTF-8): one document for a browser, or the
// pieces the PDF lays out page by page (the title page with the contents, and
// one controller's section). Every text of the model is escaped.
#pragma once

#include <string>
#include <vector>

#include "report/ReportModel.h"

// The whole report for a browser: title page, contents linked to the sections
// when there is more than one controller, then every controller's section.
std::string ReportHtml(const TReport& report);

// The title page and, for more than one controller, the contents with each
// section's first page from pages (same order as the controllers; missing
// entries shown as blanks).
std::string ReportTitleHtml(const TReport& report, const std::vector<int>& pages);

// The section of the controller at index (its number in the report is index + 1).
std::string ReportSectionHtml(const TReport& report, std::size_t index);

// The running text under each PDF page: "Отчёт о наладке" and the district (UTF-8).
std::string ReportFooterText(const TReport& report);

// Writes ReportHtml to the file (a 1251 path) atomically, mode 0644; false with
// the system's text when it cannot be written.
bool WriteReportHtml(const TReport& report, const std::string& file, std::string& error);
