/*
 * Scans packet XML once, front to back, to reject undeclared or malformed references, "<!"
 * declarations and nesting deeper than kPacketDepth, and to find where the ROWDATA element's
 * children lie. Scanner counts open elements in depth_: a start tag raises it, an end tag lowers
 * it, and startTag undoes the rise for a self-closing tag. Text between tags and quoted attribute
 * values have their references checked. Markup that never closes ends the scan without a fault.
 * checkMarkup returns the first fault; findRowSpans returns spans only when the scan is clean and
 * ROWDATA was closed.
 */
#include "platform/dataset/packet_markup.h"

#include <charconv>

namespace incorpora::dataset {
namespace {

constexpr auto npos = std::string_view::npos;

// Excludes 0, the surrogate range and anything above 0x10FFFF.
bool isCharacter(unsigned long cp) {
  return cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// The reference that starts at xml[at] ('&'), when it is one a packet may hold.
std::optional<MarkupFault> checkReference(std::string_view xml, std::size_t at) {
  constexpr std::size_t kLongest = 16;  // "#1114111", "#x10FFFF", with room for leading zeros
  // Looks no further than 17 characters past the '&'; a reference with no ';' in that window is
  // reported as a bare '&'.
  std::string_view name = xml.substr(at + 1, kLongest + 1);
  std::size_t end = name.find(';');
  name = name.substr(0, end);
  if (end == npos) return MarkupFault{at, "\"&\" sem \";\": escreva &amp; para o caractere &"};
  if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
    return std::nullopt;
  if (name.empty() || name[0] != '#')
    return MarkupFault{at, "referência &" + std::string(name) + "; desconhecida"};
  // Only a lowercase 'x' marks hex, so "&#X41;" leaves "X41" as decimal digits and is refused.
  bool hex = name.size() > 1 && name[1] == 'x';
  std::string_view digits = name.substr(hex ? 2 : 1);
  unsigned long cp = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
  // The empty check catches "&#;"; an overflowing value fails through ec.
  if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || !isCharacter(cp))
    return MarkupFault{at, "referência &" + std::string(name) + "; não é um caractere válido"};
  return std::nullopt;
}

// The references in xml[from, to); the search stays inside that span.
std::optional<MarkupFault> checkReferences(std::string_view xml, std::size_t from, std::size_t to) {
  // Cutting the view at `to` keeps the search from finding a '&' past the span; when `to` is npos
  // the span is the rest of the text.
  std::string_view span = xml.substr(0, to);
  for (std::size_t at = span.find('&', from); at != npos; at = span.find('&', at + 1))
    if (auto fault = checkReference(xml, at)) return fault;
  return std::nullopt;
}

class Scanner {
 public:
  explicit Scanner(std::string_view xml) : xml_(xml) {}

  const std::optional<RowSpans>& rowSpans() const { return spans_; }

  std::optional<MarkupFault> run() {
    std::size_t at = 0;
    while (at < xml_.size()) {
      std::size_t open = xml_.find('<', at);
      // Checks the text before the next tag, or all remaining text when there is none.
      if (auto fault = checkReferences(xml_, at, open)) return fault;
      if (open == npos) break;
      auto fault = markup(open, at);
      // npos means unclosed markup: the scan stops with no fault.
      if (fault || at == npos) return fault;
    }
    return std::nullopt;
  }

 private:
  // The markup at xml[open] ('<'); sets `next` past it (npos when it is not closed: the parser
  // reports that).
  std::optional<MarkupFault> markup(std::size_t open, std::size_t& next) {
    std::string_view rest = xml_.substr(open);
    // Processing instructions and comments are skipped whole, with no reference checks inside.
    if (rest.starts_with("<?")) return skipTo(open + 2, "?>", next);
    if (rest.starts_with("<!--")) return skipTo(open + 4, "-->", next);
    // Any other "<!" form, such as a DOCTYPE or CDATA section, is a fault; the quoted word is cut
    // to 20 characters.
    if (rest.starts_with("<!")) {
      std::string_view word = rest.substr(0, rest.find_first_of(" \t\r\n[>", 2));
      return MarkupFault{open, "a declaração " + std::string(word.substr(0, 20)) +
                                   " não faz parte de um pacote de dados"};
    }
    if (rest.starts_with("</")) {
      // Row elements sit at depth 3, so an end tag seen at depth 2 while in the rows can only
      // close ROWDATA.
      if (depth_ == 2 && inRows_) spans_->end = open;
      if (depth_ > 0) --depth_;
      auto fault = skipTo(open + 2, ">", next);
      elementClosed(next);
      return fault;
    }
    if (++depth_ > kPacketDepth)
      return MarkupFault{open, "elementos aninhados em mais de " + std::to_string(kPacketDepth) +
                                   " níveis, o que um pacote de dados não tem"};
    int depth = depth_;
    auto fault = startTag(open, next);
    if (depth_ < depth) {
      elementClosed(next);
    } else if (depth == 2 && next != npos && !spans_ && name(open) == "ROWDATA") {
      // Rows start just past the ROWDATA start tag; the end stays npos until its end tag.
      spans_ = RowSpans{next, npos, {}};
      inRows_ = true;
    }
    return fault;
  }

  std::string_view name(std::size_t open) const {
    std::string_view rest = xml_.substr(open + 1);
    return rest.substr(0, rest.find_first_of(" \t\r\n/>"));
  }

  // An element ended just before `next`: a cut between two of the rows' elements, or the rows'
  // end.
  void elementClosed(std::size_t next) {
    if (!inRows_ || next == npos) return;
    // Back at depth 2 a row child has just closed, so `next` is a cut just past it; back at depth
    // 1 ROWDATA itself closed.
    if (depth_ == 2) spans_->cuts.push_back(next);
    if (depth_ == 1) inRows_ = false;
  }

  std::optional<MarkupFault> skipTo(std::size_t from, std::string_view close, std::size_t& next) {
    std::size_t end = xml_.find(close, from);
    next = end == npos ? npos : end + close.size();
    // Never faults; it returns an optional only to share markup's return shape.
    return std::nullopt;
  }

  // A start tag: attribute values may hold '>' and references.
  std::optional<MarkupFault> startTag(std::size_t open, std::size_t& next) {
    for (std::size_t at = open + 1;;) {
      // Quoted values are skipped whole, so a '>' or '/' inside an attribute value does not end
      // the tag.
      at = xml_.find_first_of("\"'>", at);
      if (at == npos) break;
      if (xml_[at] == '>') {
        // A self-closing tag opens no element, so it undoes the increment made in markup.
        if (xml_[at - 1] == '/') --depth_;
        next = at + 1;
        return std::nullopt;
      }
      // Closes on the same quote character; an unclosed quote leaves next as npos.
      std::size_t close = xml_.find(xml_[at], at + 1);
      if (auto fault = checkReferences(xml_, at + 1, close)) return fault;
      if (close == npos) break;
      at = close + 1;
    }
    next = npos;
    return std::nullopt;
  }

  std::string_view xml_;
  int depth_ = 0;
  std::optional<RowSpans> spans_;
  bool inRows_ = false;
};

}  // namespace

std::optional<MarkupFault> checkMarkup(std::string_view xml) { return Scanner(xml).run(); }

std::optional<RowSpans> findRowSpans(std::string_view xml) {
  Scanner scanner(xml);
  // Any fault gives nullopt, the same as a packet without closed rows.
  if (scanner.run()) return std::nullopt;
  const auto& spans = scanner.rowSpans();
  if (!spans || spans->end == npos) return std::nullopt;
  return spans;
}

}  // namespace incorpora::dataset
