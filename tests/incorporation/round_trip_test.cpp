#include <map>
#include <set>

#include <gtest/gtest.h>

#include "incorporation/incorporation_fixture.h"
#include "incorporation/run/booked_stages.h"

namespace incorpora::testing {
namespace {

constexpr int kEntity = 2;

using Lines = std::vector<std::string>;
// What the books hold for the entity, by name.
using Books = std::map<std::string, Lines>;

// Sums per allocation and per day and account, zero groups left out: an undo zeroes rows and
// reverses deposits with new orders rather than deleting.
constexpr std::pair<const char*, const char*> kSums[] = {
    {"situação por ficha",
     "SELECT A.FICHA, SUM(A.VADEM), SUM(A.VALIQ), SUM(A.VAPAG) FROM CALCULA_SITUACAO('2018-12-31') "
     "A JOIN DESDIS F ON F.FICHA = A.FICHA WHERE F.EMPRESA = ? GROUP BY 1 HAVING SUM(A.VADEM) <> "
     "0 OR SUM(A.VALIQ) <> 0 OR SUM(A.VAPAG) <> 0"},
    {"receita por ficha e mês",
     "SELECT R.FICHA, EXTRACT(MONTH FROM R.DTLAN), SUM(R.VAREC) FROM RECEIT R JOIN RECDIS F ON "
     "F.FICHA = R.FICHA WHERE F.EMPRESA = ? GROUP BY 1, 2 HAVING SUM(R.VAREC) <> 0"},
    {"alterações por ficha e mês",
     "SELECT A.FICHA, EXTRACT(MONTH FROM A.DTLAN), SUM(A.VALOR) FROM DESALD A JOIN DESDIS F ON "
     "F.FICHA = A.FICHA WHERE F.EMPRESA = ? GROUP BY 1, 2 HAVING SUM(A.VALOR) <> 0"},
    {"depósitos por dia e conta",
     "SELECT O.DTLAN, O.CONTA, SUM(O.VALOR) FROM ORDCRE O JOIN DESCON C ON C.CONTA = O.CONTA "
     "WHERE C.EMPRESA = ? GROUP BY 1, 2 HAVING SUM(O.VALOR) <> 0"},
};

// Every row the run writes for the entity that still carries an amount, each linked row named
// by what it links. The journal is left out: an undo keeps the month's journal rows.
constexpr std::pair<const char*, const char*> kRows[] = {
    {"DESPES",
     "SELECT D.* FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA WHERE F.EMPRESA = ? AND "
     "D.VADEM <> 0"},
    {"DESLIQ",
     "SELECT D.FICHA, D.TPEM, D.DATAE AS EMPENHO, D.VADEM AS EMPENHADO, L.* FROM DESLIQ L JOIN "
     "DESPES D ON D.PKEMP = L.PKEMP JOIN DESDIS F ON F.FICHA = D.FICHA WHERE F.EMPRESA = ? AND "
     "L.VADEM <> 0"},
    {"DESSUB",
     "SELECT D.FICHA, D.TPEM, D.DATAE AS EMPENHO, D.VADEM AS EMPENHADO, S.* FROM DESSUB S JOIN "
     "DESPES D ON D.PKEMP = S.PKEMP JOIN DESDIS F ON F.FICHA = D.FICHA WHERE F.EMPRESA = ? AND "
     "S.VADEM <> 0"},
    {"ORDPAG", "SELECT O.* FROM ORDPAG O WHERE O.EMPRESA = ? AND O.VALOR <> 0"},
    {"SUBORD",
     "SELECT D.FICHA, D.DATAE AS EMPENHO, S.NUMSUB, S.VADEM, O.DTPAG, O.VALOR, O.COMP, L.COMP AS "
     "LIGADA FROM SUBORD L JOIN DESSUB S ON S.PKEMP = L.PKEMP AND S.NUMSUB = L.NUMSUB JOIN DESPES "
     "D ON D.PKEMP = S.PKEMP JOIN DESDIS F ON F.FICHA = D.FICHA JOIN ORDPAG O ON O.ORDPG = "
     "L.ORDPG WHERE F.EMPRESA = ?"},
    {"CHEQORD",
     "SELECT O.DTPAG, O.VALOR AS ORDEM, C.* FROM CHEQORD C JOIN ORDPAG O ON O.ORDPG = C.ORDPG "
     "WHERE O.EMPRESA = ? AND O.VALOR <> 0"},
    {"RECEIT",
     "SELECT R.* FROM RECEIT R JOIN RECDIS F ON F.FICHA = R.FICHA WHERE F.EMPRESA = ? AND "
     "R.VAREC <> 0"},
    {"DESALD",
     "SELECT A.* FROM DESALD A JOIN DESDIS F ON F.FICHA = A.FICHA WHERE F.EMPRESA = ? AND "
     "A.VALOR <> 0"},
};

// Keys the database numbers, and the columns that hold them. A carried-over month booked again
// after its undo reuses the commitment's zeroed installments in another order, so installment
// numbers (NUMSUB, PARCELA and the NUMSUBA that points at one) count among them.
const std::set<std::string> kGenerated = {"PKEMP",   "PKEMPA", "PKEMPR",  "NEMPG",
                                          "ORDPG",   "ORDCRE", "NLANC",   "CHEQORD",
                                          "DECRETO", "NUMSUB", "PARCELA", "NUMSUBA"};

class RoundTrip : public IncorporationTest {
 protected:
  void SetUp() override {
    IncorporationTest::SetUp();
    start();
    form_->Stages = std::make_shared<incorporation::BookedStages>(*dm_, ui);
  }

  void incorporate(int month) {
    chooseMonth(month);
    ui = ui::ScriptedUi();
    ui.setStandingAnswer(ui::Answer::Yes);
    form_->btngerarClick();
    ASSERT_TRUE(form_->Incorporated) << month;
  }

  // The "Desincorporar" button on the chosen month, every question answered Yes; `atPump` runs
  // at every check with its count and the step's progress text.
  std::string undo(
      int month,
      std::function<void(int, const std::string&)> atPump = [](int, const std::string&) {}) {
    chooseMonth(month);
    ui = ui::ScriptedUi();
    ui.setStandingAnswer(ui::Answer::Yes);
    ui.onProcessEvents([this, atPump](int n) { atPump(n, step()); });
    // The trigger is switched by DDL, which an attachment holding statements on it would block.
    db_.reset();
    form_->Button1Click();
    db_ = std::make_unique<db::Connection>(clientLibrary(), embedded(yearlyDatabaseFile()));
    return ui.lines().back();
  }

  std::string step() const {
    for (auto it = ui.transcript().rbegin(); it != ui.transcript().rend(); ++it)
      if (it->kind == ui::TranscriptEntry::Kind::Wait) return it->wait.status;
    return "";
  }

  Books books() {
    Books out;
    for (const auto& [name, sql] : kSums) out[name] = lines(sql, {});
    for (const auto& [name, sql] : kRows) out[name] = lines(sql, kGenerated);
    return out;
  }

  Lines lines(const char* sql, const std::set<std::string>& skipped) {
    Lines out;
    for (db::ResultSet rs = db_->query(sql, {kEntity}); rs.next();) {
      std::string line;
      for (std::size_t i = 0; i < rs.columns().size(); ++i)
        if (!skipped.contains(rs.columns()[i].alias))
          line += rs.columns()[i].alias + "=" + (rs[i].isNull() ? "-" : rs[i].asText()) + " ";
      out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string lock() {
    auto row = db_->queryOne("SELECT TRAVA FROM TABEMPRESA WHERE EMPRESA = ?", {kEntity});
    return (*row)[0].isNull() ? "-" : (*row)[0].asText();
  }
  bool triggerActive() {
    auto row = db_->queryOne(
        "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'TU_VIEWLIQ'");
    return (*row)[0].isNull() || (*row)[0].asInt() == 0;
  }
};

// Table by table, so that a difference names its table.
void ExpectBooks(const Books& actual, const Books& expected, const std::string& when) {
  ASSERT_EQ(actual.size(), expected.size());
  for (const auto& [name, lines] : expected)
    EXPECT_EQ(actual.at(name), lines) << name << ", " << when;
}

const std::string kDone = "[Atenção] Desincorporação efetuada com sucesso!";
const std::string kCancelled = "[CANCELADA!!!] Desincorporação cancelada pelo usuário!";

// Months 1 and 2 booked; March booked, undone and booked again. An undo leaves the books of the
// month before; a cancel confirmed in any of its steps leaves them as they were.
TEST_F(RoundTrip, UndoingAMonthGivesBackTheBooksBeforeItAndBookingItAgainTheBooksOfItsRun) {
  incorporate(1);
  incorporate(2);
  const Books february = books();
  ASSERT_FALSE(february.at("DESPES").empty());
  ASSERT_FALSE(february.at("receita por ficha e mês").empty());

  incorporate(3);
  const Books march = books();
  ASSERT_NE(march, february);
  const std::string lockAfterMarch = lock();

  // The steps that check for a cancel, in their order.
  std::vector<std::string> steps;
  EXPECT_EQ(undo(3,
                 [&](int, const std::string& text) {
                   if (steps.empty() || steps.back() != text) steps.push_back(text);
                 }),
            kDone);
  ExpectBooks(books(), february, "março desincorporado");
  EXPECT_TRUE(triggerActive());
  EXPECT_EQ(lock(), lockAfterMarch);
  for (const char* text : {"Estornando Pgtos", "Zerando Parcelas [+]", "Zerando Liquidações [+]",
                           "Zerando Empenhos [-]", "Zerando Liquidações [-]",
                           "Zerando Parcelas [-]", "Zerando Decretos..", "Zerando Receitas"})
    EXPECT_NE(std::find(steps.begin(), steps.end(), text), steps.end()) << text;

  incorporate(3);
  ExpectBooks(books(), march, "março incorporado de novo");

  // Cancelled at the first check of each step.
  for (const std::string& text : steps) {
    bool pressed = false;
    std::string last = undo(3, [&](int, const std::string& now) {
      if (now == text && !pressed) {
        form_->BtnCancelar.Tag = 1;
        pressed = true;
      }
    });
    EXPECT_EQ(last, kCancelled) << text;
    ExpectBooks(books(), march, "cancelado em " + text);
    EXPECT_TRUE(triggerActive()) << text;
    EXPECT_EQ(lock(), lockAfterMarch) << text;
  }
}

// Cancel pressed during an undo is a request its next check asks about: the form stays open, its
// buttons come back, and a request left from an earlier undo is not taken for a new one.
TEST_F(RoundTrip, CancelDuringAnUndoIsARequestAndTheFormStaysOpen) {
  bool closed = false;
  form_->OnClose = [&] { closed = true; };
  incorporate(1);
  const Books january = books();
  bool disabled = false;
  EXPECT_EQ(undo(1,
                 [&](int, const std::string& text) {
                   if (text != "Estornando Pgtos" || disabled) return;
                   disabled = !form_->Button1.Enabled && !form_->BtnGerar.Enabled;
                   form_->btncancelarClick();
                 }),
            kCancelled);
  EXPECT_TRUE(disabled);
  EXPECT_FALSE(closed);
  EXPECT_TRUE(form_->Button1.Enabled);
  EXPECT_TRUE(form_->BtnGerar.Enabled);
  ExpectBooks(books(), january, "cancelado");

  ASSERT_EQ(form_->BtnCancelar.Tag, 1);
  EXPECT_EQ(undo(1), kDone);
  for (const std::string& line : ui.lines()) EXPECT_EQ(line.find("Cancelar"), std::string::npos);
  EXPECT_FALSE(closed);
}

}  // namespace
}  // namespace incorpora::testing
