/*
 * Tests the incorporation form's run control with the real stages replaced by RecordingStages,
 * which only log their calls in order. Each test starts the RunControl fixture, picks a month,
 * scripts the answers to the form's questions and clicks the button that starts a run. It then
 * compares the questions and messages shown, the sequence of stage calls, the entity's lock
 * columns and month marks, the verification screens opened and the button states. FailingStages
 * writes in its own transaction and throws, to check that the run rolls back and still does its
 * end-of-run work. The tests also cover cancel requests, refused months and settings that are
 * missing or broken.
 */
#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/month_marks.h"
#include "incorporation/incorporation_fixture.h"
#include "incorporation/packet_edits.h"
#include "platform/dataset/packet.h"
#include "platform/db/transaction.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using incorporation::ProgressBar;
using incorporation::RunContext;
using Lines = std::vector<std::string>;

// Stages that only note, in order, that they were called.
class RecordingStages : public incorporation::RunStages {
 public:
  // Calls are kept in the order the form makes them; tests compare this list to the expected run.
  Lines calls;
  // The `during` hook lets a test act in the middle of a run: check the buttons, press cancel,
  // change a bar or throw.
  std::function<void(const std::string&)> during = [](const std::string&) {};

  void note(const std::string& call) {
    calls.push_back(call);
    // The hook runs after the call is recorded, so a call whose hook throws, such as "journal 2"
    // throwing RunFailed, still appears in `calls`.
    during(call);
  }
  // "sync" is recorded both at the start of a run and in its end-of-run work, so a list ending in
  // "sync" shows that the end-of-run work ran.
  void syncAllocations(RunContext&) override { note("sync"); }
  void raiseNegativeCommitments(RunContext&) override { note("raise"); }
  void incorporateDecrees(RunContext&, ProgressBar&) override { note("decrees"); }
  void annulEarlierCommitments(RunContext&, const dataset::Dataset&) override { note("annul"); }
  void bookBudgetRow(RunContext&, const dataset::Dataset&) override { note("book"); }
  void incorporateExtraBudget(RunContext&, ProgressBar&) override { note("extra"); }
  void incorporateCarriedOver(RunContext&, ProgressBar&) override { note("carried-over"); }
  void incorporateJournal(RunContext&, int month, ProgressBar&) override {
    note("journal " + std::to_string(month));
  }
  void reconcileCreditOrders(RunContext&) override { note("credit orders"); }
};

class RunControl : public IncorporationTest {
 protected:
  // Each start installs a new RecordingStages, so `calls` is empty after every restart of the
  // fixture.
  void start(CityHall cityHall = CityHall::Configured, int months = 3) {
    IncorporationTest::start(cityHall, months);
    stages = std::make_shared<RecordingStages>();
    form_->Stages = stages;
  }
  std::string locks() {
    // The three values are the entity's run lock, journal lock and incorporated flag.
    auto row =
        db_->queryOne("SELECT TRAVA, TRAVADIARIO, INCORPORADO FROM TABEMPRESA WHERE EMPRESA = 2");
    std::string out;
    // A null is written as "-" and each value is followed by a space, so "- - - " means all three
    // are still null.
    for (const db::Value& v : row->values()) out += (v.isNull() ? "-" : v.asText()) + " ";
    return out;
  }
  // The entity's month marks, "M:S " each, in month order.
  std::string marks() {
    std::string out;
    for (const auto& [month, state] : MonthMarks(*db_, 2))
      out += std::to_string(month) + (state == MonthState::Finished ? ":F " : ":I ");
    return out;
  }
  std::shared_ptr<RecordingStages> stages;
};

const std::string kConfirmMarch =
    "[Confirma a incorporação?] Será incorporado o montante acumulado até o mes de \"Março\"! "
    "Deseja continuar?";
const std::string kEndMarch = "[Atenção] FIM DA INCORPORAÇÃO DO MES DE \"Março\".";
const std::string kMarchUnfinished =
    "[Atenção] A incorporação do mês de \"Março\" não terminou e os livros da entidade ficaram "
    "incompletos! Incorpore o mês novamente para completá-los.";

// One message per earlier month that has no journal incorporation; March as the chosen month gives
// the messages for months 1 and 2.
std::string noJournal(int m) {
  return "[Atenção!] Não existe incorporação do Diário para o mês: " + std::to_string(m) +
         ", Para continuar o sistema irá incorporar o mês específico!";
}

TEST_F(RunControl, TheGatesStopBeforeAnythingChanges) {
  struct Case {
    std::string name;
    CityHall cityHall;
    std::function<void()> prepare;
    Lines script;
    Lines lines;
    // The settingsOpened list each case expects: {true} where the settings are missing, empty
    // where the run stops before reaching them.
    std::vector<bool> settings;
  };
  const std::string files = "ARQUIVOS";
  // Every case stops before the run starts, so none of them may call a stage, open the
  // verification or change the database.
  const std::vector<Case> cases = {
      {"no settings table",
       CityHall::Untouched,
       [this] { chooseMonth(3); },
       {},
       {"[Atenção] As configurações iniciais não foram definidas"},
       {true}},
      {"no settings row",
       CityHall::NotConfigured,
       [this] { chooseMonth(3); },
       {},
       {"[Atenção] As configurações iniciais não foram definidas"},
       {true}},
      {"a file missing",
       CityHall::Configured,
       [this] {
         chooseMonth(3);
         // Removing one of the packet files stops the run at the file check.
         fs::remove(folder / "arquivos" / "INCORPAD.XML");
       },
       {},
       {"[Atenção] Arquivo " + files + "\\Incorpad.xml não foi encontrado no caminho \"" + files +
        "\"!"},
       {}},
      {"no month", CityHall::Configured, [] {}, {}, {"[Atenção] Informe o mês!"}, {}},
      {"settings problems",
       CityHall::Configured,
       [this] {
         chooseMonth(3);
         // An account that does not belong to entity 2 fails the settings check and the run is
         // cancelled with both messages.
         db_->execute("UPDATE CONFIG SET CONTA = '9999-9'");
       },
       {},
       {"[Atenção] Verifique as configurações pois a conta 9999-9 não foi informada ou não "
        "pertence a entidade 2 não foi encontrada! Configure novamente a Entidade para essa "
        "incorporação!",
        "[Incorporação cancelada!] Foram detectados alguns problemas que precisam ser resolvidos "
        "antes de incorporar os dados do Arquivo!"},
       {}},
      {"journal only, No",
       CityHall::Configured,
       [this] {
         chooseMonth(3);
         // With the journal-only option checked, answering "nao" to its question ends the click
         // there.
         form_->chdiario.Checked = true;
       },
       {"nao"},
       {"[Atenção] A opção marcada irá incorporar apenas o movimento contábil. Deseja continuar?"},
       {}},
      {"a later month incorporated",
       CityHall::Configured,
       [this] {
         chooseMonth(2);
         // A commitment dated in March makes month 3 count as incorporated while February is
         // chosen, so the form asks for the later month to be undone first.
         db_->execute(
             "INSERT INTO DESPES (PKEMP, NEMPG, TPEM, FICHA, DATAE, VADEM) VALUES (90001, 1, 'OR', "
             "1004, '2018-03-10', 10)");
       },
       {},
       {"[Atenção] Primeiramente devem ser desincorporados os meses superiores a esse! Pois já "
        "existe incorporação até o mês 3. Portanto é necessário primeiramente desincorporar o mês "
        "3."},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown and SetUp are called by hand so that each case starts from a fresh fixture and
    // database.
    TearDown();
    SetUp();
    settingsOpened.clear();
    start(c.cityHall);
    c.prepare();
    // The snapshot taken before the click must equal the one taken after it, showing the gate
    // stopped before any write.
    std::string before = snapshot();
    // An empty script suits cases that stop before any question; a case with a question gets its
    // one answer.
    ui = ui::ScriptedUi(c.script);
    form_->btngerarClick();
    Lines expected = c.lines;
    for (std::string& line : expected) {
      // Every occurrence of `files` in the expected line becomes fileSetFolder(), the folder the
      // messages name.
      for (std::size_t at; (at = line.find(files)) != std::string::npos;)
        line.replace(at, files.size(), fileSetFolder());
    }
    EXPECT_EQ(ui.lines(), expected);
    EXPECT_EQ(settingsOpened, c.settings);
    EXPECT_TRUE(stages->calls.empty());
    EXPECT_TRUE(verificationsOpened.empty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(form_->BtnGerar.Enabled);
  }
}

TEST_F(RunControl, TheSchemaUpgradesAddTheirColumnsOnce) {
  start(CityHall::Untouched);
  // The CONFIG table is created without CONTA, so the upgrade has a column to add.
  db_->execute("CREATE TABLE CONFIG (CODLO VARCHAR(6) NOT NULL, EMPRESA INTEGER)");
  db_->execute("INSERT INTO CONFIG (CODLO, EMPRESA) VALUES ('999999', 2)");
  // With DECRETO.XML removed, each click ends after one message, but only once the upgrades have
  // run.
  fs::remove(folder / "arquivos" / "DECRETO.XML");
  // Two runs check that a second upgrade does not add the columns again.
  for (int run = 0; run < 2; ++run) {
    ui = ui::ScriptedUi();
    form_->btngerarClick();
    EXPECT_EQ(ui.lines().size(), 1u);
  }
  for (const char* column : {"CONFIG.CONTA", "DESPES.INCORPORADO"}) {
    std::string name = column;
    auto count = db_->queryOne(
        "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND "
        "RDB$FIELD_NAME = ?",
        {name.substr(0, name.find('.')), name.substr(name.find('.') + 1)});
    EXPECT_EQ((*count)[0].asInt(), 1) << column;
  }
}

TEST_F(RunControl, ARunOfSeamsCompletesAdvancesTheLocksAndOpensTheVerification) {
  start();
  chooseMonth(3);
  // The client-level locks are set here and must be null once the run ends.
  db_->execute("UPDATE CADCLI SET TRAVA = '2018-01-31', TRAVADIARIO = '2018-01-31'");
  // Every stage call checks that the three buttons stay disabled while the run is going.
  stages->during = [&](const std::string&) {
    EXPECT_FALSE(form_->BtnGerar.Enabled);
    EXPECT_FALSE(form_->Button1.Enabled);
    EXPECT_FALSE(form_->BitBtn1.Enabled);
  };
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  EXPECT_EQ(ui.lines(), (Lines{kConfirmMarch, noJournal(1), noJournal(2), kEndMarch}));
  // Every budget row of March is booked; those with a unit first annul what is left open.
  auto march = dataset::loadPacket(folder / "arquivos" / "INCORPA.XML");
  // The filter selects the March budget rows that the run books; their count is the number of
  // "book" calls.
  march.setFilter("CODLO<>'99*' AND CODRE<>'9999*' AND NOT CODRE='1723*' AND MES=3");
  march.setFiltered(true);
  int rows = march.recordCount();
  int units = 0;
  // The bool adds 0 or 1, so `units` counts the rows with a unit, each expected to make one
  // "annul" call.
  for (march.first(); !march.eof(); march.next()) units += !march.value("CODLO").asText().empty();
  ASSERT_GT(units, 0);
  Lines expected = {"sync", "raise", "decrees"};
  // The expected list puts all annul calls before all book calls.
  expected.insert(expected.end(), units, "annul");
  expected.insert(expected.end(), rows, "book");
  for (const char* call :
       {"extra", "carried-over", "journal 1", "journal 2", "journal 3", "credit orders", "sync"})
    expected.push_back(call);
  EXPECT_EQ(stages->calls, expected);
  // After the run both locks sit at March's last day and the entity is flagged as incorporated.
  EXPECT_EQ(locks(), "2018-03-31 2018-03-31 S ");
  auto client = db_->queryOne("SELECT TRAVA, TRAVADIARIO FROM CADCLI");
  EXPECT_TRUE((*client)[0].isNull() && (*client)[1].isNull());
  EXPECT_EQ(verificationsOpened, (std::vector<std::pair<std::string, int>>{{fileSetFolder(), 3}}));
  EXPECT_EQ(form_->BtnCancelar.Caption, "Fechar");
  EXPECT_TRUE(form_->BtnGerar.Enabled);
  EXPECT_EQ(form_->Run.MonthEndText, "31/03/2018");
  EXPECT_EQ(form_->Run.runLabel, "INCORPORAÇÃO/CAMARA MUNICIPAL DE VALE VERDE");
  EXPECT_EQ(form_->Run.settings.CONTA, "5001-7");
  // The main bar ends at the number of booked rows.
  EXPECT_EQ(form_->Bar1.Position, rows);
}

// Orders of the entity marked paid that no order link (whole commitment or installment) holds
// lose the mark when a run starts; linked ones and other companies' orders keep it.
TEST_F(RunControl, OrdersMarkedPaidWithoutALinkLoseTheMarkWhenARunStarts) {
  start();
  chooseMonth(3);
  // The commitment below needs an existing allocation, so it takes the first one.
  auto ficha = (*db_->queryOne("SELECT FIRST 1 FICHA FROM DESDIS ORDER BY FICHA"))[0];
  const int pkemp = 900001;
  db_->execute(
      "INSERT INTO DESPES (PKEMP, NEMPG, TPEM, FICHA, CODIF, DATAE, VADEM) VALUES (?, 1, 'OR', ?, "
      "1, '2018-12-20', 10)",
      {pkemp, ficha});
  // `after` is the COMP value each order must have once the run has started.
  struct Order {
    int ordpg, empresa;
    const char* link;
    const char* after;
  } orders[] = {
      {900001, 2, "", "N"},
      {900002, 2, "INSERT INTO EMPORD (ORDPG, PKEMP) VALUES (900002, ?)", "S"},
      {900003, 2, "INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB) VALUES (900003, ?, 99)", "S"},
      {900004, 1, "", "S"}};
  // All four orders are inserted already marked paid ('S'); 900002 is linked to the whole
  // commitment and 900003 to an installment.
  for (const Order& o : orders) {
    db_->execute(
        "INSERT INTO ORDPAG (ORDPG, ORDPGSEQ, CODIF, EMPRESA, DATAE, VENCI, DTPAG, PRODU, VALOR, "
        "DESCO, ANULA, COMP) VALUES (?, 0, 1, ?, '2018-12-20', '2018-12-20', '2018-12-20', "
        "'Pagamento', 10, 0, 0, 'S')",
        {o.ordpg, o.empresa});
    // An empty `link` string means the order gets no link row.
    if (*o.link) db_->execute(o.link, {pkemp});
  }
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  for (const Order& o : orders) {
    SCOPED_TRACE(o.ordpg);
    EXPECT_EQ((*db_->queryOne("SELECT COMP FROM ORDPAG WHERE ORDPG = ?", {o.ordpg}))[0].asText(),
              o.after);
  }
}

TEST_F(RunControl, TheMonthsAmendmentsToTypeByHandAreOffered) {
  start(CityHall::Configured, 11);
  chooseMonth(11);
  // Both answers are yes: confirm the run, then view the amendments to type by hand, which yields
  // one report.
  ui = ui::ScriptedUi({"sim", "sim"});
  form_->btngerarClick();
  Lines expected = {
      "[Confirma a incorporação?] Será incorporado o montante acumulado até o mes de "
      "\"Novembro\"! Deseja continuar?"};
  for (int m = 1; m <= 10; ++m) expected.push_back(noJournal(m));
  expected.push_back(
      "[Confirma?] Foram encontradas alterações de dotação no mes de Novembro e que deverão ser "
      "incorporadas manualmente! Deseja visualizar essas alterações?");
  expected.push_back("[Atenção] FIM DA INCORPORAÇÃO DO MES DE \"Novembro\".");
  EXPECT_EQ(ui.lines(), expected);
  ASSERT_EQ(ui.reports().size(), 1u);
  Lines texts = ui.reports()[0].texts();
  // Only November's reduction: October's belongs to its own month.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "AN LEGISL"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "AN EXECUT"), 0);
  EXPECT_EQ(
      std::count(texts.begin(), texts.end(),
                 "LISTA DE ALTERAÇÕES DE DOTAÇÃO DA ENTIDADE EFETUADAS NO MES DE NOVEMBRO QUE "
                 "DEVERÃO SER INCORPORADAS MANUALMENTE NA PREFEITURA"),
      1);
}

TEST_F(RunControl, TheEmptyMonthItemMeansTheFilesLastMonth) {
  start();
  // Item 0 is the empty month item; the confirmation then names the packet's last month, March.
  form_->combomes.ItemIndex = 0;
  ui = ui::ScriptedUi({"nao"});
  form_->btngerarClick();
  EXPECT_EQ(ui.lines(), Lines{"[Confirma a incorporação?] O arquivo contém informações "
                              "acumuladas até o mes de \"Março\"! Deseja continuar?"});
  // No still syncs and opens the verification, with the file's month.
  EXPECT_EQ(stages->calls, (Lines{"sync"}));
  // The verification receives month 3 even though the person answered no.
  EXPECT_EQ(verificationsOpened, (std::vector<std::pair<std::string, int>>{{fileSetFolder(), 3}}));
}

TEST_F(RunControl, AJournalOnlyRunCopiesTheJournalAndNothingElse) {
  start();
  chooseMonth(3);
  form_->chdiario.Checked = true;
  // Yes to journal-only and to the run, no to incorporating earlier journals again; months 1 and 2
  // are still incorporated after their noJournal messages.
  ui = ui::ScriptedUi({"sim", "sim", "nao"});
  form_->btngerarClick();
  EXPECT_EQ(ui.lines(),
            (Lines{"[Atenção] A opção marcada irá incorporar apenas o movimento contábil. Deseja "
                   "continuar?",
                   kConfirmMarch,
                   "[Atenção] Deseja incorporar a movimentação do diário dos meses anteriores "
                   "novamente?",
                   noJournal(1), noJournal(2), kEndMarch}));
  EXPECT_EQ(stages->calls, (Lines{"sync", "raise", "journal 1", "journal 2", "journal 3", "sync"}));
  // A journal-only run moves no lock and opens no verification.
  EXPECT_EQ(locks(), "- - - ");
  EXPECT_TRUE(verificationsOpened.empty());
}

TEST_F(RunControl, CancelIsARequestThatTheNextRowAsks) {
  start();
  chooseMonth(3);
  bool closed = false;
  form_->OnClose = [&] { closed = true; };
  int books = 0;
  stages->during = [&](const std::string& call) {
    // The press only sets a request; the question comes at the check before the next row, so
    // booking goes on past the press. The 2nd press is answered no and the 4th yes.
    if (call == "book" && (++books == 2 || books == 4)) form_->btncancelarClick();
  };
  ui = ui::ScriptedUi({"sim", "nao", "sim"});
  form_->btngerarClick();
  EXPECT_EQ(ui.lines(),
            (Lines{kConfirmMarch, "[Cancelar?] Cancelar incorporação?",
                   "[Cancelar?] Cancelar incorporação?",
                   "[CANCELADA!!!] Incorporação cancelada pelo usuário!", kMarchUnfinished}));
  // No let the run go on; Yes ended it at the fifth row, after which only the end-of-run work ran.
  EXPECT_EQ(books, 4);
  EXPECT_EQ(stages->calls.back(), "sync");
  // "extra" never runs after the cancel, while the final "sync" does.
  EXPECT_EQ(std::count(stages->calls.begin(), stages->calls.end(), "extra"), 0);
  EXPECT_EQ(verificationsOpened.size(), 1u);
  EXPECT_EQ(locks(), "- - - ");
  // A cancelled run closes the form and leaves the cancel button caption as it was.
  EXPECT_TRUE(closed);
  EXPECT_EQ(form_->BtnCancelar.Caption, "&Cancelar");
}

// A stage that writes in a transaction of its own and then fails.
class FailingStages : public RecordingStages {
 public:
  explicit FailingStages(db::Connection& db) : db_(db) {}
  void incorporateCarriedOver(RunContext&, ProgressBar&) override {
    // The transaction is on the connection the form uses; the exception leaves its scope, and the
    // test expects the update gone and no transaction open afterwards.
    db::Transaction stage(db_);
    db_.execute("UPDATE TABEMPRESA SET NOME = 'ALTERADO' WHERE EMPRESA = 2");
    throw std::runtime_error("falha simulada");
  }

 private:
  db::Connection& db_;
};

TEST_F(RunControl, AnErrorInAStageRollsBackAndEndsTheRun) {
  start();
  chooseMonth(3);
  auto failing = std::make_shared<FailingStages>(dm_->Conexao.db());
  form_->Stages = failing;
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  EXPECT_EQ(ui.lines(), (Lines{kConfirmMarch,
                               "[INCORPORAÇÃO CANCELADA!] O seguinte erro ocorreu:falha simulada",
                               kMarchUnfinished}));
  // messages()[1] is the error message, shown with the Information icon.
  EXPECT_EQ(ui.messages()[1].icon, ui::Icon::Information);
  // Month 3 stays marked unfinished after the failure.
  EXPECT_EQ(marks(), "3:I ");
  EXPECT_FALSE(dm_->Conexao.db().inTransaction());
  EXPECT_EQ((*db_->queryOne("SELECT NOME FROM TABEMPRESA WHERE EMPRESA = 2"))[0].asText(),
            "CAMARA MUNICIPAL DE VALE VERDE");
  EXPECT_EQ(locks(), "- - - ");
  EXPECT_EQ(failing->calls.back(), "sync");
  EXPECT_EQ(verificationsOpened.size(), 1u);
  EXPECT_EQ(form_->BtnCancelar.Caption, "&Cancelar");

  // The mark stays until a run of the month reaches its end.
  form_->Stages = stages;
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  EXPECT_TRUE(form_->Incorporated);
  EXPECT_EQ(marks(), "3:F ");
}

TEST_F(RunControl, MonthsGoInOrderFromTheFirstOneMarked) {
  start();
  EXPECT_EQ(marks(), "");
  chooseMonth(1);
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  ASSERT_TRUE(form_->Incorporated);
  EXPECT_EQ(marks(), "1:F ");

  // Month 1 is finished and month 2 is not, so choosing March is refused before any stage runs and
  // no mark changes.
  chooseMonth(3);
  stages->calls.clear();
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  EXPECT_FALSE(form_->Incorporated);
  EXPECT_EQ(ui.lines(), Lines{"[Atenção] Primeiramente deve ser incorporado o mês de "
                              "\"Fevereiro\"! O mês de \"Março\" só pode ser incorporado depois "
                              "dele."});
  EXPECT_EQ(ui.messages()[0].icon, ui::Icon::Warning);
  EXPECT_TRUE(stages->calls.empty());
  EXPECT_EQ(marks(), "1:F ");
}

// A journal month the database refused (the stage showed why and undid the month) ends the run
// as failed: no closing message, no entity mark, no lock advance; the end-of-run work still runs.
TEST_F(RunControl, ARefusedJournalMonthEndsTheRunAsFailed) {
  start();
  chooseMonth(3);
  stages->during = [](const std::string& call) {
    // RunFailed thrown at "journal 2" is taken as a refused journal month, not as an error
    // message.
    if (call == "journal 2") throw incorporation::RunFailed{};
  };
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  EXPECT_EQ(ui.lines(), (Lines{kConfirmMarch, noJournal(1), noJournal(2), kMarchUnfinished}));
  EXPECT_FALSE(form_->Incorporated);
  EXPECT_EQ(stages->calls.back(), "sync");
  // Credit orders are skipped after the refusal; only the final sync runs.
  EXPECT_EQ(std::count(stages->calls.begin(), stages->calls.end(), "credit orders"), 0);
  EXPECT_EQ(locks(), "- - - ");
  EXPECT_EQ(verificationsOpened.size(), 1u);
  EXPECT_EQ(form_->BtnCancelar.Caption, "&Cancelar");
  EXPECT_TRUE(form_->BtnGerar.Enabled);
}

TEST_F(RunControl, AFileWithoutLiqAcumuladoIsRefusedBeforeTheRun) {
  start();
  // dropColumn removes LIQ_ACUMULADO and the control file, so the packet reads as made by hand and
  // its columns are checked.
  dropColumn(folder / "arquivos" / "INCORPA.XML", "LIQ_ACUMULADO");
  chooseMonth(1);
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  Lines lines = ui.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "[Atenção! Versão não compatível!] O arquivo gerado na entidade foi efetuado com uma "
            "versão não atualizada do sistema VELU! | Antes de gerar o arquivo de incorporação na "
            "entidade providencie primeiramente a atualização do Sistema VELU-(Módulo principal e "
            "Módulo de Incorporação)!");
  // rfind with position 0 tests for a prefix: it returns 0 only when the line starts with that
  // text.
  EXPECT_EQ(lines[1].rfind("[Incorporação cancelada!] Os arquivos de incorporação da pasta", 0),
            0u);
  EXPECT_NE(lines[1].find("Arquivo INCORPA.XML, coluna LIQ_ACUMULADO: a coluna não existe no "
                          "arquivo"),
            std::string::npos);
  EXPECT_TRUE(stages->calls.empty());
  EXPECT_EQ(locks(), "- - - ");
}

TEST_F(RunControl, ASettingsRowWithoutSupplierOpensTheSettings) {
  start();
  chooseMonth(1);
  // A null supplier lets the run start and then stops it at the supplier check, with the settings
  // opened.
  db_->execute("UPDATE CONFIG SET CODIF = NULL");
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  EXPECT_EQ(ui.lines(),
            (Lines{"[Confirma a incorporação?] Será incorporado o montante acumulado até o mes de "
                   "\"Janeiro\"! Deseja continuar?",
                   "[Atenção] Fornecedor não informado, verifique! As configurações serão abertas "
                   "para verificação! Clique na entidade \"CÂMARA MUNICIPAL\" e no botão alterar "
                   "e informe o Fornecedor na configuração!"}));
  EXPECT_EQ(ui.messages()[1].icon, ui::Icon::Warning);
  EXPECT_EQ(settingsOpened, std::vector<bool>{false});
  // The run ends there; its end-of-run work still runs.
  EXPECT_EQ(stages->calls, Lines{"sync"});
  EXPECT_EQ(verificationsOpened.size(), 1u);
  EXPECT_EQ(locks(), "- - - ");
}

}  // namespace
}  // namespace incorpora::testing

namespace incorpora::testing {
namespace {

// The settings row gone once the run has started: the company reads as 0, the orders step runs,
// and the supplier check sends the person to the settings with an empty entity name.
TEST_F(RunControl, ASettingsRowGoneDuringTheRunEndsAtTheSupplierCheck) {
  start();
  chooseMonth(1);
  bool removed = false;
  ui = ui::ScriptedUi({"sim"});
  // This runs each time the form processes events; the CONFIG row is deleted once, at the first
  // call made while a run is going.
  ui.onProcessEvents([&](int) {
    if (!form_->Running() || removed) return;
    db_->execute("DELETE FROM CONFIG");
    removed = true;
  });
  form_->btngerarClick();
  ASSERT_TRUE(removed);
  EXPECT_EQ(ui.lines(),
            (Lines{"[Confirma a incorporação?] Será incorporado o montante acumulado até o mes de "
                   "\"Janeiro\"! Deseja continuar?",
                   "[Atenção] Fornecedor não informado, verifique! As configurações serão abertas "
                   "para verificação! Clique na entidade \"\" e no botão alterar e informe o "
                   "Fornecedor na configuração!"}));
  EXPECT_EQ(settingsOpened, std::vector<bool>{false});
  // With the row gone, the company read for the run is 0.
  EXPECT_EQ(form_->Run.settings.EMPRESA, 0);
}

// The orders of the entity lose their complementary mark before the settings row is read: a
// row that cannot be read stops the run after that, with the settings opened.
TEST_F(RunControl, OrdersLoseTheirMarkBeforeTheSettingsRowIsRead) {
  start();
  chooseMonth(1);
  // An order of entity 2 marked paid, with no link, must lose the mark even though the run fails
  // later.
  db_->execute(
      "INSERT INTO ORDPAG (ORDPG, CODIF, EMPRESA, DATAE, VALOR, COMP) VALUES (0, 1, 2, "
      "'2018-01-10', 10, 'S')");
  // Without ADM the settings row cannot be read; the error escapes btngerarClick after the marks
  // have already been cleared.
  db_->execute("ALTER TABLE CONFIG DROP ADM");
  ui = ui::ScriptedUi({"sim"});
  EXPECT_ANY_THROW(form_->btngerarClick());
  Lines lines = ui.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(
      lines[1].starts_with("[Incorpora] Entre nas configurações da incorporação e verifique se "
                           "todas as informações estão "
                           "configuradas. O seguinte erro ocorreu:"))
      << lines[1];
  EXPECT_EQ(settingsOpened, std::vector<bool>{false});
  auto marked = db_->queryOne("SELECT COUNT(*) FROM ORDPAG WHERE EMPRESA = 2 AND COMP = 'S'");
  EXPECT_EQ((*marked)[0].asInt(), 0);
}

// The window shows each bar as its stage left it while the verification screen is open.
TEST_F(RunControl, TheBarsAreShownAtTheirEndWhenTheVerificationOpens) {
  start();
  chooseMonth(3);
  stages->during = [&](const std::string& call) {
    if (call != "carried-over") return;
    // During the carried-over stage the bar is driven to its end, 11 of 11.
    form_->BAR4.Max = 11;
    form_->BAR4.Position = 11;
  };
  std::string shown;
  // `shown` keeps what the last repaint drew, so the verification callback sees the bar as the
  // window showed it.
  form_->OnRepaint = [&] {
    shown = std::to_string(form_->BAR4.Position) + "/" + std::to_string(form_->BAR4.Max);
  };
  std::string atVerification;
  form_->ShowVerificationScreen = [&](const std::string&, int, auto) { atVerification = shown; };
  ui = ui::ScriptedUi({"sim"});
  form_->btngerarClick();
  EXPECT_EQ(atVerification, "11/11");
}

}  // namespace
}  // namespace incorpora::testing
