#pragma once

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace incorpora::report {

// Positions and sizes are millimetres from the top left of the printable area (inside the
// margins); font sizes are points. Font families are the report designer's names; the renderer
// maps them to the nearest font installed.
struct Font {
  std::string family = "Arial";
  double points = 10;
  bool bold = false;
  bool operator==(const Font&) const = default;
};

struct Label {
  double left = 0;
  double top = 0;
  std::string text;
  Font font;
};

struct Rule {
  double left = 0;
  double top = 0;
  double length = 0;
  double weightPoints = 0.75;
};

// A block of text lines. Lines wider than the memo wrap at word boundaries when wordWrap is set.
// A stretching memo grows downwards with its text and continues on the next page.
struct Memo {
  double left = 0;
  double top = 0;
  double width = 0;
  std::vector<std::string> lines;
  Font font;
  bool wordWrap = true;
  bool stretch = false;
};

// The page's number through a mask ("Pag #00"), followed by " de " and the number of pages when
// withTotal is set ("1 de 3").
struct PageNumber {
  double left = 0;
  double top = 0;
  std::string mask = "0";
  bool withTotal = false;
  Font font;
};

// A picture (PNG, JPEG or BMP bytes) scaled into its box, keeping its proportions.
struct Image {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  std::string bytes;
};

enum class Align { Left, Right };

struct TableColumn {
  std::string caption;
  double left = 0;  // from the table's left
  double width = 0;
  Align align = Align::Left;
};

struct TableRow {
  enum class Kind { Data, GroupHeader, GroupFooter, Total };
  Kind kind = Kind::Data;
  std::vector<std::string> cells;
};

// Rows of cells under bold title lines and a line of captions, both repeated on every page the
// table runs over. The tables of a band that share their top stand side by side and run line by
// line together. A cell's text may run on over the empty cells to its right.
struct Table {
  double left = 0;
  double top = 0;
  Font font;
  std::vector<std::string> titles;
  Font titleFont{"Arial", 8, true};
  std::vector<TableColumn> columns;
  std::vector<TableRow> rows;
};

using Element = std::variant<Label, Rule, Memo, PageNumber, Image, Table>;

struct Band {
  double height = 0;
  std::vector<Element> elements;
};

struct PageSetup {
  std::string paperName = "A4";
  double width = 210;
  double height = 297;
  double margin = 10;

  static PageSetup letter();  // "Carta", 215.9 x 279.4 mm, margins 6.35 mm
};

// A banded report: the header on top of every page, the detail band once below it, the footer at
// the bottom of every page. The detail's stretching memos and tables flow over as many pages as
// they need, and whatever follows one of them is placed below where it ended: the top of a detail
// element counts from the end of the flowing element before it.
struct Document {
  std::string title;
  PageSetup page;
  int previewZoomPercent = 100;
  bool previewPageWidth = false;  // the preview opens at the page's width, not at the percentage
  Band header;
  Band detail;
  Band footer;

  // Every text of the document in reading order, for transcripts and tests.
  std::vector<std::string> texts() const;
};

// Turns a document into a PDF file; implemented over a real rendering library.
class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void renderPdf(const Document& document, const std::filesystem::path& pdf) = 0;
};

}  // namespace incorpora::report
