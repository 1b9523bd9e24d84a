#include "verification/comparison.h"

#include <filesystem>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "app/tdm.h"
#include "common/amendment_rules.h"
#include "common/category_forms.h"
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

// The amendments the run writes must agree, each side named as the run books it: a file line by
// the category the run searched at the city hall's execution level, a row of a companion decree
// by the decree it holds the supplements of. Lines the run does not write (kinds 2 to 5, no
// category, a supplement whose companion number is taken) and rows typed at the city hall (no
// DESALD_INCORPA) are listed apart.
class AmendmentGroups {
 public:
  explicit AmendmentGroups(TFrmChekInc& form) : form_(form) {}

  void addFileLine(const dataset::Dataset& ds) {
    const std::string catec = FieldText(ds, "CATEC");
    const std::string number = FieldText(ds, "DECRETONUM"), type = FieldText(ds, "DECRETOTIPO");
    const bool written = AmendmentIncorporated(catec, Kind(ds)) &&
                         !companionTaken(ds.value("DECRETONUM"), type, Kind(ds));
    const std::string category =
        written ? categoryForms(catec, form_.ExecutionLevel()).CategoryFull : catec;
    Sums& into = written ? mustAgree_ : apart_;
    into[key(ds, number, type, category)].first += Amount(ds, "VALOR");
  }

  void addBooksRow(const dataset::Dataset& ds) {
    auto [number, type] = decree(ds);
    Sums& into = ds.value("DESALD_INCORPA").isNull() ? apart_ : mustAgree_;
    into[key(ds, number, type, FieldText(ds, "CATEC"))].second += Amount(ds, "VALOR");
  }

  void emit(Comparison& out) const {
    for (const auto& [group, sides] : mustAgree_)
      out.rows.push_back({"DOTACAO", group, "VALOR", sides.first, sides.second});
    for (const auto& [group, sides] : apart_)
      out.rows.push_back({"DOTACAO", group, "VALOR", sides.first, sides.second, true});
  }

 private:
  static std::int64_t Kind(const dataset::Dataset& ds) {
    const db::Value& ie = ds.value("IE");
    return ie.isNull() ? 0 : ie.asInt();
  }

  static std::string key(const dataset::Dataset& ds, const std::string& number,
                         const std::string& type, const std::string& category) {
    return FieldText(ds, "MES") + " " + number + " " + type + " " + FieldText(ds, "CODLO") + " " +
           category + " " + FieldText(ds, "CFPRO") + " " + FieldText(ds, "IE");
  }

  // The decree's number and type; a companion's are those of the decree it stands beside.
  std::pair<std::string, std::string> decree(const dataset::Dataset& ds) {
    std::pair<std::string, std::string> own{FieldText(ds, "DECRETONUM"),
                                            FieldText(ds, "DECRETOTIPO")};
    const db::Value& decreto = ds.value("DECRETO");
    const db::Value& number = ds.value("DECRETONUM");
    if (decreto.isNull() || number.isNull() ||
        !CompanionDecree(decreto.asInt(), number.asInt(), own.second))
      return own;
    auto found = originals_.find(decreto.asInt());
    if (found == originals_.end())
      found = originals_.emplace(decreto.asInt(), original(decreto.asInt()).value_or(own)).first;
    return found->second;
  }

  // A supplement the run would send to the decree's companion when that number is an unrelated
  // decree's: the run reports the line and leaves it out.
  bool companionTaken(const db::Value& number, const std::string& type, std::int64_t kind) {
    if ((kind != 1 && kind != 8 && kind != 9) || number.isNull()) return false;
    auto key = std::tuple(number.asInt(), type, kind);
    auto found = taken_.find(key);
    if (found != taken_.end()) return found->second;
    const bool taken =
        form_.dm()
            .Conexao.db()
            .queryOne(
                "SELECT 1 FROM CADDECRETO C JOIN CADDECRETO K ON K.DECRETO = C.DECRETO + ? WHERE "
                "C.DECRETONUM = ? AND C.DECRETOTIPO = ? AND (SELECT FIRST 1 A.IE FROM DESALD A "
                "WHERE A.DESALD_INCORPA IS NULL AND A.DECRETO = C.DECRETO ORDER BY A.IE) <> ? AND "
                "NOT (K.DECRETOTIPO = 'D' AND K.DECRETONUM = K.DECRETO)",
                {kCompanionDecreeOffset, number.asInt(), type, kind})
            .has_value();
    return taken_.emplace(key, taken).first->second;
  }

  std::optional<std::pair<std::string, std::string>> original(std::int64_t companion) {
    auto row = form_.dm().Conexao.db().queryOne(
        "SELECT DECRETONUM, DECRETOTIPO FROM CADDECRETO WHERE DECRETO = ?",
        {companion - kCompanionDecreeOffset});
    if (!row) return std::nullopt;
    auto text = [](const db::Value& v) { return v.isNull() ? std::string() : v.asText(); };
    return std::pair{text((*row)[0]), text((*row)[1])};
  }

  TFrmChekInc& form_;
  Sums mustAgree_, apart_;
  std::map<std::int64_t, std::pair<std::string, std::string>> originals_;
  std::map<std::tuple<std::int64_t, std::string, std::int64_t>, bool> taken_;
};

void CompareAmendments(TFrmChekInc& form, Comparison& out) {
  AmendmentGroups groups(form);
  ForEachRow(form.Ent_Dotac, [&](auto& ds) { groups.addFileLine(ds); });
  ForEachRow(form.cdsDesald, [&](auto& ds) { groups.addBooksRow(ds); });
  groups.emit(out);
}

// Extra-budget revenue is booked on the entity's allocation of the row's ledger account, under
// whatever code the city hall gave that allocation: the books' rows of an account the file
// names meet the file's row there, under the file's code.
bool ExtraBudgetRevenue(const dataset::Dataset& ds) {
  return FieldText(ds, "CODRE").starts_with("9999") && !FieldText(ds, "BALCO").empty();
}

void CompareRevenue(TFrmChekInc& form, Comparison& out) {
  Sums sums;
  std::map<std::string, std::string> codeOfAccount;
  auto key = [](const dataset::Dataset& ds) { return Key(ds, {"CODRE", "BALCO"}); };
  ForEachRow(form.Ent_Rec, [&](auto& ds) {
    sums[key(ds)].first += Amount(ds, "VAREC_ACUMULADO");
    if (ExtraBudgetRevenue(ds))
      codeOfAccount.emplace(FieldText(ds, "BALCO"), FieldText(ds, "CODRE"));
  });
  // The screen leaves the 1723 codes out of the file side; they are listed here, apart.
  dataset::Dataset transfers;
  form.Files().load(transfers, interchange::kSummaryFile,
                    "CODRE='1723*' And Mes=" + std::to_string(form.Month()));
  ForEachRow(transfers, [&](auto& ds) { sums[key(ds)].first += Amount(ds, "VAREC_ACUMULADO"); });
  ForEachRow(form.cdsReceita, [&](auto& ds) {
    auto file = codeOfAccount.find(FieldText(ds, "BALCO"));
    const std::string group =
        file == codeOfAccount.end() ? key(ds) : file->second + " " + file->first;
    sums[group].second += Amount(ds, "VAREC");
  });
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
