// The commissioning report as a PDF: A4 pages laid out by Qt's text document
// from the report's HTML, in the DejaVu fonts embedded in the file, a footer
// with the page number on every page and a contents page with each section's
// first page. Needs a QGuiApplication (the offscreen platform will do).
#pragma once

#include <string>

#include "report/ReportModel.h"

struct TReportPdfResult {
    bool ok = false;
    bool cancelled = false;
    int pages = 0;
    std::string error;  // 1251, set when !ok and !cancelled
};

// Writes the report to the file (a 1251 path), replacing it only when the whole
// PDF is written. progress gets (done, total) steps of the layout and of the
// painting; false from it cancels and leaves the old file as it was.
TReportPdfResult WriteReportPdf(const TReport& report, const std::string& file,
                                const TReportProgress& progress = {});

// Whether the DejaVu family the report asks for is the one the system gives
// (its fonts are then embedded, so Cyrillic prints and copies right).
bool ReportFontsAvailable();
