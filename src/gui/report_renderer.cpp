#include "gui/report_renderer.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/text/number_format.h"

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
  // With totalPages 0 the pages are only laid out, to count them.
  PageWriter(QPagedPaintDevice& device, const Document& doc, int totalPages)
      : device_(device), doc_(doc), dpi_(device.logicalDpiX()), total_(totalPages) {
    if (total_ > 0) {
      painter_.emplace(&device);
      if (!painter_->isActive())
        throw std::runtime_error("Não foi possível gravar o relatório \"" + doc.title + "\"");
    }
    printable_ = doc.page.height - 2 * doc.page.margin;
  }

  // Returns the number of pages.
  int run() {
    startPage();
    drawDetail();
    return pages_;
  }

 private:
  void startPage() {
    if (pages_++ > 0 && painter_) device_.newPage();
    drawBand(doc_.header, 0);
    drawBand(doc_.footer, printable_ - doc_.footer.height);
  }

  double detailBottom() const { return printable_ - doc_.footer.height; }

  void drawBand(const Band& band, double top) {
    for (const report::Element& e : band.elements) drawElement(e, top, false);
  }

  // Flowing memos and tables continue on new pages; tables sharing their top run together.
  void drawDetail() {
    const auto& elements = doc_.detail.elements;
    double top = doc_.header.height;
    for (std::size_t i = 0; i < elements.size();) {
      const auto* table = std::get_if<report::Table>(&elements[i]);
      if (!table) {
        drawElement(elements[i++], top, true);
        continue;
      }
      std::vector<const report::Table*> strip;
      while (i < elements.size()) {
        const auto* next = std::get_if<report::Table>(&elements[i]);
        if (!next || next->top != table->top) break;
        strip.push_back(next);
        ++i;
      }
      flowTables(strip, top);
    }
  }

  void drawElement(const report::Element& e, double top, bool flows) {
    if (const auto* label = std::get_if<report::Label>(&e))
      drawText(QString::fromStdString(label->text), qtFont(label->font), label->left,
               top + label->top);
    if (const auto* rule = std::get_if<report::Rule>(&e)) drawRule(*rule, top);
    if (const auto* memo = std::get_if<report::Memo>(&e)) drawMemo(*memo, top, flows);
    if (const auto* number = std::get_if<report::PageNumber>(&e)) drawPageNumber(*number, top);
    if (const auto* image = std::get_if<report::Image>(&e)) drawImage(*image, top);
    if (const auto* table = std::get_if<report::Table>(&e)) flowTables({table}, top);
  }

  double toDevice(double mm) const { return mm * dpi_ / 25.4; }
  double toMm(double device) const { return device * 25.4 / dpi_; }

  QPointF at(double left, double top) const {
    return {toDevice(doc_.page.margin + left), toDevice(doc_.page.margin + top)};
  }

  void drawText(const QString& text, const QFont& font, double left, double top) {
    if (!painter_) return;
    painter_->setFont(font);
    QFontMetricsF fm(font, &device_);
    painter_->drawText(at(left, top) + QPointF(0, fm.ascent()), text);
  }

  void drawRule(const report::Rule& rule, double top) {
    if (!painter_) return;
    QPen pen(Qt::black);
    pen.setWidthF(rule.weightPoints * dpi_ / 72.0);
    painter_->setPen(pen);
    QPointF start = at(rule.left, top + rule.top);
    painter_->drawLine(start, start + QPointF(toDevice(rule.length), 0));
  }

  void drawPageNumber(const report::PageNumber& number, double top) {
    std::string text = text::formatFloat(number.mask, text::Currency::fromInt(pages_));
    if (number.withTotal) text += " de " + std::to_string(total_);
    drawText(QString::fromStdString(text), qtFont(number.font), number.left, top + number.top);
  }

  void drawImage(const report::Image& image, double top) {
    if (!painter_ || image.bytes.empty()) return;
    QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(image.bytes.data()),
                                      static_cast<int>(image.bytes.size()));
    if (picture.isNull()) return;
    QSizeF box(toDevice(image.width), toDevice(image.height));
    QSizeF size = QSizeF(picture.size()).scaled(box, Qt::KeepAspectRatio);
    painter_->drawImage(QRectF(at(image.left, top + image.top), size), picture);
  }

  void drawMemo(const report::Memo& memo, double top, bool flows) {
    QFont font = qtFont(memo.font);
    QFontMetricsF fm(font, &device_);
    double lineHeight = toMm(fm.lineSpacing());
    double y = top + memo.top;
    for (const std::string& raw : memo.lines) {
      QString line = QString::fromStdString(raw).remove('\r');
      QStringList parts = memo.wordWrap ? wrap(line, fm, toDevice(memo.width)) : QStringList{line};
      for (const QString& part : parts) {
        if (flows && memo.stretch && y + lineHeight > detailBottom()) {
          startPage();
          y = doc_.header.height + memo.top;
        }
        drawText(part, font, memo.left, y);
        y += lineHeight;
      }
    }
  }

  double lineHeightOf(const std::vector<const report::Table*>& strip) const {
    double height = 0;
    for (const report::Table* table : strip)
      height = std::max(height, toMm(QFontMetricsF(qtFont(table->font), &device_).lineSpacing()));
    return height;
  }

  void drawCaptions(const std::vector<const report::Table*>& strip, double y, double height) {
    for (const report::Table* table : strip) {
      QFont bold = qtFont(table->font);
      bold.setBold(true);
      std::vector<std::string> captions;
      for (const report::TableColumn& column : table->columns) captions.push_back(column.caption);
      drawCells(*table, captions, bold, y);
      double width =
          table->columns.empty() ? 0 : table->columns.back().left + table->columns.back().width;
      drawRule({table->left, y + height, width, 0.5}, 0);
    }
  }

  void drawCells(const report::Table& table, const std::vector<std::string>& cells,
                 const QFont& font, double y) {
    QFontMetricsF fm(font, &device_);
    for (std::size_t i = 0; i < cells.size() && i < table.columns.size(); ++i) {
      const report::TableColumn& column = table.columns[i];
      QString text =
          fm.elidedText(QString::fromStdString(cells[i]), Qt::ElideRight, toDevice(column.width));
      double left = table.left + column.left;
      if (column.align == report::Align::Right)
        left += column.width - toMm(fm.horizontalAdvance(text));
      drawText(text, font, left, y);
    }
  }

  void flowTables(const std::vector<const report::Table*>& strip, double top) {
    double height = lineHeightOf(strip);
    double y = top + strip.front()->top;
    drawCaptions(strip, y, height);
    y += height + 1;
    std::size_t lines = 0;
    for (const report::Table* table : strip) lines = std::max(lines, table->rows.size());
    for (std::size_t i = 0; i < lines; ++i) {
      if (y + height > detailBottom()) {
        startPage();
        y = doc_.header.height + strip.front()->top;
        drawCaptions(strip, y, height);
        y += height + 1;
      }
      for (const report::Table* table : strip) {
        if (i >= table->rows.size()) continue;
        const report::TableRow& row = table->rows[i];
        QFont font = qtFont(table->font);
        font.setBold(row.kind != report::TableRow::Kind::Data);
        drawCells(*table, row.cells, font, y);
      }
      y += height;
    }
  }

  QPagedPaintDevice& device_;
  const Document& doc_;
  std::optional<QPainter> painter_;
  int dpi_;
  int total_;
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
  int pages = PageWriter(device, document, 0).run();
  PageWriter(device, document, pages).run();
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
