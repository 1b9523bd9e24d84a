/*
 * Renders generator reports to PDF through the Qt renderer and reads them back with pdftotext,
 * checking the receipt's letter lines on a single page and a 150-line problems file spread over
 * several pages. pdfText pipes the command's output into a string. pdfPages counts the form feeds
 * in that text, so each page check runs pdftotext again.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "common/problems_file.h"
#include "generator/reports.h"
#include "gui/report_renderer.h"
#include "support/entity_database.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

// The text of a PDF as poppler reads it.
std::string pdfText(const std::filesystem::path& pdf) {
  // -layout keeps the text where it sits on the page, and the trailing "-" sends it to standard
  // output, where the pipe reads it.
  std::string command = "pdftotext -layout '" + pdf.string() + "' -";
  // pclose runs when the pointer leaves scope, which closes the pipe and waits for the command to
  // end.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string text;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) text.append(buf, n);
  return text;
}

// pdftotext ends every page with a form feed.
int pdfPages(const std::filesystem::path& pdf) {
  std::string text = pdfText(pdf);
  // Each page ends with one form feed, so a one-page PDF counts 1.
  return static_cast<int>(std::count(text.begin(), text.end(), '\f'));
}

TEST(ReportPdf, TheReceiptPrintsItsLetter) {
  auto db = freshEntityDatabase();
  auto pdf = scratchDir() / "comprovante.pdf";
  // The receipt for the period ending 31 December 2018. The expected lines below take the client's
  // fields from CADCLI, so they follow whatever the fresh database holds.
  gui::QtReportRenderer().renderPdf(generator::deliveryReceipt(*db, 12, {2018, 12, 31}), pdf);
  std::string text = pdfText(pdf);
  auto client = db->queryOne("SELECT CLNT1, CID, PREN FROM CADCLI");
  const std::vector<std::string> expected = {(*client)[0].asText(),
                                             "PREFEITURA MUNICIPAL DE",
                                             "Prezados Senhores:",
                                             "prestação de contas do mes de Dezembro",
                                             (*client)[1].asText() + ", 31 de dezembro de 2018",
                                             (*client)[2].asText(),
                                             "Recebi a primeira Via em:",
                                             "___/___/______"};
  for (const std::string& line : expected)
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(pdfPages(pdf), 1);
}

TEST(ReportPdf, ALongProblemsFileFlowsOverPages) {
  auto db = freshEntityDatabase();
  auto problems = scratchDir() / "incorpa.txt";
  std::vector<std::string> lines;
  // Each of the 150 lines carries its own number, so the first and the last can be found, and
  // together they need more than one page.
  for (int i = 1; i <= 150; ++i) lines.push_back("FICHA:" + std::to_string(i) + " - SALDO=-1,00");
  writeProblemsFile(problems, lines);
  auto pdf = scratchDir() / "problemas.pdf";
  gui::QtReportRenderer().renderPdf(generator::problemsReport(*db, problems), pdf);
  std::string text = pdfText(pdf);
  EXPECT_NE(text.find("FICHA:1 - SALDO=-1,00"), std::string::npos);
  EXPECT_NE(text.find("FICHA:150 - SALDO=-1,00"), std::string::npos);
  EXPECT_GE(pdfPages(pdf), 2);
  std::size_t headers = 0;
  // Counts every occurrence of the heading, moving one character past each hit. The count must
  // equal the page count, so every page repeats the heading exactly once.
  for (std::size_t at = 0; (at = text.find("PROBLEMAS DETECTADOS", at)) != std::string::npos; ++at)
    ++headers;
  EXPECT_EQ(headers, static_cast<std::size_t>(pdfPages(pdf)));
}

}  // namespace
}  // namespace incorpora::testing
