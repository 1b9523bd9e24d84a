/*
 * Validates a whole incorporation file set before anything is booked. Checker first reports the
 * files that could not be read. For each expected file it then confirms the required columns exist
 * with fitting types, tests every value against its column's limits and applies the file's own row
 * rules. It also checks each journal month to book for dates and balance. The control-file faults
 * come first in the result. The cross-row checks run only when the per-file checks found nothing.
 * Cents converts amounts to cents, and FaultText and RefusalText turn faults into the text shown
 * on refusal.
 */
#include "interchange/file_set_checks.h"

#include <cmath>
#include <map>
#include <optional>

#include "interchange/file_set.h"
#include "interchange/file_set_check_parts.h"
#include "platform/text/decimal.h"

namespace incorpora::interchange {
namespace {

using dataset::Dataset;
using dataset::FieldType;

// The kind decides which field types typeFits accepts and which range test value applies.
enum class Kind { Integer, Text, Amount, Date };

struct Column {
  const char* name;
  Kind kind;
  int width = 0;          // text: the widest value the books hold
  bool optional = false;  // checked only when the file has it
};

// The columns the city hall reads of each file, with what its books can hold.
const std::vector<Column> kSummaryColumns = {{"MES", Kind::Integer},
                                             {"FICHA", Kind::Integer},
                                             {"QUANTAS", Kind::Integer},
                                             {"CODLO", Kind::Text, 6},
                                             {"CFPRO", Kind::Text, 21},
                                             {"CATEC", Kind::Text, 21},
                                             {"DOTAC", Kind::Amount},
                                             {"VINGRUPO", Kind::Text, 3},
                                             {"VINCODIGO", Kind::Text, 3},
                                             {"FONGRUPO", Kind::Text, 4},
                                             {"FONCODIGO", Kind::Text, 4},
                                             {"ESFERA", Kind::Text, 2},
                                             {"BALCO", Kind::Text, 6},
                                             {"BALCO_TCE", Kind::Text, 21},
                                             {"NOMECODLO", Kind::Text, 50},
                                             {"VADEM", Kind::Amount},
                                             {"VAPAG", Kind::Amount},
                                             {"LIQ", Kind::Amount},
                                             {"VADEM_ACUMULADO", Kind::Amount},
                                             {"VAPAG_ACUMULADO", Kind::Amount},
                                             {"LIQ_ACUMULADO", Kind::Amount},
                                             {"CODRE", Kind::Text, 30},
                                             {"NOMRE", Kind::Text, 50},
                                             {"VAREC", Kind::Amount},
                                             {"VAREC_ACUMULADO", Kind::Amount}};
const std::vector<Column> kAmendmentColumns = {
    {"MES", Kind::Integer},      {"NLANC", Kind::Integer},      {"FICHA", Kind::Integer},
    {"DECRETO", Kind::Integer},  {"DECRETONUM", Kind::Integer}, {"DECRETOTIPO", Kind::Text, 1},
    {"IE", Kind::Integer},       {"VALOR", Kind::Amount},       {"DTLAN", Kind::Date},
    {"CODLO", Kind::Text, 7},    {"CFPRO", Kind::Text, 21},     {"CATEC", Kind::Text, 12},
    {"ESFERA", Kind::Text, 2},   {"VINGRUPO", Kind::Text, 3},   {"VINCODIGO", Kind::Text, 3},
    {"FONGRUPO", Kind::Text, 4}, {"FONCODIGO", Kind::Text, 4},  {"QUANTAS", Kind::Integer},
    {"DOTAC", Kind::Amount}};
const std::vector<Column> kCarriedOverColumns = {
    {"TIPO", Kind::Text, 1},     {"PROCESSADO", Kind::Text, 1},  {"ANO_RESTO", Kind::Integer},
    {"MES_LANC", Kind::Integer}, {"CODLO", Kind::Text, 7},       {"CFPRO", Kind::Text, 21},
    {"CATEC", Kind::Text, 21},   {"VADEM", Kind::Amount},        {"VALIQ", Kind::Amount},
    {"VAPAG", Kind::Amount},     {"VADEM_INICIAL", Kind::Amount}};
const std::vector<Column> kDecreeColumns = {
    {"DECRETO", Kind::Integer}, {"DECRETONUM", Kind::Integer}, {"DTLAN", Kind::Date}};
// The journal carries the entity's CONDIA_TCE as it is; the city hall copies the columns it has.
const std::vector<Column> kJournalColumns = {{"DATAE", Kind::Date},
                                             {"BALCO", Kind::Text, 21},
                                             {"D_C", Kind::Text, 1},
                                             {"VALOR", Kind::Amount},
                                             {"TITCO", Kind::Text, 100, true},
                                             {"HISTORICO", Kind::Text, 200, true},
                                             {"FONGRUPO", Kind::Text, 4, true},
                                             {"FONCODIGO", Kind::Text, 4, true},
                                             {"VINGRUPO", Kind::Text, 3, true},
                                             {"VINCODIGO", Kind::Text, 3, true}};
const std::vector<Column> kVersionColumns = {{"MODULO", Kind::Text, 100},
                                             {"VERSAO", Kind::Text, 50}};

// NUMERIC(14,2): twelve digits before the point.
constexpr std::int64_t kLargestCents = 99'999'999'999'999;

// The Portuguese kind name used in the type-mismatch fault text.
const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Integer:
      return "inteiro";
    case Kind::Text:
      return "texto";
    case Kind::Amount:
      return "valor";
    case Kind::Date:
      return "data";
  }
  // Reached only for a value outside the enumeration.
  return "";
}

bool typeFits(Kind kind, FieldType type) {
  switch (kind) {
    case Kind::Integer:
      // Integer columns accept the three integer field types only, not a numeric type with
      // decimals.
      return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::BigInt;
    case Kind::Text:
      return dataset::isTextType(type);
    case Kind::Amount:
      return dataset::isNumericType(type);
    case Kind::Date:
      // Dates and timestamps both pass; a pure time type is rejected.
      return dataset::isTimeType(type) && type != FieldType::Time;
  }
  return false;
}

class Checker {
 public:
  Checker(const FileSet& files, const FileSetExpectation& expected)
      : files_(files), expected_(expected) {}

  std::vector<FileSetFault> run() {
    // Unreadable files are reported at file level (row 0, no column). file and journal then skip
    // them without adding a second "not found" fault.
    for (const UnreadableFile& u : files_.unreadable())
      fault(u.file, 0, "", "não pôde ser lido: " + u.reason);
    file(kSummaryFile, kSummaryColumns, [this](const Dataset& f, int row) { summaryRow(f, row); });
    file(kAmendmentsFile, kAmendmentColumns,
         [this](const Dataset& f, int row) { amendmentRow(f, row); });
    file(kCarriedOverFile, kCarriedOverColumns,
         [this](const Dataset& f, int row) { monthIn(kCarriedOverFile, f, row, "MES_LANC"); });
    // The decree file gets only its column and value checks, with no row rule.
    file(kDecreeFile, kDecreeColumns, {});
    // A set without its version record is a version conflict, asked before the run.
    if (files_.present(kVersionFile)) file(kVersionFile, kVersionColumns, {});
    // One journal check for each month the run replaces.
    for (int m : expected_.journalMonths) journal(m);
    std::vector<FileSetFault> found;
    // Control-file faults go into a separate list, so they do not stop the cross-row checks below,
    // and they appear first in the result.
    CheckControlFile(files_, expected_, found);
    // The cross-row checks assume every column is present with its type and every value passed its
    // column check, so they run only when no per-file fault was found.
    if (faults_.empty()) {
      CheckRowEntity(files_, expected_, faults_);
      CheckRowKeys(files_, expected_, faults_);
      CheckAccumulatedAmounts(files_, faults_);
    }
    // The result order is control-file faults, then per-file faults, then cross-row faults.
    found.insert(found.end(), faults_.begin(), faults_.end());
    return found;
  }

 private:
  using RowCheck = std::function<void(const Dataset&, int row)>;

  void fault(const std::string& file, int row, const std::string& column, std::string text) {
    faults_.push_back({file, row, column, std::move(text)});
  }

  // Columns present with their types, every value within its column; then the file's own rules.
  // The rows are read where the set holds them: a copy of INCORPA.XML would double the memory.
  void file(const std::string& name, const std::vector<Column>& columns, const RowCheck& rule) {
    if (!files_.has(name)) {
      // A missing file is reported once, as not found, unless it was already reported as
      // unreadable.
      if (!unreadable(name)) fault(name, 0, "", "não foi encontrado na pasta");
      return;
    }
    const Dataset& f = files_.rows(name);
    bool sound = true;
    std::vector<Column> present;
    for (const Column& c : columns) {
      int i = f.findField(c.name);
      // An absent optional column is left out of present, so the row pass never reads it. An
      // absent required column stays in present but marks the file unsound.
      if (i < 0 && c.optional) continue;
      present.push_back(c);
      if (i < 0) {
        fault(name, 0, c.name, "a coluna não existe no arquivo");
        sound = false;
      } else if (!typeFits(c.kind, f.fields()[i].type)) {
        fault(name, 0, c.name,
              std::string("a coluna não é do tipo ") + kindName(c.kind) + " (é " +
                  std::string(dataset::typeName(f.fields()[i].type)) + ")");
        sound = false;
      }
    }
    // A missing or mistyped column stops the row pass for this file, since value would read a
    // column that is absent or of the wrong type.
    if (!sound) return;
    files_.visit(name, {}, [&](const Dataset& row) {
      // row.recNo() gives the row number stored in each fault of this row.
      for (const Column& c : present) value(name, row, row.recNo(), c);
      if (rule) rule(row, row.recNo());
    });
  }

  bool unreadable(const std::string& name) const {
    for (const UnreadableFile& u : files_.unreadable())
      if (u.file == name) return true;
    return false;
  }

  void value(const std::string& name, const Dataset& f, int row, const Column& c) {
    const db::Value& v = f.value(c.name);
    // A null value passes every kind; any rule about presence belongs to the row rules.
    if (v.isNull()) return;
    switch (c.kind) {
      case Kind::Integer:
        // Integers must fit a signed 32-bit column: 3000000000 is reported.
        if (v.asInt() < -2147483648LL || v.asInt() > 2147483647LL)
          fault(name, row, c.name, "inteiro fora da faixa: " + v.asText());
        break;
      case Kind::Text:
        // The byte length is tested first, so the character count runs only on a value that might
        // be too long. With width 6, "SAÚDE1" is 7 bytes but 6 characters and passes.
        if (static_cast<int>(v.asText().size()) > c.width &&
            utf8Length(v.asText()) > static_cast<std::size_t>(c.width))
          fault(name, row, c.name, "texto com mais de " + std::to_string(c.width) + " caracteres");
        break;
      case Kind::Amount:
        if (!Cents(v))
          fault(name, row, c.name,
                "valor que os livros não comportam (até 12 dígitos e 2 decimais): " + v.asText());
        break;
      case Kind::Date:
        // Dates get only the type check here; year and month are checked by dateInYear and
        // journal.
        break;
    }
  }

  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which is one per character
  // in UTF-8 text.
  static std::size_t utf8Length(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
      if ((c & 0xC0) != 0x80) ++n;
    return n;
  }

  void monthIn(const std::string& name, const Dataset& f, int row, const char* column) {
    const db::Value& v = f.value(column);
    // A null month is a fault too, shown as "vazio".
    if (v.isNull() || v.asInt() < 1 || v.asInt() > 12)
      fault(name, row, column, "mês fora de 1 a 12: " + (v.isNull() ? "vazio" : v.asText()));
  }

  void dateInYear(const std::string& name, const Dataset& f, int row, const char* column) {
    const db::Value& v = f.value(column);
    // A null date passes; only the year is compared with the fiscal year.
    if (v.isNull()) return;
    if (v.asDate().year != expected_.fiscalYear)
      fault(
          name, row, column,
          "data fora do exercício de " + std::to_string(expected_.fiscalYear) + ": " + v.asText());
  }

  void summaryRow(const Dataset& f, int row) {
    const db::Value& mes = f.value("MES");
    if (mes.isNull() || mes.asInt() < 1 || mes.asInt() > 12)
      fault(kSummaryFile, row, "MES",
            "mês fora de 1 a 12: " + (mes.isNull() ? "vazio" : mes.asText()));
    // An empty CODRE counts as absent, just like a null one.
    bool revenue = !f.value("CODRE").isNull() && !f.value("CODRE").asText().empty();
    bool expenditure = !f.value("FICHA").isNull();
    // Equal flags mean the row has both FICHA and CODRE, or neither of them.
    if (revenue == expenditure)
      fault(kSummaryFile, row, "",
            "a linha deve ter ou FICHA (despesa) ou CODRE (receita), e apenas um deles");
  }

  void amendmentRow(const Dataset& f, int row) {
    monthIn(kAmendmentsFile, f, row, "MES");
    dateInYear(kAmendmentsFile, f, row, "DTLAN");
  }

  static db::Value orZero(const db::Value& v) {
    // A null VALOR counts as 0, so that row adds nothing to either side.
    return v.isNull() ? db::Value(std::int64_t{0}) : v;
  }

  // The journal of a month to book: present, its rows dated in that month, debits equal credits.
  void journal(int month) {
    std::string name = journalFile(month);
    if (!files_.has(name)) {
      if (!unreadable(name)) fault(name, 0, "", "não foi encontrado na pasta");
      return;
    }
    // Only faults added by this journal's own column and value checks stop the balance pass;
    // faults of earlier files do not.
    std::size_t before = faults_.size();
    file(name, kJournalColumns, {});
    if (faults_.size() != before) return;
    std::int64_t debit = 0, credit = 0;
    files_.visit(name, {}, [&](const Dataset& f) {
      const db::Value& day = f.value("DATAE");
      if (day.isNull() || day.asDate().year != expected_.fiscalYear || day.asDate().month != month)
        fault(name, f.recNo(), "DATAE",
              "lançamento fora do mês " + std::to_string(month) + "/" +
                  std::to_string(expected_.fiscalYear) + ": " +
                  (day.isNull() ? "vazio" : day.asText()));
      std::string side = f.value("D_C").asText();
      // The dereference relies on the value pass above having accepted every VALOR, which the
      // early return guarantees.
      std::int64_t amount = *Cents(orZero(f.value("VALOR")));
      // Any side other than exactly "D" or "C", such as "d" or "D ", is a fault, and its amount
      // counts on neither side.
      if (side == "D")
        debit += amount;
      else if (side == "C")
        credit += amount;
      else
        fault(name, f.recNo(), "D_C", "lado do lançamento não é D nem C: " + side);
    });
    // Debits 1500.00 against credits 1499.90 give one file-level fault that shows both totals.
    if (debit != credit)
      fault(name, 0, "VALOR",
            "o diário do mês não fecha: débitos " + text::Decimal{debit, 2}.toString() +
                ", créditos " + text::Decimal{credit, 2}.toString());
  }

  // References held by a Checker that lives only inside one CheckFileSet call.
  const FileSet& files_;
  const FileSetExpectation& expected_;
  // Per-file and cross-row faults; the control-file faults are kept in a separate list by run.
  std::vector<FileSetFault> faults_;
};

}  // namespace

// The amount in cents, when the books can hold it exactly.
std::optional<std::int64_t> Cents(const db::Value& v) {
  // A double goes through its six-place text: 12.34 prints as "12.340000" and parses back exactly,
  // so its binary rounding error disappears.
  std::optional<text::Decimal> exact;
  if (v.kind() == db::Value::Kind::Double) {
    double d = v.asDouble();
    // A loose bound that rejects non-finite and huge doubles before formatting; the exact limit is
    // applied below.
    if (!std::isfinite(d) || std::fabs(d) > 1e13) return std::nullopt;
    exact = text::Decimal::parse(std::to_string(d), 6);
  } else {
    exact = v.asDecimal();
  }
  if (!exact) return std::nullopt;
  auto two = exact->rescaled(2);
  // The two-place value must equal the original, so 1.005 is rejected rather than rounded.
  if (!two || text::compare(*two, *exact) != 0) return std::nullopt;
  // Amounts outside ±99,999,999,999,999 cents are rejected.
  if (two->units > kLargestCents || two->units < -kLargestCents) return std::nullopt;
  return two->units;
}

std::vector<FileSetFault> CheckFileSet(const FileSet& files, const FileSetExpectation& expected) {
  // A fresh Checker on each call, so faults never carry over between sets.
  return Checker(files, expected).run();
}

std::string FaultText(const FileSetFault& fault) {
  std::string text = "Arquivo " + fault.file;
  // Row 0 stands for the file itself, so its text has no row part.
  if (fault.row > 0) text += ", linha " + std::to_string(fault.row);
  if (!fault.column.empty()) text += ", coluna " + fault.column;
  return text + ": " + fault.text;
}

std::string RefusalText(const std::string& folder, const std::vector<FileSetFault>& faults) {
  // Only the first 20 faults are listed: with 25 faults, the last five appear as "(e mais 5
  // problemas)".
  constexpr std::size_t kShown = 20;
  std::string text = "Os arquivos de incorporação da pasta \"" + folder +
                     "\" têm problemas e não serão incorporados. Nada foi alterado.";
  // Each fault goes on its own line, separated by a bare '\r'.
  for (std::size_t i = 0; i < faults.size() && i < kShown; ++i) text += "\r" + FaultText(faults[i]);
  if (faults.size() > kShown)
    text += "\r(e mais " + std::to_string(faults.size() - kShown) + " problemas)";
  return text + "\rSOLUÇÃO: Gere novamente o arquivo na entidade.";
}

}  // namespace incorpora::interchange
