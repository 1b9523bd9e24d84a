/*
 * Checks the accumulated amounts of the expenditure rows of INCORPA.XML and of every row of
 * INCORPAE.XML. Each amount must not be negative. Liquidated may not exceed committed, and paid
 * may not exceed liquidated. In INCORPA.XML, APAGAR must also equal committed minus paid.
 * RowAmounts wraps one visited row and appends each finding, with the row's number and column, to
 * the caller's fault list.
 */
#include "interchange/file_set.h"
#include "interchange/file_set_check_parts.h"
#include "interchange/file_set_reader.h"
#include "platform/text/decimal.h"

namespace incorpora::interchange {
namespace {

using dataset::Dataset;

// The cents become a two-decimal Decimal, so 12345 is shown as the amount 123.45.
std::string amountText(std::int64_t cents) { return text::Decimal{cents, 2}.toString(); }

// The accumulated amounts of one row: committed, liquidated and paid, in cents; a null one is
// none.
struct Stages {
  const char* committed;
  const char* liquidated;
  const char* paid;
};

class RowAmounts {
 public:
  RowAmounts(const char* file, const Dataset& row, std::vector<FileSetFault>& faults)
      : file_(file), row_(row), faults_(faults) {}

  std::optional<std::int64_t> amount(const char* column) {
    // A missing column or a null value counts as no amount, and the comparisons that need it are
    // skipped. A value Cents rejects also yields nothing, with no fault here.
    if (row_.findField(column) < 0 || row_.value(column).isNull()) return std::nullopt;
    std::optional<std::int64_t> cents = Cents(row_.value(column));
    if (cents && *cents < 0)
      fault(column, "valor acumulado negativo, que os livros da entidade não comportam: " +
                        amountText(*cents));
    return cents;
  }

  // Liquidated up to committed, paid up to liquidated.
  void ordered(const Stages& s, bool liquidates) {
    auto committed = amount(s.committed);
    auto liquidated = amount(s.liquidated);
    auto paid = amount(s.paid);
    // All three amounts have already been read, so negative ones are still reported when the
    // ordering is not checked.
    if (!liquidates) return;
    if (committed && liquidated && *liquidated > *committed)
      fault(s.liquidated, std::string("liquidado acumulado (") + amountText(*liquidated) +
                              ") maior que o empenhado (" + amountText(*committed) + ")");
    if (liquidated && paid && *paid > *liquidated)
      fault(s.paid, std::string("pago acumulado (") + amountText(*paid) +
                        ") maior que o liquidado (" + amountText(*liquidated) + ")");
  }

  void fault(const char* column, std::string text) {
    faults_.push_back({file_, row_.recNo(), column, std::move(text)});
  }

 private:
  const char* file_;
  const Dataset& row_;
  std::vector<FileSetFault>& faults_;
};

}  // namespace

void CheckAccumulatedAmounts(const FileSet& files, std::vector<FileSetFault>& faults) {
  if (files.has(kSummaryFile))
    files.visit(kSummaryFile, "FICHA IS NOT NULL", [&](const Dataset& row) {
      RowAmounts amounts(kSummaryFile, row, faults);
      // Extra-budget rows carry no liquidation: theirs is 0.00 whatever was paid.
      amounts.ordered({"VADEM_ACUMULADO", "LIQ_ACUMULADO", "VAPAG_ACUMULADO"},
                      !row.value("CODLO").asText().starts_with("99"));
      // The equality check runs only when the row has an APAGAR value.
      if (row.findField("APAGAR") < 0 || row.value("APAGAR").isNull()) return;
      // A null amount counts as zero here: committed 500.00 with a null paid requires APAGAR
      // 500.00.
      auto cents = [&](const char* column) {
        return row.value(column).isNull() ? 0 : Cents(row.value(column)).value_or(0);
      };
      // An APAGAR that Cents rejects gives an empty optional, which never equals the difference,
      // so it is reported too.
      if (Cents(row.value("APAGAR")) != cents("VADEM_ACUMULADO") - cents("VAPAG_ACUMULADO"))
        amounts.fault("APAGAR", "a pagar difere de empenhado acumulado menos pago acumulado");
    });
  if (files.has(kCarriedOverFile))
    files.visit(kCarriedOverFile, {}, [&](const Dataset& row) {
      RowAmounts amounts(kCarriedOverFile, row, faults);
      amounts.ordered({"VADEM", "VALIQ", "VAPAG"}, true);
      // VADEM_INICIAL is read only so that a negative value gets reported.
      amounts.amount("VADEM_INICIAL");
    });
}

}  // namespace incorpora::interchange
