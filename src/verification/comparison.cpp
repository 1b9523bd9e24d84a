#include "verification/comparison.h"

#include <filesystem>
#include <map>
#include <set>

#include "interchange/file_set.h"
#include "platform/dataset/packet.h"
#include "platform/text/number_format.h"
#include "verification/frm_chek_inc.h"

namespace incorpora::verification {

namespace {

using Sums = std::map<std::string, std::pair<text::Currency, text::Currency>>;

text::Currency Amount(const dataset::Dataset& ds, const std::string& field) {
  const db::Value& value = ds.value(field);
  return value.isNull() ? text::Currency() : value.asCurrency();
}

std::string Key(const dataset::Dataset& ds, std::initializer_list<const char*> fields) {
  std::string key;
  for (const char* field : fields) key += (key.empty() ? "" : " ") + FieldText(ds, field);
  return key;
}

// Calls `each` for every visible row; the current row is kept.
template <class Each>
void ForEachRow(dataset::Dataset& ds, Each each) {
  if (ds.fieldCount() == 0 || ds.isEmpty()) return;
  int current = ds.recNo();
  for (ds.first(); !ds.eof(); ds.next()) each(ds);
  ds.setRecNo(current);
}

void Emit(Comparison& out, const std::string& pair, const std::string& measure, const Sums& sums,
          bool (*byDesign)(const std::string& key)) {
  for (const auto& [key, sides] : sums)
    out.rows.push_back({pair, key, measure, sides.first, sides.second, byDesign(key)});
}

bool Never(const std::string&) { return false; }

// Key "CODRE BALCO".
bool NotIncorporatedRevenue(const std::string& key) {
  return key.starts_with("1723") || key.substr(key.find(' ') + 1).starts_with("3237");
}

// Kinds 2 and 3 are made by hand at the city hall: a group holding one differs by design.
bool HandMade(const dataset::Dataset& ds) {
  std::string kind = FieldText(ds, "IE");
  return kind == "2" || kind == "3";
}

// A companion decree ("D") holds the entity's supplements of a decree the city hall typed with
// another kind; its number is never in the file, so its group differs by design.
bool Companion(const dataset::Dataset& ds) { return FieldText(ds, "DECRETOTIPO") == "D"; }

void CompareAmendments(TFrmChekInc& form, Comparison& out) {
  Sums sums;
  std::set<std::string> handMade;
  auto key = [](const dataset::Dataset& ds) {
    return Key(ds, {"MES", "DECRETONUM", "DECRETOTIPO", "CODLO", "CATEC", "CFPRO"});
  };
  ForEachRow(form.Ent_Dotac, [&](auto& ds) {
    sums[key(ds)].first += Amount(ds, "VALOR");
    if (HandMade(ds)) handMade.insert(key(ds));
  });
  ForEachRow(form.cdsDesald, [&](auto& ds) {
    sums[key(ds)].second += Amount(ds, "VALOR");
    if (HandMade(ds) || Companion(ds)) handMade.insert(key(ds));
  });
  for (const auto& [group, sides] : sums)
    out.rows.push_back(
        {"DOTACAO", group, "VALOR", sides.first, sides.second, handMade.contains(group)});
}

void CompareRevenue(TFrmChekInc& form, Comparison& out) {
  Sums sums;
  auto key = [](const dataset::Dataset& ds) { return Key(ds, {"CODRE", "BALCO"}); };
  ForEachRow(form.Ent_Rec, [&](auto& ds) { sums[key(ds)].first += Amount(ds, "VAREC_ACUMULADO"); });
  // The screen leaves the 1723 codes out of the file side; they are listed here, apart.
  dataset::Dataset transfers;
  form.Files().load(transfers, interchange::kSummaryFile,
                    "CODRE='1723*' And Mes=" + std::to_string(form.Month()));
  ForEachRow(transfers, [&](auto& ds) { sums[key(ds)].first += Amount(ds, "VAREC_ACUMULADO"); });
  ForEachRow(form.cdsReceita, [&](auto& ds) { sums[key(ds)].second += Amount(ds, "VAREC"); });
  Emit(out, "RECEITA", "VALOR", sums, NotIncorporatedRevenue);
}

void CompareBudget(TFrmChekInc& form, Comparison& out) {
  Sums committed, liquidated, paid;
  auto key = [](const dataset::Dataset& ds) { return Key(ds, {"CODLO", "CFPRO", "CATEC"}); };
  ForEachRow(form.Ent_Des, [&](auto& ds) {
    committed[key(ds)].first += Amount(ds, "VADEM_ACUMULADO");
    liquidated[key(ds)].first += Amount(ds, "LIQ_ACUMULADO");
    paid[key(ds)].first += Amount(ds, "VAPAG_ACUMULADO");
  });
  ForEachRow(form.cdsDespesa, [&](auto& ds) {
    committed[key(ds)].second += Amount(ds, "VADEM");
    liquidated[key(ds)].second += Amount(ds, "VALIQ");
    paid[key(ds)].second += Amount(ds, "VAPAG");
  });
  Emit(out, "DESPESA", "EMPENHADO", committed, Never);
  Emit(out, "DESPESA", "LIQUIDADO", liquidated, Never);
  Emit(out, "DESPESA", "PAGO", paid, Never);
}

void CompareExtra(TFrmChekInc& form, Comparison& out) {
  Sums paid;
  ForEachRow(form.Ent_Des_Extra, [&](auto& ds) {
    paid[FieldText(ds, "BALCO")].first += Amount(ds, "VAPAG_ACUMULADO");
  });
  ForEachRow(form.cdsDespesaExtra,
             [&](auto& ds) { paid[FieldText(ds, "BALCO")].second += Amount(ds, "VAPAG"); });
  Emit(out, "EXTRA", "PAGO", paid, Never);
}

}  // namespace

int Comparison::differing() const {
  int n = 0;
  for (const ComparedRow& row : rows) n += !row.byDesign && !row.agrees();
  return n;
}

Comparison Compare(TFrmChekInc& form) {
  Comparison out;
  CompareAmendments(form, out);
  CompareRevenue(form, out);
  CompareBudget(form, out);
  CompareExtra(form, out);
  return out;
}

std::string VerdictText(const Comparison& comparison) {
  int n = comparison.differing();
  if (n == 0) return "Arquivo e prefeitura conferem: nenhuma diferença.";
  return std::to_string(n) + (n == 1 ? " linha difere" : " linhas diferem") +
         " entre o arquivo e a prefeitura.";
}

std::string RowText(const ComparedRow& row) {
  auto money = [](text::Currency value) { return text::formatFloat("#,0.00", value); };
  return std::string(row.agrees() ? "  ok    " : "  DIFERE") + " | " + row.pair + " | " + row.key +
         " | " + row.measure + " | arquivo " + money(row.file) + " | prefeitura " +
         money(row.books) + " | diferença " + money(row.difference());
}

}  // namespace incorpora::verification
