/*
 * Turns a filter text into a tree of shared, immutable nodes and operands, binds that tree to a
 * list of field definitions, and evaluates it against a row of values or a packed row. A
 * recursive-descent parser handles OR, AND, NOT, IS [NOT] NULL, [NOT] LIKE, comparisons,
 * UPPER/LOWER, fields and literals. Binding copies the tree: it resolves each field name to an
 * index and type, picks a text, number or time mode for each comparison, and converts the literals
 * once. Evaluation reads field indexes, which only binding sets, so a filter is bound before
 * matches is used. Every fault is a FilterError that quotes a window of the text and a 1-based
 * position.
 */
#include "platform/dataset/filter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/dataset/errors.h"
#include "platform/dataset/number.h"
#include "platform/dataset/text_case.h"

namespace incorpora::dataset {
namespace filter_detail {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
enum class Mode { Text, Number, Time };

// text and pos come from parsing. The members below are filled only by binding; a copy of the
// operand is made for that.
struct Operand {
  enum class Kind { Field, Text, Number, Upper, Lower } kind = Kind::Text;
  std::string text;     // field name, literal text or number token
  std::size_t pos = 0;  // where it starts in the filter, for messages
  std::shared_ptr<const Operand> arg;
  // Bound:
  int field = -1;
  FieldType fieldType = FieldType::String;
  Number number;
  text::Timestamp time;
};

// x is the left side of a comparison, the tested operand of IsNull, and the matched value of Like;
// y is the other side or the pattern.
struct Node {
  enum class Kind { And, Or, Not, Compare, IsNull, Like } kind = Kind::And;
  // And, Or: every term of the chain, so that a long chain is one level deep; Not: its one term.
  std::vector<std::shared_ptr<const Node>> terms;
  std::shared_ptr<const Operand> x, y;
  Op op = Op::Eq;
  bool negate = false;
  // Bound:
  Mode mode = Mode::Text;
  bool partial = false;  // y (after binding always the literal side) is a prefix
  bool swapped = false;  // the literal was written on the left
};

}  // namespace filter_detail

namespace {

using filter_detail::Mode;
using filter_detail::Node;
using filter_detail::Op;
using filter_detail::Operand;
using OperandPtr = std::shared_ptr<const Operand>;
using NodePtr = std::shared_ptr<const Node>;

constexpr std::size_t kQuoted = 30;  // bytes a message quotes on each side of a fault

// A UTF-8 continuation byte has the form 10xxxxxx, so cut never starts or ends inside a multi-byte
// character.
bool isContinuation(std::string_view text, std::size_t i) {
  return i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
}

// text[from, to) widened or narrowed to whole characters, with "…" where it was cut.
std::string cut(std::string_view text, std::size_t from, std::size_t to) {
  while (isContinuation(text, from)) ++from;
  while (to > from && isContinuation(text, to)) --to;
  // The ellipsis appears only on a side where text was actually dropped.
  return (from > 0 ? "…" : "") + std::string(text.substr(from, to - from)) +
         (to < text.size() ? "…" : "");
}

// A name or literal as a message quotes it.
std::string shown(std::string_view text) { return cut(text, 0, std::min(text.size(), kQuoted)); }

// The filter as a message quotes it: a window around the position.
std::string excerpt(std::string_view text, std::size_t pos) {
  // The window spans up to 30 bytes on each side: a fault at byte 50 quotes bytes 20 to 80.
  return cut(text, pos > kQuoted ? pos - kQuoted : 0, std::min(text.size(), pos + kQuoted));
}

// The position is shown 1-based, so a fault at byte 0 reads "posição 1".
[[noreturn]] void refuse(std::string_view text, std::size_t pos, const std::string& fault) {
  throw FilterError("filtro inválido \"" + excerpt(text, pos) + "\": " + fault + " (posição " +
                    std::to_string(pos + 1) + ")");
}

// ---- parsing ----

struct Token {
  enum class Kind { End, Name, Text, Number, Symbol } kind = Kind::End;
  std::string text;
  std::size_t pos = 0;
};

// Precedence rises from OR through AND, NOT and predicates to primaries. tok_ always holds the
// next unread token, and the constructor reads the first one.
class Parser {
 public:
  explicit Parser(std::string_view text) : src_(text) { advance(); }

  // The whole text must be consumed. A lone operand such as "NOME" parses, but condition then
  // refuses it.
  NodePtr parseAll() {
    Piece p = parseOr();
    if (tok_.kind != Token::Kind::End) fail("texto inesperado \"" + shown(tok_.text) + "\"");
    return condition(p);
  }

 private:
  [[noreturn]] void fail(const std::string& fault) const { refuse(src_, tok_.pos, fault); }

  bool isKeyword(std::string_view word) const {
    return tok_.kind == Token::Kind::Name && sameName(tok_.text, word);
  }
  bool isSymbol(std::string_view s) const {
    return tok_.kind == Token::Kind::Symbol && tok_.text == s;
  }
  void expectSymbol(std::string_view s) {
    if (!isSymbol(s)) fail("esperava \"" + std::string(s) + "\"");
    advance();
  }

  // Quoted text uses ' or ", and the quote is doubled to escape it: 'a''b' reads as a'b. Numbers
  // take digits and dots only, with no sign or exponent. Bracketed names may hold spaces but
  // cannot contain ].
  void advance() {
    while (i_ < src_.size() &&
           (src_[i_] == ' ' || src_[i_] == '\t' || src_[i_] == '\r' || src_[i_] == '\n'))
      ++i_;
    tok_ = Token{};
    tok_.pos = i_;
    if (i_ >= src_.size()) return;
    char c = src_[i_];
    if (c == '\'' || c == '"') {
      tok_.kind = Token::Kind::Text;
      for (++i_;; ++i_) {
        // An unclosed text is reported at the position where it starts, because tok_.pos still
        // points at the opening quote.
        if (i_ >= src_.size()) fail("texto sem o fecho " + std::string(1, c));
        if (src_[i_] == c) {
          if (i_ + 1 < src_.size() && src_[i_ + 1] == c) {
            tok_.text += c;
            ++i_;
            continue;
          }
          ++i_;
          break;
        }
        tok_.text += src_[i_];
      }
    } else if ((c >= '0' && c <= '9') || c == '.') {
      tok_.kind = Token::Kind::Number;
      while (i_ < src_.size() && ((src_[i_] >= '0' && src_[i_] <= '9') || src_[i_] == '.'))
        tok_.text += src_[i_++];
      // The digits-and-dots scan accepts "1.2.3", so the token is checked as a decimal here.
      if (!text::Decimal::parse(tok_.text)) fail("número inválido \"" + shown(tok_.text) + "\"");
    } else if (c == '[') {
      tok_.kind = Token::Kind::Name;
      auto close = src_.find(']', i_);
      if (close == std::string_view::npos) fail("nome de campo sem o fecho ]");
      tok_.text = std::string(src_.substr(i_ + 1, close - i_ - 1));
      i_ = close + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80) {
      tok_.kind = Token::Kind::Name;
      while (i_ < src_.size() && (std::isalnum(static_cast<unsigned char>(src_[i_])) ||
                                  src_[i_] == '_' || static_cast<unsigned char>(src_[i_]) >= 0x80))
        tok_.text += src_[i_++];
    } else {
      tok_.kind = Token::Kind::Symbol;
      static const char* kTwo[] = {"<>", "<=", ">=", "!="};
      // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
      for (const char* two : kTwo) {
        if (src_.substr(i_, 2) == two) {
          tok_.text = two;
          i_ += 2;
          return;
        }
      }
      if (std::string_view("=<>(),-+").find(c) == std::string_view::npos)
        fail("caractere inesperado \"" + std::string(1, c) + "\"");
      tok_.text = std::string(1, c);
      ++i_;
    }
  }

  // A parsed piece: a condition or an operand (a parenthesis may hold either).
  struct Piece {
    // After a successful parse exactly one of the two is set.
    NodePtr node;
    OperandPtr operand;
  };

  NodePtr condition(Piece p) {
    if (!p.node) fail("esperava uma condição");
    return p.node;
  }
  OperandPtr operand(Piece p) {
    if (!p.operand) fail("esperava um campo ou um valor");
    return p.operand;
  }

  // A chain of terms joined by `keyword`, as one node; a single term stays as it is.
  template <class ParseTerm>
  Piece parseChain(const char* keyword, Node::Kind kind, ParseTerm parseTerm) {
    // A chain "a OR b OR c" becomes one node with three terms, so evaluating it does not recurse
    // deeper as the chain grows.
    Piece first = parseTerm();
    if (!isKeyword(keyword)) return first;
    auto n = std::make_shared<Node>();
    n->kind = kind;
    n->terms.push_back(condition(first));
    while (isKeyword(keyword)) {
      advance();
      n->terms.push_back(condition(parseTerm()));
    }
    return {n, nullptr};
  }

  Piece parseOr() {
    return parseChain("OR", Node::Kind::Or, [this] { return parseAnd(); });
  }

  Piece parseAnd() {
    return parseChain("AND", Node::Kind::And, [this] { return parseNot(); });
  }

  // NOT binds tighter than AND: "NOT A = 1 AND B = 2" means (NOT A = 1) AND B = 2. The guard
  // bounds long runs of NOT.
  Piece parseNot() {
    if (isKeyword("NOT")) {
      advance();
      Nesting guard(*this);
      auto n = std::make_shared<Node>();
      n->kind = Node::Kind::Not;
      n->terms.push_back(condition(parseNot()));
      return {n, nullptr};
    }
    return parsePredicate();
  }

  // A parenthesised condition is returned at once. An operand followed by ")", AND, OR or the end
  // is returned as an operand, which lets "(A) = 1" and UPPER(A) work, because the parenthesis
  // yields an operand that the outer predicate then compares.
  Piece parsePredicate() {
    Piece p = parsePrimary();
    if (p.node) return p;
    auto n = std::make_shared<Node>();
    n->x = p.operand;
    if (isKeyword("IS")) {
      advance();
      n->kind = Node::Kind::IsNull;
      if (isKeyword("NOT")) {
        advance();
        n->negate = true;
      }
      if (!isKeyword("NULL")) fail("esperava NULL depois de IS");
      advance();
      return {n, nullptr};
    }
    // This handles the postfix form "NOME NOT LIKE 'A%'". NOT here must be followed by LIKE.
    if (isKeyword("NOT") || isKeyword("LIKE")) {
      if (isKeyword("NOT")) {
        advance();
        n->negate = true;
        if (!isKeyword("LIKE")) fail("esperava LIKE depois de NOT");
      }
      advance();
      n->kind = Node::Kind::Like;
      n->y = operand(parsePrimary());
      return {n, nullptr};
    }
    // "<>" and "!=" are the same operator.
    static const std::pair<const char*, Op> kOps[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"!=", Op::Ne},
                                                      {"<", Op::Lt}, {"<=", Op::Le}, {">", Op::Gt},
                                                      {">=", Op::Ge}};
    for (auto [sym, op] : kOps) {
      if (isSymbol(sym)) {
        advance();
        n->kind = Node::Kind::Compare;
        n->op = op;
        n->y = operand(parsePrimary());
        return {n, nullptr};
      }
    }
    // An operand alone is not a condition.
    if (tok_.kind == Token::Kind::End || isSymbol(")") || isKeyword("AND") || isKeyword("OR"))
      return p;
    // Two operands side by side, as in "A B", land here.
    fail("esperava uma comparação");
  }

  // Deep nesting is refused before it exhausts the stack.
  struct Nesting {
    explicit Nesting(Parser& p) : parser(p) {
      if (++parser.depth_ > 200) parser.fail("expressão aninhada demais");
    }
    ~Nesting() { --parser.depth_; }
    Parser& parser;
  };

  Piece parsePrimary() {
    Nesting guard(*this);
    if (isSymbol("(")) {
      advance();
      Piece inner = parseOr();
      expectSymbol(")");
      return inner;
    }
    auto o = std::make_shared<Operand>();
    o->pos = tok_.pos;
    // A sign may only come before a number literal: "-5" is kept with its sign, "+5" becomes "5",
    // and "-A" is refused.
    if (isSymbol("-") || isSymbol("+")) {
      std::string sign = tok_.text == "-" ? "-" : "";
      advance();
      if (tok_.kind != Token::Kind::Number) fail("esperava um número depois do sinal");
      o->kind = Operand::Kind::Number;
      o->text = sign + tok_.text;
      advance();
      return {nullptr, o};
    }
    switch (tok_.kind) {
      case Token::Kind::Text:
        o->kind = Operand::Kind::Text;
        o->text = tok_.text;
        advance();
        return {nullptr, o};
      case Token::Kind::Number:
        o->kind = Operand::Kind::Number;
        o->text = tok_.text;
        advance();
        return {nullptr, o};
      case Token::Kind::Name: {
        std::string name = tok_.text;
        advance();
        // A name followed by "(" must be UPPER or LOWER in any case. Its argument is parsed as a
        // full expression, but it must come out as an operand.
        if (isSymbol("(")) {
          if (!sameName(name, "UPPER") && !sameName(name, "LOWER"))
            fail("função desconhecida \"" + shown(name) + "\"");
          advance();
          o->kind = sameName(name, "UPPER") ? Operand::Kind::Upper : Operand::Kind::Lower;
          o->arg = operand(parseOr());
          expectSymbol(")");
          return {nullptr, o};
        }
        o->kind = Operand::Kind::Field;
        o->text = name;
        return {nullptr, o};
      }
      default:
        fail(tok_.kind == Token::Kind::End ? "expressão incompleta"
                                           : "esperava um campo ou um valor");
    }
  }

  // A view of text the caller keeps alive for the whole parse. Nodes and operands store their own
  // copies of any text.
  std::string_view src_;
  std::size_t i_ = 0;
  Token tok_;
  int depth_ = 0;
};

// ---- binding ----

struct Binder {
  const std::vector<FieldDef>& fields;
  // The filter text, which error messages quote.
  const std::string& source;

  [[noreturn]] void fail(const Operand& at, const std::string& fault) const {
    refuse(source, at.pos, fault);
  }

  // The first field whose name matches in any case wins, and the operand records its index and
  // type. Number literals are converted here, once, so evaluation does not parse them again.
  OperandPtr bindOperand(const OperandPtr& o) const {
    auto b = std::make_shared<Operand>(*o);
    if (o->kind == Operand::Kind::Field) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (sameName(fields[i].name, o->text)) {
          b->field = static_cast<int>(i);
          b->fieldType = fields[i].type;
          return b;
        }
      }
      fail(*o, "campo \"" + shown(o->text) + "\" não encontrado");
    }
    if (o->arg) b->arg = bindOperand(o->arg);
    if (o->kind == Operand::Kind::Number) b->number = *toNumber(db::Value(o->text));
    return b;
  }

  // Boolean fields compare as numbers, and UPPER/LOWER always compare as text.
  static std::optional<Mode> classOf(const Operand& o) {
    switch (o.kind) {
      case Operand::Kind::Field:
        if (isNumericType(o.fieldType)) return Mode::Number;
        if (isTimeType(o.fieldType)) return Mode::Time;
        return Mode::Text;
      case Operand::Kind::Upper:
      case Operand::Kind::Lower:
        return Mode::Text;
      default:
        return std::nullopt;  // a literal takes the other side's type
    }
  }

  // A text literal ending in '*' is a prefix: NOME = 'AB*' matches "ABC". This applies only in
  // comparisons, never in LIKE.
  static bool isPartial(const Operand& o) {
    return o.kind == Operand::Kind::Text && !o.text.empty() && o.text.back() == '*';
  }

  // Converts a literal for a comparison in `mode`.
  OperandPtr convert(const OperandPtr& o, Mode mode) const {
    if (o->kind != Operand::Kind::Text && o->kind != Operand::Kind::Number) return o;
    auto c = std::make_shared<Operand>(*o);
    if (mode == Mode::Number && o->kind == Operand::Kind::Text) {
      auto n = toNumber(db::Value(o->text));
      if (!n || o->text.empty()) fail(*o, "'" + shown(o->text) + "' não é um número");
      c->number = *n;
    } else if (mode == Mode::Time) {
      auto t = parseDateText(o->text);
      if (!t) fail(*o, "'" + shown(o->text) + "' não é uma data (DD/MM/AAAA)");
      c->time = *t;
    }
    return c;
  }

  // Children are bound before their parent, and only Compare nodes receive a mode.
  NodePtr bindNode(const NodePtr& n) const {
    auto b = std::make_shared<Node>(*n);
    for (auto& term : b->terms) term = bindNode(term);
    if (n->x) b->x = bindOperand(n->x);
    if (n->y) b->y = bindOperand(n->y);
    if (n->kind == Node::Kind::Compare) {
      // A prefix literal written on the left is moved to the right, and swapped makes eval negate
      // the result: 'AB*' < NOME is evaluated as NOME compared with 'AB', with the sign reversed.
      if (isPartial(*b->x) && !isPartial(*b->y)) {
        std::swap(b->x, b->y);
        b->swapped = true;
      }
      // The mode is chosen as follows. Two typed sides of the same class use that class, and two
      // different classes fall back to text. One typed side decides alone, so VALOR = '10' on a
      // numeric field compares numbers. Two literals compare as numbers only when both are
      // numbers.
      auto cx = classOf(*b->x), cy = classOf(*b->y);
      if (isPartial(*b->y)) {
        b->mode = Mode::Text;
        b->partial = true;
        auto lit = std::make_shared<Operand>(*b->y);
        lit->text.pop_back();
        b->y = lit;
      } else if (cx && cy) {
        b->mode = *cx == *cy ? *cx : Mode::Text;
      } else if (cx || cy) {
        b->mode = cx ? *cx : *cy;
      } else {
        b->mode = b->x->kind == Operand::Kind::Number && b->y->kind == Operand::Kind::Number
                      ? Mode::Number
                      : Mode::Text;
      }
      b->x = convert(b->x, b->mode);
      b->y = convert(b->y, b->mode);
    }
    return b;
  }
};

// ---- evaluation ----

// A filter reads rows of values and packed rows alike.
const db::Value& cellOf(const std::vector<db::Value>& row, int field) { return row[field]; }
// A packed row yields its value by copy; the decltype(auto) in the readers below keeps a reference
// for vector rows and a value here.
db::Value cellOf(const PackedRow& row, int field) { return row.value(field); }
bool nullAt(const std::vector<db::Value>& row, int field) { return row[field].isNull(); }
bool nullAt(const PackedRow& row, int field) { return row.isNull(field); }

// A null field reads as empty text, so in a text comparison it equals ''.
template <class Row>
std::string textOf(const Operand& o, const Row& row) {
  switch (o.kind) {
    case Operand::Kind::Field: {
      decltype(auto) v = cellOf(row, o.field);
      return v.isNull() ? std::string() : v.asText();
    }
    case Operand::Kind::Upper:
      return upperText(textOf(*o.arg, row));
    case Operand::Kind::Lower:
      return lowerText(textOf(*o.arg, row));
    default:
      return o.text;
  }
}

// A field that is null or not numeric yields a default-constructed Number.
template <class Row>
Number numberOf(const Operand& o, const Row& row) {
  if (o.kind != Operand::Kind::Field) return o.number;
  auto n = toNumber(cellOf(row, o.field));
  return n ? *n : Number{};
}

// Any field that is neither a date nor a timestamp, null included, yields a default-constructed
// Timestamp.
template <class Row>
text::Timestamp timeOf(const Operand& o, const Row& row) {
  if (o.kind != Operand::Kind::Field) return o.time;
  decltype(auto) v = cellOf(row, o.field);
  switch (v.kind()) {
    case db::Value::Kind::Date:
      return text::Timestamp{v.asDate()};
    case db::Value::Kind::Timestamp:
      return v.asTimestamp();
    default:
      return {};
  }
}

// Literals are never null; UPPER and LOWER are null exactly when their argument is.
template <class Row>
bool isNullOf(const Operand& o, const Row& row) {
  switch (o.kind) {
    case Operand::Kind::Field:
      return nullAt(row, o.field);
    case Operand::Kind::Upper:
    case Operand::Kind::Lower:
      return isNullOf(*o.arg, row);
    default:
      return false;
  }
}

// c is always -1, 0 or 1, as compareNode returns it.
bool holds(Op op, int c) {
  switch (op) {
    case Op::Eq:
      return c == 0;
    case Op::Ne:
      return c != 0;
    case Op::Lt:
      return c < 0;
    case Op::Le:
      return c <= 0;
    case Op::Gt:
      return c > 0;
    case Op::Ge:
      return c >= 0;
  }
  return false;
}

// Text compares bytewise and so is case-sensitive; UPPER or LOWER makes it case-insensitive. For a
// prefix the row's text is cut to the prefix length: "ABCD" against 'AB' compares "AB" with "AB"
// and gives 0.
template <class Row>
int compareNode(const Node& n, const Row& row) {
  switch (n.mode) {
    case Mode::Number:
      return compareNumbers(numberOf(*n.x, row), numberOf(*n.y, row));
    case Mode::Time: {
      auto a = timeOf(*n.x, row), b = timeOf(*n.y, row);
      return a < b ? -1 : (b < a ? 1 : 0);
    }
    case Mode::Text:
      break;
  }
  std::string a = textOf(*n.x, row);
  const std::string b = textOf(*n.y, row);
  if (n.partial && a.size() > b.size()) a.resize(b.size());
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// all_of and any_of stop at the first term that decides the result.
template <class Row>
bool eval(const Node& n, const Row& row) {
  switch (n.kind) {
    case Node::Kind::And:
      return std::all_of(n.terms.begin(), n.terms.end(),
                         [&](const NodePtr& t) { return eval(*t, row); });
    case Node::Kind::Or:
      return std::any_of(n.terms.begin(), n.terms.end(),
                         [&](const NodePtr& t) { return eval(*t, row); });
    case Node::Kind::Not:
      return !eval(*n.terms.front(), row);
    case Node::Kind::IsNull:
      return isNullOf(*n.x, row) != n.negate;
    case Node::Kind::Like:
      // As in SQL, LIKE on a null is neither true nor, under NOT, false.
      if (isNullOf(*n.x, row) || isNullOf(*n.y, row)) return false;
      return likeMatch(textOf(*n.x, row), textOf(*n.y, row)) != n.negate;
    case Node::Kind::Compare: {
      int c = compareNode(n, row);
      return holds(n.op, n.swapped ? -c : c);
    }
  }
  return false;
}

}  // namespace

Filter::Filter() = default;
Filter::~Filter() = default;
// A copy shares the immutable tree instead of duplicating it.
Filter::Filter(const Filter&) = default;
Filter& Filter::operator=(const Filter&) = default;
Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;

// Blank text leaves no root, and that filter matches every row. The parser reads the filter's own
// copy of the text.
Filter Filter::parse(std::string_view text) {
  Filter f;
  f.text_ = std::string(text);
  bool blank = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
  if (!blank) f.root_ = Parser(f.text_).parseAll();
  return f;
}

// Returns a new filter and leaves this one unbound, so the same parse can be bound again to other
// fields. Binding faults throw FilterError.
Filter Filter::bound(const std::vector<FieldDef>& fields) const {
  Filter f;
  f.text_ = text_;
  if (root_) f.root_ = Binder{fields, text_}.bindNode(root_);
  return f;
}

bool Filter::matches(const std::vector<db::Value>& row) const {
  return !root_ || eval(*root_, row);
}

bool Filter::matches(const PackedRow& row) const { return !root_ || eval(*root_, row); }

// Writes a value as a literal that parse can read back. Null becomes '', numbers their text, and
// dates and timestamps a quoted DD/MM/YYYY with any time dropped. In text, quotes are doubled: a'b
// becomes 'a''b'.
std::string filterLiteral(const db::Value& value) {
  switch (value.kind()) {
    case db::Value::Kind::Null:
      return "''";
    case db::Value::Kind::Integer:
    case db::Value::Kind::Decimal:
    case db::Value::Kind::Double:
      return value.asText();
    case db::Value::Kind::Date:
    case db::Value::Kind::Timestamp: {
      text::Date d =
          value.kind() == db::Value::Kind::Date ? value.asDate() : value.asTimestamp().date;
      char buf[16];
      std::snprintf(buf, sizeof buf, "'%02d/%02d/%04d'", d.day, d.month, d.year);
      return buf;
    }
    case db::Value::Kind::Text:
      break;
  }
  std::string out = "'";
  for (char c : value.asText()) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace incorpora::dataset
