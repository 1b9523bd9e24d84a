/*
 * Exercises the generator's consistency checks on fixture databases and the writer of the problems
 * file. Findings are vectors of lines: each problem block opens with an empty line, then a
 * "PROBLEMA:" line, its "FICHA:" lines, and "FATO GERADOR:" and "SOLUÇÃO:" lines where the rule
 * has them. Clean books give nothing; each Breakage variant trips only its own rule, in the months
 * it covers. The extras check pairs revenue and expense extras by patrimonial code, and
 * writeProblemsFile's exact bytes are checked.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/problems_file.h"
#include "generator/consistency_checks.h"
#include "support/entity_database.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

using generator::Findings;
using scenario::Breakage;

TEST(GeneratorChecks, ConsistentBooksHaveNothingToReport) {
  auto db = freshEntityDatabase();
  EXPECT_EQ(generator::patrimonialCodeFindings(*db), Findings{});
  EXPECT_EQ(generator::monthlyBalanceFindings(*db, 2018, 12), Findings{});
}

// The three headers end in "NO FINAL DO MÊS " so each case appends the month number it expects.
TEST(GeneratorChecks, EachBrokenVariantBreaksExactlyItsRule) {
  const std::string kNegative =
      "PROBLEMA: AS SEGUINTES FICHAS DE DESPESA ESTÃO COM SEU SALDO NEGATIVO NO FINAL DO MÊS ";
  const std::string kLiquidated =
      "PROBLEMA: AS SEGUINTES FICHAS DE DESPESA ESTÃO COM O VALOR ACUMULADO LIQUIDADO MAIOR QUE "
      "O EMPENHADO ACUMULADO NO FINAL DO MÊS ";
  const std::string kPaid =
      "PROBLEMA: AS SEGUINTES FICHAS DE DESPESA ESTÃO COM O VALOR ACUMULADO PAGO MAIOR QUE O "
      "LIQUIDADO ACUMULADO NO FINAL DO MÊS ";
  // months is how many months monthlyBalanceFindings checks; expected is its exact output, blocks
  // included.
  struct Case {
    Breakage breakage;
    int months;
    Findings expected;
  } cases[] = {
      {Breakage::NegativeBalance, 2, {}},
      {Breakage::NegativeBalance,
       3,
       {"", kNegative + "3", "FICHA:5000 - SALDO=-500,00",
        "FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO SE ALTERA DATAS DE DECRETOS FEITOS "
        "DENTRO DO MÊS E DEPOIS ALTERADOS PARA MESES SEGUINTES",
        "SOLUÇÃO: TIRE O BALANCETE DA DESPESA ATÉ 31.03.2018 E ANALISE A SITUAÇÃO"}},
      {Breakage::LiquidatedAboveCommitted,
       6,
       {"", kLiquidated + "4", "FICHA:5000 - EMPENHADO=0,00 - LIQUIDADO=800,00",
        "FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO A DATA DE LIQUIDAÇÃO É MENOR QUE A "
        "DATA DO EMPENHO",
        "SOLUÇÃO: TIRE A SITUAÇÃO DO EMPENHO DA FICHA ATÉ 30.04.2018 E ANALISE QUAL O EMPENHO "
        "ESTÁ COM O VALOR LIQUIDADO MAIOR QUE O EMPENHADO",
        "", kLiquidated + "5", "FICHA:5000 - EMPENHADO=0,00 - LIQUIDADO=800,00",
        "FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO A DATA DE LIQUIDAÇÃO É MENOR QUE A "
        "DATA DO EMPENHO",
        "SOLUÇÃO: TIRE A SITUAÇÃO DO EMPENHO DA FICHA ATÉ 31.05.2018 E ANALISE QUAL O EMPENHO "
        "ESTÁ COM O VALOR LIQUIDADO MAIOR QUE O EMPENHADO"}},
      {Breakage::PaidAboveLiquidated,
       3,
       {"", kPaid + "3", "FICHA:5000 - LIQUIDADO=0,00 - PAGO=800,00",
        "FATO GERADOR: ESSE PROBLEMA GERALMENTE OCORRE QUANDO A DATA DE PAGAMENTO É MENOR QUE A "
        "DATA DA LIQUIDAÇÃO",
        "SOLUÇÃO: TIRE A SITUAÇÃO DO EMPENHO DA FICHA ATÉ 31.03.2018 E ANALISE QUAL O EMPENHO "
        "ESTÁ COM O VALOR PAGO MAIOR QUE O LIQUIDADO"}},
  };
  // NegativeBalance finds nothing through February and only March over three months;
  // LiquidatedAboveCommitted over six months reports April and May but not June. Each SOLUÇÃO date
  // is the last day of the reported month, e.g. 30.04.2018.
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.breakage));
    SCOPED_TRACE(c.months);
    // A fresh database per case keeps breakages from adding up.
    auto db = freshEntityDatabase(c.breakage);
    EXPECT_EQ(generator::monthlyBalanceFindings(*db, 2018, c.months), c.expected);
    // Balance breakages must leave the patrimonial-code check empty.
    EXPECT_EQ(generator::patrimonialCodeFindings(*db), Findings{});
  }
}

TEST(GeneratorChecks, ExtraWithoutPatrimonialCodeIsListed) {
  auto db = freshEntityDatabase(Breakage::ExtraWithoutPatrimonialCode);
  EXPECT_EQ(generator::patrimonialCodeFindings(*db),
            (Findings{"",
                      "PROBLEMA: CÓDIGO PATRIMONIAL DAS SEGUINTES FICHAS EXTRAS DA DESPESA NÃO "
                      "FORAM ENCONTRADOS",
                      "FICHA:9090 - 990009 DIVERSOS",
                      "SOLUÇÃO: ENTRE ALTERANDO AS FICHAS EXTRAS DA DESPESA ACIMA RELACIONADAS E "
                      "ESPECIFIQUE O CÓDIGO PATRIMONIAL"}));
  // This breakage must leave all twelve months' balances clean, so it trips only the patrimonial
  // rule.
  EXPECT_EQ(generator::monthlyBalanceFindings(*db, 2018, 12), Findings{});
}

TEST(GeneratorChecks, ExtrasPairByPatrimonialAccountExceptExemptPrefixes) {
  auto db = freshEntityDatabase();
  // Revenue extras 8801 and 8802 share code '9.9.9' but carry different BALCO values; expense
  // extra 8803 gets a third.
  db->execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('9.9.9', 'CAUÇÃO')");
  db->execute(
      "INSERT INTO RECDIS (FICHA, CODRE, EXTRA, BALCO) VALUES (8801, '9.9.9', 'S', "
      "'323701')");
  db->execute(
      "INSERT INTO RECDIS (FICHA, CODRE, EXTRA, BALCO) VALUES (8802, '9.9.9', 'S', "
      "'218899')");
  // The unit is read back so that the expected expense line is built from the database's own CODLO
  // and NOME.
  auto unit = db->queryOne("SELECT FIRST 1 CODLO, NOME FROM TABUNIDADE ORDER BY CODLO");
  db->execute("INSERT INTO DESDIS (FICHA, CODLO, EXTRA, BALCO) VALUES (8803, ?, 'S', '218877')",
              {(*unit)[0]});
  // 8802 and 8803 have no counterpart with the same BALCO on the other side and are listed; 8801,
  // with BALCO '323701', is not listed at all.
  Findings f = generator::patrimonialCodeFindings(*db);
  EXPECT_EQ(f, (Findings{
                   "",
                   "PROBLEMA: CÓDIGO PATRIMONIAL ENCONTRADO NAS EXTRAS DA RECEITA E NÃO "
                   "ENCONTRADO NAS DA DESPESA",
                   "FICHA:8802 - 9.9.9 CAUÇÃO 218899",
                   "SOLUÇÃO: ENCONTRE A FICHA DA DESPESA CORRESPONDENTE E ESPECIFIQUE O MESMO "
                   "CODIGO PATRIMONIAL PARA ELA.",
                   "",
                   "PROBLEMA: CÓDIGO PATRIMONIAL ENCONTRADO NAS EXTRAS DA DESPESA E NÃO "
                   "ENCONTRADO NAS DA RECEITA",
                   "FICHA:8803 - " + (*unit)[0].asText() + " " + (*unit)[1].asText() + " 218877",
                   "SOLUÇÃO: ENCONTRE A FICHA DA RECEITA CORRESPONDENTE E ESPECIFIQUE O MESMO "
                   "CODIGO PATRIMONIAL PARA ELA.",
               }));
}

// Each line is followed by CR LF and every accented letter of "SOLUÇÃO: Ç" becomes one byte, so
// the empty first line becomes "\r\n".
TEST(GeneratorChecks, ProblemsFileIsWindows1252WithCrLf) {
  auto file = scratchDir() / "incorpa.txt";
  writeProblemsFile(file, {"", "SOLUÇÃO: Ç"});
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "\r\nSOLU\xC7\xC3O: \xC7\r\n");
  // Writing an empty list to the same path truncates the file to zero bytes.
  writeProblemsFile(file, {});
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  // A missing parent folder raises std::runtime_error; the folders are not created.
  EXPECT_THROW(writeProblemsFile(scratchDir() / "nao" / "existe" / "x.txt", {}),
               std::runtime_error);
}

}  // namespace
}  // namespace incorpora::testing
