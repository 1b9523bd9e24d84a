#include "generator/consistency_checks.h"

#include <functional>
#include <stdexcept>

#include "platform/text/number_format.h"

namespace incorpora::generator {
namespace {

std::string money(const db::Value& v) { return text::formatFloat("#,0.00", v.asCurrency()); }

// Rows of a query, each with its own finding line; nothing when the query returns no row.
void addFinding(Findings& out, db::ResultSet rows, const std::string& problem,
                const std::function<std::string(const db::Row&)>& line,
                const std::vector<std::string>& closing) {
  if (!rows.next()) return;
  out.push_back("");
  out.push_back(problem);
  do {
    out.push_back(line(rows.row()));
  } while (rows.next());
  out.insert(out.end(), closing.begin(), closing.end());
}

void unaccountedExtras(db::Connection& db, Findings& out) {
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
  for (auto rs = db.query(kPairing); rs.next();) rows.push_back(rs.row());
  auto listWhere = [&](const char* emptyColumn, const std::string& problem,
                       const std::function<std::string(const db::Row&)>& line,
                       const std::string& solution) {
    bool any = false;
    for (const db::Row& r : rows) {
      if (!r[emptyColumn].asText().empty()) continue;
      if (!any) out.insert(out.end(), {"", problem});
      any = true;
      out.push_back(line(r));
    }
    if (any) out.push_back(solution);
  };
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

constexpr const char* kNegativeBalance =
    "SELECT a.ficha,SUM(DOTAC)+SUM(ALTDO)-SUM(EMPATUAL)SALDO FROM DESPESA_NIVEL(?,?) A  GROUP BY "
    "A.FICHA HAVING CAST(SUM(DOTAC)+SUM(ALTDO)-SUM(EMPATUAL) AS NUMERIC(14,2))<0";
constexpr const char* kLiquidatedAboveCommitted =
    "SELECT a.ficha,SUM(EMPATUAL) VADEM,SUM(LIQATUAL) VALIQ, SUM(PAGOATUAL) VAPAG FROM "
    "DESPESA_NIVEL(?,?) A  GROUP BY A.FICHA HAVING CAST(SUM(EMPATUAL)-SUM(LIQATUAL) AS "
    "NUMERIC(14,2))<0";
constexpr const char* kPaidAboveLiquidated =
    "SELECT a.ficha,SUM(EMPATUAL) VADEM,SUM(LIQATUAL) VALIQ, SUM(PAGOATUAL) VAPAG FROM "
    "DESPESA_NIVEL(?,?) A  GROUP BY A.FICHA HAVING CAST(SUM(LIQATUAL)-SUM(PAGOATUAL) AS "
    "NUMERIC(14,2))<0";

void monthBalances(db::Connection& db, int year, int month, Findings& out) {
  text::Date ini{year, 1, 1};
  text::Date fim{year, month, text::Date::daysInMonth(year, month)};
  std::string p = std::to_string(month);
  std::string fimText = fim.dmy('.');
  addFinding(out, db.query(kNegativeBalance, {ini, fim}),
             "PROBLEMA: AS SEGUINTES FICHAS DE DESPESA ESTÃO COM SEU SALDO NEGATIVO NO FINAL DO "
             "MÊS " +
                 p,
             [](const db::Row& r) {
               return "FICHA:" + r["FICHA"].asText() + " - SALDO=" + money(r["SALDO"]);
             },
             {"FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO SE ALTERA DATAS DE DECRETOS "
              "FEITOS DENTRO DO MÊS E DEPOIS ALTERADOS PARA MESES SEGUINTES",
              "SOLUÇÃO: TIRE O BALANCETE DA DESPESA ATÉ " + fimText + " E ANALISE A SITUAÇÃO"});
  addFinding(out, db.query(kLiquidatedAboveCommitted, {ini, fim}),
             "PROBLEMA: AS SEGUINTES FICHAS DE DESPESA ESTÃO COM O VALOR ACUMULADO LIQUIDADO "
             "MAIOR QUE O EMPENHADO ACUMULADO NO FINAL DO MÊS " +
                 p,
             [](const db::Row& r) {
               return "FICHA:" + r["FICHA"].asText() + " - EMPENHADO=" + money(r["VADEM"]) +
                      " - LIQUIDADO=" + money(r["VALIQ"]);
             },
             {"FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO A DATA DE LIQUIDAÇÃO É MENOR "
              "QUE A DATA DO EMPENHO",
              "SOLUÇÃO: TIRE A SITUAÇÃO DO EMPENHO DA FICHA ATÉ " + fimText +
                  " E ANALISE QUAL O EMPENHO ESTÁ COM O VALOR LIQUIDADO MAIOR QUE O EMPENHADO"});
  addFinding(out, db.query(kPaidAboveLiquidated, {ini, fim}),
             "PROBLEMA: AS SEGUINTES FICHAS DE DESPESA ESTÃO COM O VALOR ACUMULADO PAGO MAIOR "
             "QUE O LIQUIDADO ACUMULADO NO FINAL DO MÊS " +
                 p,
             [](const db::Row& r) {
               return "FICHA:" + r["FICHA"].asText() + " - LIQUIDADO=" + money(r["VALIQ"]) +
                      " - PAGO=" + money(r["VAPAG"]);
             },
             {"FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO A DATA DE PAGAMENTO É MENOR "
              "QUE A DATA DA LIQUIDAÇÃO",
              "SOLUÇÃO: TIRE A SITUAÇÃO DO EMPENHO DA FICHA ATÉ " + fimText +
                  " E ANALISE QUAL O EMPENHO ESTÁ COM O VALOR PAGO MAIOR QUE O LIQUIDADO"});
}

}  // namespace

Findings patrimonialCodeFindings(db::Connection& db) {
  Findings out;
  unaccountedExtras(db, out);
  unpairedExtras(db, out);
  return out;
}

Findings monthlyBalanceFindings(db::Connection& db, int year, int months) {
  Findings out;
  for (int month = 1; month <= months; ++month) monthBalances(db, year, month, out);
  return out;
}

}  // namespace incorpora::generator
