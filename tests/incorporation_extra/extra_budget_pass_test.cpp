#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "incorporation/incorporation_fixture.h"
#include "incorporation/packet_edits.h"
#include "incorporation/run/booked_stages.h"
#include "platform/dataset/packet.h"

namespace incorpora::testing {
namespace {

using Amounts = std::map<std::string, text::Currency>;  // by BALCO

constexpr const char* kExtraRows =
    "(CODLO = '99*' OR CODRE = '9999*') AND (MES=%d) AND (BALCO<>'32110*') and (BALCO<>'3237*')";

class ExtraBudgetPass : public IncorporationTest {
 protected:
  void SetUp() override {
    IncorporationTest::SetUp();
    start();
    form_->Stages = std::make_shared<incorporation::BookedStages>(*dm_, ui);
    summary = dataset::loadPacket(folder / "arquivos" / "INCORPA.XML");
  }

  void incorporate(int month) {
    ui = ui::ScriptedUi({"sim"});
    ui.setStandingAnswer(ui::Answer::No);
    chooseMonth(month);
    form_->btngerarClick();
  }

  // The file's extra-budget rows of the month.
  void filterMonth(int month) {
    char filter[160];
    std::snprintf(filter, sizeof filter, kExtraRows, month);
    summary.setFilter(filter);
    summary.setFiltered(true);
  }

  Amounts filePaid(int month) {
    filterMonth(month);
    Amounts out;
    for (summary.first(); !summary.eof(); summary.next())
      if (!summary.value("CODLO").asText().empty())
        out[summary.value("BALCO").asText()] += summary.value("VAPAG_ACUMULADO").asCurrency();
    std::erase_if(out, [](const auto& kv) { return kv.second.isZero(); });
    return out;
  }

  Amounts fileRevenue(int month) {
    filterMonth(month);
    Amounts out;
    for (summary.first(); !summary.eof(); summary.next())
      if (!summary.value("CODRE").asText().empty())
        out[summary.value("BALCO").asText()] += summary.value("VAREC").asCurrency();
    std::erase_if(out, [](const auto& kv) { return kv.second.isZero(); });
    return out;
  }

  static text::Date monthEnd(int month) {
    return {2018, month, text::Date::daysInMonth(2018, month)};
  }

  // Paid up to the month's end on the entity's extra-budget allocations, per ledger account.
  Amounts booksPaid(int month) {
    Amounts out;
    for (auto rs = db_->query(
             "SELECT D.BALCO, SUM(A.VAPAG) FROM CALCULA_SITUACAO(?) A JOIN DESPES P ON P.PKEMP = "
             "A.PKEMP JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.EMPRESA = 2 AND D.EXTRA = 'S' "
             "AND D.BALCO NOT STARTING WITH '3211' AND D.BALCO NOT STARTING WITH '3237' GROUP BY "
             "1 HAVING SUM(A.VAPAG) <> 0",
             {monthEnd(month)});
         rs.next();)
      out[rs[0].asText()] = rs[1].asCurrency();
    return out;
  }

  // The month's revenue on the entity's extra-budget revenue allocations, per ledger account.
  Amounts booksRevenue(int month) {
    Amounts out;
    for (auto rs = db_->query(
             "SELECT D.BALCO, SUM(R.VAREC) FROM RECEIT R JOIN RECDIS D ON D.FICHA = R.FICHA "
             "WHERE D.EMPRESA = 2 AND D.CODRE STARTING WITH '9999' AND R.DTLAN BETWEEN ? AND ? "
             "GROUP BY 1 HAVING SUM(R.VAREC) <> 0",
             {text::Date{2018, month, 1}, monthEnd(month)});
         rs.next();)
      out[rs[0].asText()] = rs[1].asCurrency();
    return out;
  }

  std::string text(const std::string& sql) {
    auto row = db_->queryOne(sql);
    return row && !(*row)[0].isNull() ? (*row)[0].asText() : "<none>";
  }

  // Every row the pass writes: the bookings of the entity's extra-budget allocations and the
  // registers.
  std::string books() {
    const std::string commitments =
        "SELECT PKEMP FROM DESPES WHERE FICHA IN (SELECT FICHA FROM DESDIS WHERE EMPRESA = 2 AND "
        "EXTRA = 'S')";
    const std::string orders = "SELECT ORDPG FROM SUBORD WHERE PKEMP IN (" + commitments + ")";
    const std::string statements[] = {
        "SELECT * FROM DESPES WHERE PKEMP IN (" + commitments + ")",
        "SELECT * FROM DESLIQ WHERE PKEMP IN (" + commitments + ")",
        "SELECT * FROM DESSUB WHERE PKEMP IN (" + commitments + ")",
        "SELECT * FROM SUBORD WHERE PKEMP IN (" + commitments + ")",
        "SELECT * FROM ORDPAG WHERE ORDPG IN (" + orders + ")",
        "SELECT * FROM CHEQORD WHERE ORDPG IN (" + orders + ")",
        "SELECT * FROM RECEIT WHERE FICHA IN (SELECT FICHA FROM RECDIS WHERE CODRE STARTING WITH "
        "'9999')",
        "SELECT * FROM DESDIS",
        "SELECT * FROM RECDIS",
        "SELECT * FROM RECTAB",
        "SELECT * FROM EXTRA",
        "SELECT * FROM CONPLA_VELU",
        "SELECT * FROM TABUNIDADE"};
    std::string out;
    for (const std::string& sql : statements) {
      out += "# " + sql + "\n";
      for (auto rs = db_->query(sql + " ORDER BY 1, 2"); rs.next();) {
        for (const db::Value& v : rs.row().values()) out += (v.isNull() ? "-" : v.asText()) + "|";
        out += "\n";
      }
    }
    return out;
  }

  dataset::Dataset summary;
};

// Months 1 to 3 in order: per ledger account the entity's extra-budget allocations have paid
// what the file says at every month's end, and each month's revenue is the file's; the item
// the city hall lacked is created once; a re-run of March changes nothing.
TEST_F(ExtraBudgetPass, PaidPerAccountEqualsTheFileEveryMonth) {
  ASSERT_FALSE(filePaid(1).empty());
  ASSERT_TRUE(filePaid(3).contains("218830"));
  ASSERT_EQ(text("SELECT COUNT(*) FROM DESDIS WHERE BALCO = '218830'"), "0");
  for (int month : {1, 2, 3}) {
    incorporate(month);
    // Only the confirmation, the decrees' question, the end and the lock notice: no box about
    // an allocation.
    for (const std::string& line : ui.lines())
      EXPECT_TRUE(line.starts_with("[Confirma a incorporação?]") ||
                  line.starts_with("[Atenção] O Decreto de Nº") ||
                  line.starts_with("[Atenção] FIM DA INCORPORAÇÃO") ||
                  line.starts_with("[SEGURANÇA AUDESP]"))
          << line;
    for (int m = 1; m <= month; ++m) {
      EXPECT_EQ(booksPaid(m), filePaid(m)) << "mês " << m << " depois do mês " << month;
      EXPECT_EQ(booksRevenue(m), fileRevenue(m)) << "mês " << m << " depois do mês " << month;
    }
  }
  filterMonth(3);
  EXPECT_EQ(form_->BAR2.Position, summary.recordCount());
  EXPECT_EQ(text("SELECT COUNT(*) || ' ' || MIN(FICHA) FROM DESDIS WHERE EMPRESA = 2 AND BALCO = "
                 "'218830'"),
            "1 9005");
  EXPECT_EQ(text("SELECT COUNT(*) || ' ' || MIN(FICHA) FROM RECDIS WHERE EMPRESA = 2 AND BALCO = "
                 "'218830'"),
            "1 9006");

  const std::string march = books();
  incorporate(3);
  EXPECT_EQ(books(), march);
}

// An account with several rows in a month, as an allocation with commitments of two categories
// or two revenue codes of one account give them: the account's one commitment pays, and its one
// entry receives, the rows' sum, every month; a re-run changes nothing.
TEST_F(ExtraBudgetPass, AnAccountWithSeveralRowsTakesTheirSum) {
  const auto packet = folder / "arquivos" / "INCORPA.XML";
  duplicateEach(
      packet, [](const dataset::Dataset& r) { return r.value("BALCO").asText() == "218810"; },
      [](dataset::Dataset& r) {
        if (r.value("CODRE").isNull())
          r.setValue("CATEC", "3.3.90.47.01");
        else
          r.setValue("CODRE", r.value("CODRE").asText() + "9");
      });
  summary = dataset::loadPacket(packet);
  for (int month : {1, 2, 3}) {
    incorporate(month);
    EXPECT_EQ(booksPaid(month), filePaid(month)) << "mês " << month;
    EXPECT_EQ(booksRevenue(month), fileRevenue(month)) << "mês " << month;
  }
  ASSERT_FALSE(filePaid(3)["218810"].isZero());
  ASSERT_FALSE(fileRevenue(3)["218810"].isZero());
  const std::string march = books();
  incorporate(3);
  EXPECT_EQ(books(), march);
}

// A month whose revenue became 0 after it was incorporated clears its entry on a re-run.
TEST_F(ExtraBudgetPass, ARevenueThatBecameZeroIsClearedOnARerun) {
  incorporate(1);
  ASSERT_TRUE(booksRevenue(1).contains("218810"));
  const auto packet = folder / "arquivos" / "INCORPA.XML";
  dataset::Dataset rows = dataset::loadPacket(packet);
  for (rows.first(); !rows.eof(); rows.next()) {
    if (rows.value("MES").asInt() != 1 || rows.value("BALCO").asText() != "218810" ||
        rows.value("CODRE").asText().empty())
      continue;
    rows.edit();
    rows.setValue("VAREC", text::Currency{});
    rows.post();
  }
  saveEdited(rows, packet);
  summary = dataset::loadPacket(packet);

  incorporate(1);
  EXPECT_FALSE(fileRevenue(1).contains("218810"));
  EXPECT_EQ(booksRevenue(1), fileRevenue(1));
}

// Two allocations of the entity with the same ledger account: the box, and the first one pays.
TEST_F(ExtraBudgetPass, TwoAllocationsOfAnAccountAreReportedAndTheFirstPays) {
  db_->execute(
      "INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, UNIDADE, BALCO, EXTRA, FICHA_EXTRA) "
      "VALUES (9010, 2, '99', '00', '01', '218810', 'S', 9001)");
  incorporate(1);
  const std::string box =
      "[Atenção] Mais de uma Ficha com as mesmas caractericas encontrada na Prefeitura! | "
      "LOCAL:990001 | FUNCIONAL: | CATEGORIA: | SOLUÇÃO: Na Entidade: 2 da base da Prefeitura "
      "existem 2 fichas com as mesmas caracteristicas.";
  const std::vector<std::string> lines = ui.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.starts_with(box); }),
            1)
      << ::testing::PrintToString(lines);
  EXPECT_EQ(booksPaid(1), filePaid(1));
  EXPECT_EQ(text("SELECT COUNT(*) FROM DESPES WHERE FICHA = 9010"), "0");
}

// An existing item takes the file's name and audit-court account; the same account of another
// company keeps its own.
TEST_F(ExtraBudgetPass, AnExistingItemTakesTheFilesNamesForItsCompanyOnly) {
  db_->execute("UPDATE EXTRA SET DESCRICAO = 'ANTIGO' WHERE EMPRESA = 2 AND BALCO = '218810'");
  db_->execute("UPDATE CONPLA_VELU SET TITCO = 'ANTIGO' WHERE EMPRESA = 2 AND BALCO = '218810'");
  db_->execute(
      "INSERT INTO CONPLA_VELU (BALCO, EMPRESA, TIP, D_C, TITCO) VALUES ('218810', 1, '3', 'D', "
      "'DA PREFEITURA')");
  db_->execute("UPDATE TABUNIDADE SET NOME = 'ANTIGO' WHERE CODLO = '990001'");
  db_->execute("UPDATE DESDIS SET BALCO_TCE = '999999' WHERE FICHA = 9002");
  db_->execute("UPDATE RECDIS SET BALCO_TCE = NULL WHERE FICHA = 9001");
  incorporate(1);
  EXPECT_EQ(text("SELECT DESCRICAO FROM EXTRA WHERE EXTRA = 9001"), "INSS RETIDO");
  EXPECT_EQ(text("SELECT LIST(EMPRESA || ':' || TITCO, ' ') FROM (SELECT * FROM CONPLA_VELU "
                 "WHERE BALCO = '218810' ORDER BY EMPRESA)"),
            "1:DA PREFEITURA 2:INSS RETIDO");
  EXPECT_EQ(text("SELECT NOME FROM TABUNIDADE WHERE CODLO = '990001'"), "INSS RETIDO");
  EXPECT_EQ(text("SELECT BALCO_TCE FROM DESDIS WHERE FICHA = 9002"), "218810101");
  EXPECT_EQ(text("SELECT BALCO_TCE FROM RECDIS WHERE FICHA = 9001"), "218810101");
}

// Each revenue row of the budget pass puts its allocation and code into the status label.
TEST_F(ExtraBudgetPass, TheStatusLabelNamesEachBudgetRevenueRow) {
  std::vector<std::string> expected;
  summary.setFilter("CODLO<>'99*' AND CODRE<>'9999*' AND NOT CODRE='1723*' AND MES=1");
  summary.setFiltered(true);
  for (summary.first(); !summary.eof(); summary.next()) {
    const std::string codre = summary.value("CODRE").asText();
    if (codre.empty()) continue;
    std::string ficha =
        text("SELECT FICHA FROM RECDIS WHERE EMPRESA = 2 AND CODRE = '" + codre + "'");
    expected.push_back("Rec Orçam. Ficha:" + (ficha == "<none>" ? "" : ficha) + " " + codre);
  }
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> shown;
  auto note = [&] {
    const std::string& status = form_->Status.Caption;
    if (status.starts_with("Rec ") && (shown.empty() || shown.back() != status))
      shown.push_back(status);
  };
  form_->OnRepaint = note;
  incorporate(1);
  note();
  EXPECT_EQ(shown, expected);
  EXPECT_FALSE(form_->Status.Visible);
}

// The file's empty audit-court account is written as the file has it, where the allocation had
// another; one that had none keeps none. Of the account's registers the first takes the name.
TEST_F(ExtraBudgetPass, AnEmptyAuditAccountIsTheFilesTextAndTheFirstRegisterIsRenamed) {
  editRows(
      folder / "arquivos" / "INCORPA.XML",
      [](const dataset::Dataset& r) { return r.value("BALCO").asText() == "218810"; },
      [](dataset::Dataset& r) { r.setValue("BALCO_TCE", ""); });
  db_->execute("UPDATE DESDIS SET BALCO_TCE = '999999' WHERE FICHA = 9002");
  db_->execute("UPDATE RECDIS SET BALCO_TCE = NULL WHERE FICHA = 9001");
  db_->execute(
      "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, DESCRICAO) VALUES (9999, 2, '218810', "
      "'SEGUNDO')");
  incorporate(1);
  EXPECT_EQ(text("SELECT '[' || BALCO_TCE || ']' FROM DESDIS WHERE FICHA = 9002"), "[]");
  EXPECT_EQ(text("SELECT BALCO_TCE FROM RECDIS WHERE FICHA = 9001"), "<none>");
  EXPECT_EQ(text("SELECT LIST(EXTRA || ':' || DESCRICAO, ' ') FROM (SELECT * FROM EXTRA WHERE "
                 "BALCO = '218810' ORDER BY EXTRA)"),
            "9001:INSS RETIDO 9999:SEGUNDO");
}

// A revenue row's audit-court account is aligned only in a month with revenue: a month whose
// revenue is 0 leaves the allocation's account as it is, and its expenditure row still aligns.
TEST_F(ExtraBudgetPass, AMonthWithoutRevenueLeavesTheRevenueAuditAccount) {
  editRows(
      folder / "arquivos" / "INCORPA.XML",
      [](const dataset::Dataset& r) {
        return r.value("MES").asInt() == 1 && r.value("BALCO").asText() == "218810";
      },
      [](dataset::Dataset& r) {
        r.setValue("BALCO_TCE", "218810999");
        if (r.value("CODRE").asText().empty()) return;
        r.setValue("VAREC", text::Currency{});
        r.setValue("VAREC_ACUMULADO", text::Currency{});
      });
  summary = dataset::loadPacket(folder / "arquivos" / "INCORPA.XML");
  db_->execute("UPDATE RECDIS SET BALCO_TCE = '218810101' WHERE FICHA = 9001");
  incorporate(1);
  EXPECT_EQ(text("SELECT BALCO_TCE FROM RECDIS WHERE FICHA = 9001"), "218810101");
  EXPECT_EQ(text("SELECT BALCO_TCE FROM DESDIS WHERE FICHA = 9002"), "218810999");
  EXPECT_EQ(booksRevenue(1), fileRevenue(1));
}

}  // namespace
}  // namespace incorpora::testing
