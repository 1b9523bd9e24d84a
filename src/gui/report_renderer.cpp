/*
 * Paints a report document, laid out in millimetres, onto a paged device such as a printer or a
 * PDF writer. PageWriter does the work in two passes. The first pass has no painter and lays out
 * the header, footer and detail only to count pages. The second pass paints with that count known,
 * so page numbers can show "n de total". The detail is placed from a cursor that moves down as
 * flowing memos and strips of side-by-side tables grow; on each new page the header and footer are
 * drawn again.
 */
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

// Resolution of written PDFs; at 300 dots per inch one millimetre is about 11.8 device units.
constexpr int kPdfDpi = 300;

// The report designer's fonts and the nearest ones Debian ships.
QFont qtFont(const report::Font& f) {
  // Families not in the table are requested by their own name.
  static const std::map<std::string, QString> kNearest = {
      {"Courier New", "Liberation Mono"},      {"Roman 6cpi", "Liberation Mono"},
      {"Draft 10cpi", "Liberation Mono"},      {"Arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
  };
  auto it = kNearest.find(f.family);
  QFont font(it != kNearest.end() ? it->second : QString::fromStdString(f.family));
  // The monospace hint lets a fixed-pitch font stand in when the mapped face is missing.
  if (it != kNearest.end() && it->second.endsWith("Mono")) font.setStyleHint(QFont::Monospace);
  font.setPointSizeF(f.points);
  font.setBold(f.bold);
  return font;
}

// Splits one text line into lines no wider than width (device units), at spaces.
QStringList wrap(const QString& line, const QFontMetricsF& fm, double width) {
  // A line that already fits is returned whole.
  if (fm.horizontalAdvance(line) <= width) return {line};
  QStringList out;
  QString current;
  for (const QString& word : line.split(' ')) {
    QString candidate = current.isEmpty() ? word : current + ' ' + word;
    // A word moves to a new line only when something precedes it, so a single word wider than
    // width keeps a line of its own and is not cut. Example: for "aaa bbb ccc" where two words fit
    // but three do not, the result is "aaa bbb" and "ccc".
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
    // Only the painting pass opens a painter; in the counting pass every draw method returns
    // early, while page breaks are still counted.
    if (total_ > 0) {
      painter_.emplace(&device);
      // An inactive painter means painting could not begin on the device, and the error names the
      // report.
      if (!painter_->isActive())
        throw std::runtime_error("Não foi possível gravar o relatório \"" + doc.title + "\"");
    }
    // This is the height between the top and bottom margins; for example, a 297 mm page with 10 mm
    // margins leaves 277 mm.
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
    // The painter begins on the first page, so a new page is requested only from the second one
    // on; pages_ counts pages in both passes.
    if (pages_++ > 0 && painter_) device_.newPage();
    drawBand(doc_.header, 0);
    // The footer sits at the bottom of the printable area, and its top is detailBottom, which the
    // detail never passes.
    drawBand(doc_.footer, printable_ - doc_.footer.height);
  }

  double detailBottom() const { return printable_ - doc_.footer.height; }

  void drawBand(const Band& band, double top) {
    for (const report::Element& e : band.elements) drawElement(e, top);
  }

  // Flowing memos and tables continue on new pages, tables sharing their top running together;
  // what follows a flowing element is placed from where it ended.
  void drawDetail() {
    const auto& elements = doc_.detail.elements;
    // The detail starts just below the header band.
    double cursor = doc_.header.height;
    for (std::size_t i = 0; i < elements.size();) {
      const auto* table = std::get_if<report::Table>(&elements[i]);
      const auto* memo = std::get_if<report::Memo>(&elements[i]);
      // A stretching memo flows and moves the cursor to where it ends; a fixed memo goes through
      // placeFixed like a label.
      if (memo && memo->stretch) {
        cursor = drawMemo(*memo, cursor, true);
        ++i;
        continue;
      }
      if (!table) {
        cursor = placeFixed(elements[i++], cursor);
        continue;
      }
      std::vector<const report::Table*> strip;
      while (i < elements.size()) {
        const auto* next = std::get_if<report::Table>(&elements[i]);
        // Consecutive tables with the same top form one strip, and any other element or a
        // different top ends it. Example: three tables at top 5 followed by one at top 40 give a
        // strip of three and then a strip of one.
        if (!next || next->top != table->top) break;
        strip.push_back(next);
        ++i;
      }
      cursor = flowTables(strip, cursor);
    }
  }

  // A label, rule or picture of the detail below the cursor: on a new page when the rest of this
  // one is too short for it. Returns the cursor, moved to the new page's top when it breaks.
  double placeFixed(const report::Element& e, double cursor) {
    // Only labels and pictures have a height here; rules keep their top with zero height, and
    // other kinds count with top and height 0.
    double top = 0, height = 0;
    if (const auto* label = std::get_if<report::Label>(&e)) {
      top = label->top;
      height = toMm(QFontMetricsF(qtFont(label->font), &device_).lineSpacing());
    }
    if (const auto* rule = std::get_if<report::Rule>(&e)) top = rule->top;
    if (const auto* image = std::get_if<report::Image>(&e)) {
      top = image->top;
      height = image->height;
    }
    // The break is skipped when the cursor is already at the header's foot, so an element taller
    // than a page is drawn there instead of breaking again and again.
    if (cursor + top + height > detailBottom() && cursor > doc_.header.height) {
      startPage();
      cursor = doc_.header.height;
    }
    drawElement(e, cursor);
    // The cursor is not moved past the element, so the next element is placed by its own top from
    // the same cursor.
    return cursor;
  }

  void drawElement(const report::Element& e, double top) {
    if (const auto* label = std::get_if<report::Label>(&e))
      drawText(QString::fromStdString(label->text), qtFont(label->font), label->left,
               top + label->top);
    if (const auto* rule = std::get_if<report::Rule>(&e)) drawRule(*rule, top);
    if (const auto* memo = std::get_if<report::Memo>(&e)) drawMemo(*memo, top, false);
    if (const auto* number = std::get_if<report::PageNumber>(&e)) drawPageNumber(*number, top);
    if (const auto* image = std::get_if<report::Image>(&e)) drawImage(*image, top);
    // A table inside a band is drawn as a one-table strip from the band's top.
    if (const auto* table = std::get_if<report::Table>(&e)) flowTables({table}, top);
  }

  // Example at 300 dpi: 25.4 mm is 300 device units, and 10 mm is about 118.
  double toDevice(double mm) const { return mm * dpi_ / 25.4; }
  double toMm(double device) const { return device * 25.4 / dpi_; }

  QPointF at(double left, double top) const {
    // Element positions are relative to the page margin, because setUpPage gives the device zero
    // margins.
    return {toDevice(doc_.page.margin + left), toDevice(doc_.page.margin + top)};
  }

  void drawText(const QString& text, const QFont& font, double left, double top) {
    if (!painter_) return;
    painter_->setFont(font);
    QFontMetricsF fm(font, &device_);
    // Qt draws text from its baseline, so the ascent is added to make top the top of the text.
    painter_->drawText(at(left, top) + QPointF(0, fm.ascent()), text);
  }

  void drawRule(const report::Rule& rule, double top) {
    if (!painter_) return;
    QPen pen(Qt::black);
    // Converts a line weight in points (1/72 inch) to device units; for example, 0.5 pt at 300 dpi
    // is about 2.1.
    pen.setWidthF(rule.weightPoints * dpi_ / 72.0);
    painter_->setPen(pen);
    QPointF start = at(rule.left, top + rule.top);
    painter_->drawLine(start, start + QPointF(toDevice(rule.length), 0));
  }

  void drawPageNumber(const report::PageNumber& number, double top) {
    // pages_ is the page being drawn, formatted with the element's mask; total_ is 0 only in the
    // counting pass, where drawText draws nothing.
    std::string text = text::formatFloat(number.mask, text::Currency::fromInt(pages_));
    if (number.withTotal) text += " de " + std::to_string(total_);
    drawText(QString::fromStdString(text), qtFont(number.font), number.left, top + number.top);
  }

  void drawImage(const report::Image& image, double top) {
    // Missing or unreadable image data draws nothing.
    if (!painter_ || image.bytes.empty()) return;
    QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(image.bytes.data()),
                                      static_cast<int>(image.bytes.size()));
    if (picture.isNull()) return;
    QSizeF box(toDevice(image.width), toDevice(image.height));
    // The picture is scaled to fit the element's box with its aspect ratio kept, anchored at the
    // box's top-left corner.
    QSizeF size = QSizeF(picture.size()).scaled(box, Qt::KeepAspectRatio);
    painter_->drawImage(QRectF(at(image.left, top + image.top), size), picture);
  }

  // Returns where the memo ends.
  double drawMemo(const report::Memo& memo, double top, bool flows) {
    QFont font = qtFont(memo.font);
    QFontMetricsF fm(font, &device_);
    double lineHeight = toMm(fm.lineSpacing());
    double y = top + memo.top;
    for (const std::string& raw : memo.lines) {
      // Carriage returns are dropped before wrapping and drawing.
      QString line = QString::fromStdString(raw).remove('\r');
      QStringList parts = memo.wordWrap ? wrap(line, fm, toDevice(memo.width)) : QStringList{line};
      for (const QString& part : parts) {
        // Only a stretching memo laid out as detail breaks pages; in a header or footer band the
        // memo is drawn in place.
        if (flows && memo.stretch && y + lineHeight > detailBottom()) {
          startPage();
          // On a new page the memo resumes at its own offset below the header.
          y = doc_.header.height + memo.top;
        }
        drawText(part, font, memo.left, y);
        y += lineHeight;
      }
    }
    return y;
  }

  double lineHeightOf(const std::vector<const report::Table*>& strip) const {
    double height = 0;
    for (const report::Table* table : strip)
      height = std::max(height, toMm(QFontMetricsF(qtFont(table->font), &device_).lineSpacing()));
    return height;
  }

  double titleLineHeight(const report::Table& table) const {
    return toMm(QFontMetricsF(qtFont(table.titleFont), &device_).lineSpacing());
  }

  // The titles and the captions at y of the strip's tables that have rows from `row` on; returns
  // their height.
  double drawHeading(const std::vector<const report::Table*>& strip, std::size_t row, double y,
                     double height) {
    double titles = 0;
    // The title block is as tall as the tallest in the strip, so every table's captions start on
    // the same line.
    for (const report::Table* table : strip)
      titles = std::max(titles, titleLineHeight(*table) * double(table->titles.size()));
    for (const report::Table* table : strip) {
      // When the heading repeats on a later page, tables whose rows have all been drawn get none;
      // on the first page every table gets its heading, whether it has rows or not.
      if (row > 0 && row >= table->rows.size()) continue;
      double line = titleLineHeight(*table);
      for (std::size_t i = 0; i < table->titles.size(); ++i)
        drawText(QString::fromStdString(table->titles[i]), qtFont(table->titleFont), table->left,
                 y + line * double(i));
      QFont bold = qtFont(table->font);
      bold.setBold(true);
      std::vector<std::string> captions;
      for (const report::TableColumn& column : table->columns) captions.push_back(column.caption);
      drawCells(*table, captions, bold, y + titles);
      // A 0.5-point rule runs under the captions, as wide as the table's columns.
      drawRule({table->left, y + titles + height, tableWidth(*table), 0.5}, 0);
    }
    // One extra millimetre keeps the first row clear of the rule.
    return titles + height + 1;
  }

  static double tableWidth(const report::Table& table) {
    // Measured from the table's left edge to the right edge of its last column; 0 when there are
    // no columns.
    return table.columns.empty() ? 0 : table.columns.back().left + table.columns.back().width;
  }

  // A cell's text runs on over the empty cells beside it: to the right of a left-aligned cell, to
  // the left of a right-aligned one.
  static std::pair<double, double> cellSpan(const report::Table& table,
                                            const std::vector<std::string>& cells, std::size_t i) {
    const report::TableColumn& column = table.columns[i];
    double from = column.left, to = column.left + column.width;
    if (column.align == report::Align::Left) {
      std::size_t next = i + 1;
      while (next < table.columns.size() && (next >= cells.size() || cells[next].empty())) ++next;
      // Example: columns at 0 (20 wide), 20 (30 wide) and 50 (20 wide) with cells "abc", "", "x":
      // the first cell runs to 49, 1 mm short of the third column.
      to = next < table.columns.size() ? table.columns[next].left - 1 : tableWidth(table);
    } else {
      std::size_t before = i;
      while (before > 0 && cells[before - 1].empty()) --before;
      // Mirror case: a right-aligned cell reaches back to 1 mm after the nearest filled column on
      // its left, or to the table's left edge.
      from = before > 0 ? table.columns[before - 1].left + table.columns[before - 1].width + 1 : 0;
    }
    // A span never ends short of the cell's own column.
    return {from, std::max(to, column.left + column.width)};
  }

  void drawCells(const report::Table& table, const std::vector<std::string>& cells,
                 const QFont& font, double y) {
    for (std::size_t i = 0; i < cells.size() && i < table.columns.size(); ++i) {
      if (cells[i].empty()) continue;
      auto [from, to] = cellSpan(table, cells, i);
      QString text = QString::fromStdString(cells[i]);
      if (table.columns[i].align == report::Align::Left) {
        // Left-aligned text too long for its span is cut with an ellipsis.
        text = QFontMetricsF(font, &device_).elidedText(text, Qt::ElideRight, toDevice(to - from));
        drawText(text, font, table.left + from, y);
        continue;
      }
      // An amount is never cut: a smaller font makes it fit.
      QFont fitted = font;
      double width = QFontMetricsF(font, &device_).horizontalAdvance(text);
      if (width > toDevice(to - from)) {
        // The point size shrinks in proportion; for example, text 150 units wide in a 100-unit
        // span is drawn at two thirds of its size.
        fitted.setPointSizeF(font.pointSizeF() * toDevice(to - from) / width);
        width = QFontMetricsF(fitted, &device_).horizontalAdvance(text);
      }
      // Right-aligned text ends at the span's right edge.
      drawText(text, fitted, table.left + to - toMm(width), y);
    }
  }

  void drawRow(const report::Table& table, std::size_t i, double y) {
    const report::TableRow& row = table.rows[i];
    using Kind = report::TableRow::Kind;
    // A rule over the first total line.
    if (row.kind == Kind::Total && (i == 0 || table.rows[i - 1].kind != Kind::Total))
      drawRule({table.left, y, tableWidth(table), 0.4}, 0);
    QFont font = qtFont(table.font);
    // Total rows, and any other rows that are not data, are bold.
    font.setBold(row.kind != Kind::Data);
    drawCells(table, row.cells, font, y);
  }

  // The strip's tables from the cursor on, line by line over as many pages as they need, their
  // heading on top of each page. Returns where they end.
  double flowTables(const std::vector<const report::Table*>& strip, double cursor) {
    double height = lineHeightOf(strip);
    double top = strip.front()->top;
    double y = cursor + top;
    std::size_t lines = 0;
    double titles = 0;
    for (const report::Table* table : strip) {
      // The strip runs as many lines as its longest table, and shorter tables leave their lines
      // blank past their end.
      lines = std::max(lines, table->rows.size());
      titles = std::max(titles, titleLineHeight(*table) * double(table->titles.size()));
    }
    // The heading never stands alone at the foot of a page.
    if (y + titles + 2 * height + 1 > detailBottom() && cursor > doc_.header.height) {
      startPage();
      y = doc_.header.height + top;
    }
    y += drawHeading(strip, 0, y, height);
    for (std::size_t i = 0; i < lines; ++i) {
      // A row that would cross the footer starts a new page, with the heading repeated for the
      // tables that still have rows from i on.
      if (y + height > detailBottom()) {
        startPage();
        y = doc_.header.height + top;
        y += drawHeading(strip, i, y, height);
      }
      for (const report::Table* table : strip)
        if (i < table->rows.size()) drawRow(*table, i, y);
      y += height;
    }
    return y;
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
  // Device margins are zero because PageWriter adds the document's margin itself.
  device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void QtReportRenderer::paint(const Document& document, QPagedPaintDevice& device) {
  // The first pass only counts pages, so the second pass can print page totals.
  int pages = PageWriter(device, document, 0).run();
  PageWriter(device, document, pages).run();
}

void QtReportRenderer::renderPdf(const Document& document, const std::filesystem::path& pdf) {
  QPdfWriter writer(QString::fromStdString(pdf.string()));
  writer.setTitle(QString::fromStdString(document.title));
  writer.setCreator("Incorpora");
  // Set before the page setup and painting, since PageWriter converts millimetres with the
  // writer's resolution.
  writer.setResolution(kPdfDpi);
  setUpPage(document, writer);
  paint(document, writer);
}

}  // namespace incorpora::gui
