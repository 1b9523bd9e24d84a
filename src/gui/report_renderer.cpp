#include "gui/report_renderer.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <map>
#include <stdexcept>

namespace incorpora::gui {
namespace {

using report::Band;
using report::Document;

constexpr int kPdfDpi = 300;

// The report designer's fonts and the nearest ones Debian ships.
QFont qtFont(const report::Font& f) {
  static const std::map<std::string, QString> kNearest = {
      {"Courier New", "Liberation Mono"},      {"Roman 6cpi", "Liberation Mono"},
      {"Draft 10cpi", "Liberation Mono"},      {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
  };
  auto it = kNearest.find(f.family);
  QFont font(it != kNearest.end() ? it->second : QString::fromStdString(f.family));
  if (it != kNearest.end() && it->second.endsWith("Mono")) font.setStyleHint(QFont::Monospace);
  font.setPointSizeF(f.points);
  font.setBold(f.bold);
  return font;
}

// Splits one text line into lines no wider than width (device units), at spaces.
QStringList wrap(const QString& line, const QFontMetricsF& fm, double width) {
  if (fm.horizontalAdvance(line) <= width) return {line};
  QStringList out;
  QString current;
  for (const QString& word : line.split(' ')) {
    QString candidate = current.isEmpty() ? word : current + ' ' + word;
    if (!current.isEmpty() && fm.horizontalAdvance(candidate) > width) {
      out << current;
      current = word;
    } else {
      current = candidate;
    }
  }
  out << current;
  return out;
}

class PageWriter {
 public:
  PageWriter(QPagedPaintDevice& device, const Document& doc)
      : device_(device), doc_(doc), painter_(&device), dpi_(device.logicalDpiX()) {
    if (!painter_.isActive())
      throw std::runtime_error("Não foi possível gravar o relatório \"" + doc.title + "\"");
    printable_ = doc.page.height - 2 * doc.page.margin;
  }

  void run() {
    startPage();
    drawBand(doc_.detail, doc_.header.height, true);
  }

 private:
  void startPage() {
    if (pages_++ > 0) device_.newPage();
    drawBand(doc_.header, 0, false);
    drawBand(doc_.footer, printable_ - doc_.footer.height, false);
  }

  double detailBottom() const { return printable_ - doc_.footer.height; }

  void drawBand(const Band& band, double top, bool flows) {
    for (const report::Element& e : band.elements) {
      if (const auto* label = std::get_if<report::Label>(&e)) drawLabel(*label, top);
      if (const auto* rule = std::get_if<report::Rule>(&e)) drawRule(*rule, top);
      if (const auto* memo = std::get_if<report::Memo>(&e)) drawMemo(*memo, top, flows);
    }
  }

  double toDevice(double mm) const { return mm * dpi_ / 25.4; }

  QPointF at(double left, double top) const {
    return {toDevice(doc_.page.margin + left), toDevice(doc_.page.margin + top)};
  }

  void drawLabel(const report::Label& label, double top) {
    QFont font = qtFont(label.font);
    painter_.setFont(font);
    QFontMetricsF fm(font, &device_);
    painter_.drawText(at(label.left, top + label.top) + QPointF(0, fm.ascent()),
                      QString::fromStdString(label.text));
  }

  void drawRule(const report::Rule& rule, double top) {
    QPen pen(Qt::black);
    pen.setWidthF(rule.weightPoints * dpi_ / 72.0);
    painter_.setPen(pen);
    QPointF start = at(rule.left, top + rule.top);
    painter_.drawLine(start, start + QPointF(toDevice(rule.length), 0));
  }

  void drawMemo(const report::Memo& memo, double top, bool flows) {
    QFont font = qtFont(memo.font);
    painter_.setFont(font);
    QFontMetricsF fm(font, &device_);
    double lineHeight = fm.lineSpacing() * 25.4 / dpi_;
    double y = top + memo.top;
    for (const std::string& raw : memo.lines) {
      QString line = QString::fromStdString(raw).remove('\r');
      QStringList parts = memo.wordWrap ? wrap(line, fm, toDevice(memo.width)) : QStringList{line};
      for (const QString& part : parts) {
        if (flows && memo.stretch && y + lineHeight > detailBottom()) {
          startPage();
          painter_.setFont(font);
          y = doc_.header.height + memo.top;
        }
        painter_.drawText(at(memo.left, y) + QPointF(0, fm.ascent()), part);
        y += lineHeight;
      }
    }
  }

  QPagedPaintDevice& device_;
  const Document& doc_;
  QPainter painter_;
  int dpi_;
  double printable_ = 0;
  int pages_ = 0;
};

}  // namespace

void QtReportRenderer::setUpPage(const Document& document, QPagedPaintDevice& device) {
  const auto& p = document.page;
  device.setPageSize(QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter,
                               QString::fromStdString(p.paperName), QPageSize::ExactMatch));
  device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void QtReportRenderer::paint(const Document& document, QPagedPaintDevice& device) {
  PageWriter(device, document).run();
}

void QtReportRenderer::renderPdf(const Document& document, const std::filesystem::path& pdf) {
  QPdfWriter writer(QString::fromStdString(pdf.string()));
  writer.setTitle(QString::fromStdString(document.title));
  writer.setCreator("Incorpora");
  writer.setResolution(kPdfDpi);
  setUpPage(document, writer);
  paint(document, writer);
}

}  // namespace incorpora::gui
