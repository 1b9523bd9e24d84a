/*
 * Helpers for the report tests: a shell command's output read through a pipe, the text and picture
 * counts of a PDF from the poppler tools, a generated PNG logo, and copies of a dataset row.
 * PdfText and PdfImages both go through CommandOutput, and PdfImages counts its lines with
 * Occurrences.
 */
#include "report_test_support.h"

#include <QBuffer>
#include <QImage>
#include <cstdio>
#include <memory>
#include <vector>

namespace incorpora::testing {

std::string CommandOutput(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

std::string PdfText(const std::filesystem::path& pdf) {
  return CommandOutput("pdftotext -layout '" + pdf.string() + "' -");
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  // The search goes on after the whole match, so overlapping hits count once: "aa" occurs once in
  // "aaa".
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

int PdfImages(const std::filesystem::path& pdf) {
  // pdfimages -list prints one line per picture, with its type column reading image.
  return Occurrences(CommandOutput("pdfimages -list '" + pdf.string() + "'"), " image ");
}

std::string PngLogo() {
  // A plain dark green 120×100 picture, encoded in memory as PNG and returned as raw bytes in a
  // string.
  QImage logo(120, 100, QImage::Format_RGB32);
  logo.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  logo.save(&buffer, "PNG");
  return bytes.toStdString();
}

void AppendCopies(dataset::Dataset& ds, int copies,
                  const std::function<void(dataset::Dataset&, int)>& change) {
  // The first row's values are read once, before anything is appended. Each copy starts from them,
  // and change then sets what differs, with i running from 0 to copies - 1.
  ds.first();
  std::vector<db::Value> first;
  for (int f = 0; f < ds.fieldCount(); ++f) first.push_back(ds.value(f));
  for (int i = 0; i < copies; ++i) {
    ds.append();
    for (int f = 0; f < ds.fieldCount(); ++f) ds.setValue(f, first[f]);
    change(ds, i);
    ds.post();
  }
}

}  // namespace incorpora::testing
