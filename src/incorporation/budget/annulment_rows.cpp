/*
 * Builds, without touching the database, the rows one annulment writes: an annulling installment
 * when something was paid, an annulling liquidation when something was liquidated, and the "AN"
 * commitment in every case. Each row is rewritten or inserted according to its flag in
 * AnnulmentFound, and its `added` key columns are used only for an insert.
 */
#include "incorporation/budget/annulment_rows.h"

#include "common/rounding.h"

namespace incorpora::incorporation {

namespace {

using text::Currency;

// Both tests round to cents first, so a paid amount of 0.004 is neither positive nor nonzero and
// books no row.
bool positive(Currency value) { return RoundToDecimals(2, value) > Currency(); }
bool isZero(Currency value) { return RoundToDecimals(2, value).isZero(); }

// A row annulling the commitment's first installment or liquidation.
Columns annulling(Currency amount, const text::Date& date, const std::string& what) {
  return {{"NUMSUBA", 1},
          {"NUMSUB", 2},
          {"VADEM", amount},
          {"ANULA", amount},
          {"DATAE", date},
          {"VENCI", date},
          {"VAPAG", Currency()},
          {"PRODU", "Anulação de " + what + " dos meses anterior para incorporação do mes atual!"}};
}

KeyedRow installment(const AnnulmentRequest& r, bool there) {
  KeyedRow row{there, annulling(-r.paid, r.date, "pagamentos"), {}};
  // PARCELA goes third, between NUMSUB and VADEM.
  row.columns.insert(row.columns.begin() + 2, {"PARCELA", 2});
  row.added = {{"PKEMP", r.annulled}, {"NUMLIQ", 1}};
  return row;
}

KeyedRow liquidation(const AnnulmentRequest& r, bool there) {
  return {there,
          annulling(RoundToDecimals(2, -r.liquidated), r.date, "LIQUIDAÇÃO"),
          {{"PKEMP", r.annulled}}};
}

}  // namespace

AnnulmentRows annulmentRows(const AnnulmentRequest& request, const AnnulmentFound& found) {
  AnnulmentRows rows;
  if (positive(request.paid)) rows.installment = installment(request, found.installment);
  if (!isZero(request.liquidated)) {
    // The first installment is zeroed only when nothing was paid, to the cent, and the earlier run
    // found it holding an amount.
    rows.zeroUnpaidInstallment = isZero(request.paid) && found.firstInstallment;
    rows.liquidation = liquidation(request, found.liquidation);
  }
  rows.rewritten = found.commitment;
  rows.commitment.there = found.commitment.has_value();
  rows.commitment.columns = annulmentCommitmentColumns(
      {request.annulled, request.ficha, request.committed, request.codif, request.date,
       "Anulação de empenhos dos meses anterior para incorporação do mes atual!"},
      found.classification);
  // A new one is numbered by the table (NEMPG 0).
  rows.commitment.added = {{"PKEMPA", request.annulled}, {"NEMPG", 0}};
  return rows;
}

}  // namespace incorpora::incorporation
