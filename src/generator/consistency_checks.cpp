/*
 * Builds the problems-file lines for two check groups. The patrimonial checks list extra
 * allocations without a BALCO, and extras whose BALCO appears only on the revenue side or only on
 * the expenditure side. The balance checks take each allocation's budget and monthly movements
 * from allocationMonths and accumulate them month by month. After each month they list negative
 * balances, liquidations above commitments and payments above liquidations. Each finding is a
 * blank line, the problem, one line per offending row, then its closing lines; a check that
 * matches nothing adds no line.
 */
#include "generator/consistency_checks.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "generator/allocation_months.h"
#include "platform/text/number_format.h"

namespace incorpora::generator {
namespace {

// Rows of a query, each with its own finding line; nothing when the query returns no row.
void addFinding(Findings& out, db::ResultSet rows, const std::string& problem,
                const std::function<std::string(const db::Row&)>& line,
                const std::vector<std::string>& closing) {
  // Taking the first row here decides whether the header is written; the do-while then prints that
  // same row before advancing.
  if (!rows.next()) return;
  out.push_back("");
  out.push_back(problem);
  do {
    out.push_back(line(rows.row()));
  } while (rows.next());
  out.insert(out.end(), closing.begin(), closing.end());
}

void unaccountedExtras(db::Connection& db, Findings& out) {
  // Both queries LEFT JOIN their name table, so an extra whose code has no name row is still
  // listed.
  addFinding(out,
             db.query("SELECT DESDIS.FICHA,DESDIS.CODLO,TABUNIDADE.NOME FROM DESDIS LEFT JOIN "
                      "TABUNIDADE ON TABUNIDADE.CODLO=DESDIS.CODLO WHERE DESDIS.EXTRA='S' AND "
                      "(BALCO='' OR BALCO IS NULL)"),
             "PROBLEMA: CÓDIGO PATRIMONIAL DAS SEGUINTES FICHAS EXTRAS DA DESPESA NÃO FORAM "
             "ENCONTRADOS",
             [](const db::Row& r) {
               return "FICHA:" + r["FICHA"].asText() + " - " + r["CODLO"].asText() + " " +
                      r["NOME"].asText();
             },
             {"SOLUÇÃO: ENTRE ALTERANDO AS FICHAS EXTRAS DA DESPESA ACIMA RELACIONADAS E "
              "ESPECIFIQUE O CÓDIGO PATRIMONIAL"});
  addFinding(out,
             db.query("SELECT RECDIS.FICHA,RECDIS.CODRE, RECTAB.NOMRE FROM RECDIS LEFT JOIN "
                      "RECTAB ON RECTAB.CODRE=RECDIS.CODRE WHERE RECDIS.EXTRA='S' AND "
                      "(RECDIS.BALCO='' OR RECDIS.BALCO IS NULL)"),
             "PROBLEMA: CÓDIGO PATRIMONIAL DAS SEGUINTES FICHAS EXTRAS DA RECEITA NÃO FORAM "
             "ENCONTRADOS",
             [](const db::Row& r) {
               return "FICHA " + r["FICHA"].asText() + " - " + r["CODRE"].asText() + " " +
                      r["NOMRE"].asText();
             },
             {"SOLUÇÃO: ENTRE ALTERANDO AS FICHAS EXTRAS DA RECEITA ACIMA RELACIONADAS E "
              "ESPECIFIQUE O CÓDIGO PATRIMONIAL"});
}

// Each half keeps every extra of one side with whatever the other side holds under the same BALCO,
// so an unmatched extra carries null columns for the other side; accounts beginning 3211, 3237 or
// 3139 are left out. UNION drops identical rows, so a pair matched from both halves appears once.
constexpr const char* kPairing =
    "SELECT A.FICHA AS FICHAREC, A.CODRE, D.NOMRE, A.BALCO AS BALCORECDIS, B.FICHA AS FICHADES, "
    "B.CODLO, C.NOME, B.BALCO AS BALCODESDIS FROM RECDIS A LEFT JOIN DESDIS B ON A.BALCO=B.BALCO "
    "LEFT JOIN TABUNIDADE C ON C.CODLO=B.CODLO LEFT JOIN RECTAB D ON D.CODRE=A.CODRE WHERE "
    "A.EXTRA ='S' AND A.BALCO NOT LIKE '3211%' AND A.BALCO NOT LIKE '3237%' AND A.BALCO NOT LIKE "
    "'3139%' UNION SELECT A.FICHA, A.CODRE, D.NOMRE, A.BALCO, B.FICHA, B.CODLO, C.NOME, B.BALCO "
    "FROM DESDIS B LEFT JOIN RECDIS A ON A.BALCO=B.BALCO LEFT JOIN TABUNIDADE C ON "
    "C.CODLO=B.CODLO LEFT JOIN RECTAB D ON D.CODRE=A.CODRE WHERE B.EXTRA ='S' AND B.BALCO NOT "
    "LIKE '3211%' AND B.BALCO NOT LIKE '3237%' AND B.BALCO NOT LIKE '3139%' ";

void unpairedExtras(db::Connection& db, Findings& out) {
  std::vector<db::Row> rows;
  // Kept in memory because both lists below walk the same result.
  for (auto rs = db.query(kPairing); rs.next();) rows.push_back(rs.row());
  auto listWhere = [&](const char* emptyColumn, const std::string& problem,
                       const std::function<std::string(const db::Row&)>& line,
                       const std::string& solution) {
    bool any = false;
    for (const db::Row& r : rows) {
      // Only rows whose named other-side BALCO reads as empty text are listed.
      if (!r[emptyColumn].asText().empty()) continue;
      // The blank line and the problem go out at the first listed row only, so a list with no rows
      // writes nothing, not even its solution.
      if (!any) out.insert(out.end(), {"", problem});
      any = true;
      out.push_back(line(r));
    }
    if (any) out.push_back(solution);
  };
  // BALCODESDIS empty: revenue extras with no expenditure extra under their BALCO.
  listWhere(
      "BALCODESDIS",
      "PROBLEMA: CÓDIGO PATRIMONIAL ENCONTRADO NAS EXTRAS DA RECEITA E NÃO ENCONTRADO NAS DA "
      "DESPESA",
      [](const db::Row& r) {
        return "FICHA:" + r["FICHAREC"].asText() + " - " + r["CODRE"].asText() + " " +
               r["NOMRE"].asText() + " " + r["BALCORECDIS"].asText();
      },
      "SOLUÇÃO: ENCONTRE A FICHA DA DESPESA CORRESPONDENTE E ESPECIFIQUE O MESMO CODIGO "
      "PATRIMONIAL PARA ELA.");
  // BALCORECDIS empty: expenditure extras with no revenue extra under their BALCO.
  listWhere(
      "BALCORECDIS",
      "PROBLEMA: CÓDIGO PATRIMONIAL ENCONTRADO NAS EXTRAS DA DESPESA E NÃO ENCONTRADO NAS DA "
      "RECEITA",
      [](const db::Row& r) {
        return "FICHA:" + r["FICHADES"].asText() + " - " + r["CODLO"].asText() + " " +
               r["NOME"].asText() + " " + r["BALCODESDIS"].asText();
      },
      "SOLUÇÃO: ENCONTRE A FICHA DA RECEITA CORRESPONDENTE E ESPECIFIQUE O MESMO CODIGO "
      "PATRIMONIAL PARA ELA.");
}

// An allocation's amounts accumulated from 1 January to a month's end.
struct Balance {
  std::int64_t ficha = 0;
  text::Currency available;  // budget plus amendments less commitments
  text::Currency committed;
  text::Currency liquidated;
  text::Currency paid;
};

// Two decimals with thousand grouping, as formatFloat reads the pattern.
std::string money(text::Currency amount) { return text::formatFloat("#,0.00", amount); }

// The lines of the allocations breaking a rule; nothing when none does.
void addFinding(Findings& out, const std::vector<Balance>& balances,
                const std::function<bool(const Balance&)>& breaks, const std::string& problem,
                const std::function<std::string(const Balance&)>& line,
                const std::vector<std::string>& closing) {
  // The first offender decides whether the header goes out; the loop restarts at it, so it is
  // tested twice but listed once.
  auto first = std::find_if(balances.begin(), balances.end(), breaks);
  if (first == balances.end()) return;
  out.push_back("");
  out.push_back(problem);
  for (auto b = first; b != balances.end(); ++b)
    if (breaks(*b)) out.push_back(line(*b));
  out.insert(out.end(), closing.begin(), closing.end());
}

// Runs the three rules over balances already accumulated to the end of month; the closing text
// names that month's last day.
void monthBalances(const std::vector<Balance>& balances, int year, int month, Findings& out) {
  std::string p = std::to_string(month);
  std::string fimText = text::Date{year, month, text::Date::daysInMonth(year, month)}.dmy('.');
  // A balance below zero means more was committed than the budget plus amendments.
  addFinding(
      out, balances, [](const Balance& b) { return b.available < text::Currency(); },
      "PROBLEMA: AS SEGUINTES FICHAS DE DESPESA ESTÃO COM SEU SALDO NEGATIVO NO FINAL DO MÊS " + p,
      [](const Balance& b) {
        return "FICHA:" + std::to_string(b.ficha) + " - SALDO=" + money(b.available);
      },
      {"FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO SE ALTERA DATAS DE DECRETOS "
       "FEITOS DENTRO DO MÊS E DEPOIS ALTERADOS PARA MESES SEGUINTES",
       "SOLUÇÃO: TIRE O BALANCETE DA DESPESA ATÉ " + fimText + " E ANALISE A SITUAÇÃO"});
  addFinding(
      out, balances, [](const Balance& b) { return b.committed < b.liquidated; },
      "PROBLEMA: AS SEGUINTES FICHAS DE DESPESA ESTÃO COM O VALOR ACUMULADO LIQUIDADO "
      "MAIOR QUE O EMPENHADO ACUMULADO NO FINAL DO MÊS " +
          p,
      [](const Balance& b) {
        return "FICHA:" + std::to_string(b.ficha) + " - EMPENHADO=" + money(b.committed) +
               " - LIQUIDADO=" + money(b.liquidated);
      },
      {"FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO A DATA DE LIQUIDAÇÃO É MENOR "
       "QUE A DATA DO EMPENHO",
       "SOLUÇÃO: TIRE A SITUAÇÃO DO EMPENHO DA FICHA ATÉ " + fimText +
           " E ANALISE QUAL O EMPENHO ESTÁ COM O VALOR LIQUIDADO MAIOR QUE O EMPENHADO"});
  addFinding(
      out, balances, [](const Balance& b) { return b.liquidated < b.paid; },
      "PROBLEMA: AS SEGUINTES FICHAS DE DESPESA ESTÃO COM O VALOR ACUMULADO PAGO MAIOR "
      "QUE O LIQUIDADO ACUMULADO NO FINAL DO MÊS " +
          p,
      [](const Balance& b) {
        return "FICHA:" + std::to_string(b.ficha) + " - LIQUIDADO=" + money(b.liquidated) +
               " - PAGO=" + money(b.paid);
      },
      {"FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO A DATA DE PAGAMENTO É MENOR "
       "QUE A DATA DA LIQUIDAÇÃO",
       "SOLUÇÃO: TIRE A SITUAÇÃO DO EMPENHO DA FICHA ATÉ " + fimText +
           " E ANALISE QUAL O EMPENHO ESTÁ COM O VALOR PAGO MAIOR QUE O LIQUIDADO"});
}

}  // namespace

// Missing accounts are listed before unpaired ones.
Findings patrimonialCodeFindings(db::Connection& db) {
  Findings out;
  unaccountedExtras(db, out);
  unpairedExtras(db, out);
  return out;
}

// Reads months 1..months of the year itself, then checks as the overload below does.
Findings monthlyBalanceFindings(db::Connection& db, int year, int months) {
  return monthlyBalanceFindings(db, YearSums(db, {}, year, months));
}

Findings monthlyBalanceFindings(db::Connection& db, const YearSums& read) {
  const int year = read.year(), months = read.lastMonth();
  auto allocations = allocationMonths(db, read);
  // In FICHA order, as the rows of a grouping by FICHA come.
  std::vector<Balance> balances;
  // Balances start at the budget with nothing committed. The map walks in ascending FICHA, and the
  // loop below walks it in the same order, so balances[i] always pairs with the i-th allocation.
  for (const auto& [ficha, allocation] : allocations)
    balances.push_back({ficha, allocation.budget, {}, {}, {}});
  Findings out;
  for (int month = 1; month <= months; ++month) {
    std::size_t i = 0;
    for (const auto& [ficha, allocation] : allocations) {
      const MonthMovements& moved = allocation.months[month - 1];
      Balance& b = balances[i++];
      // Amendments raise the balance and commitments lower it; liquidations and payments leave it
      // alone. A budget of 1000, with 200 amended and 300 committed in January, gives 900 at
      // January's end.
      b.available += moved.amended - moved.committed;
      b.committed += moved.committed;
      b.liquidated += moved.liquidated;
      b.paid += moved.paid;
    }
    // Checking after each month reports a month's problem even when later months clear it; the
    // lines come in month order.
    monthBalances(balances, year, month, out);
  }
  return out;
}

}  // namespace incorpora::generator
