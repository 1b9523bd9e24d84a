#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "booking_fixture.h"
#include "incorporation/amendments/decree_amendments.h"
#include "interchange/file_set.h"
#include "platform/dataset/packet.h"
#include "platform/text/number_format.h"
#include "support/file_sets.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kMonth = 12;
const char* const kInclude = "O Decreto de Nº";
const char* const kMissing = "Não foi encontrada na prefeitura uma ficha";

// (DESALD_INCORPA, FICHA, DECRETO, VALOR) of an amendment written for the entity.
using Row = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::string>;

bool writtenKind(const dataset::Dataset& line) {
  const std::int64_t ie = line.value("IE").asInt();
  return !line.value("CATEC").asText().empty() && (ie == 1 || ie >= 6);
}

// The tiny scenario's city hall and the entity's file set of the whole year in a folder of the
// test's own, which a test may edit before the run. Questions are answered Yes unless a test
// says otherwise.
class DecreeAmendments : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    files = folder / "arquivos";
    copyGeneratedFileSet(kMonth, files);
    watch.setStandingAnswer(ui::Answer::Yes);
  }

  dataset::Dataset load(const char* name) const { return dataset::loadPacket(files / name); }

  void editLine(std::int64_t nlanc, const std::string& column, const db::Value& value) {
    dataset::Dataset lines = load(interchange::kAmendmentsFile);
    ASSERT_TRUE(lines.locate("NLANC", {nlanc}));
    lines.edit();
    lines.setValue(column, value);
    lines.post();
    dataset::savePacket(lines, files / interchange::kAmendmentsFile);
  }

  void incorporate() {
    incorporation::RunContext run;
    run.folder = files.string() + "/";
    run.files = interchange::FileSet::readDirectory(files);
    run.month = kMonth;
    run.MonthEndText = monthEnd(kMonth);
    run.entity = incorporation::EntityCode{2};
    run.codlo = "010100";
    run.ExecutionLevel = "E";
    run.checkCancel = [this] { ++cancelChecks; };
    incorporation::incorporateDecrees(session->context(), run, bar);
  }

  // The city hall's key of each file decree, in the file's order: an existing decree's, else the
  // next free one. Read before the run.
  std::map<std::int64_t, std::int64_t> decreeKeys() {
    dataset::Dataset decrees = load(interchange::kDecreeFile);
    std::int64_t next = scalar("SELECT MAX(DECRETO) + 1 FROM CADDECRETO").asInt();
    std::map<std::int64_t, std::int64_t> keys;
    for (decrees.first(); !decrees.eof(); decrees.next()) {
      if (decrees.value("DTLAN").asDate() > monthEndDate(kMonth)) continue;
      db::Value key =
          scalar("SELECT DECRETO FROM CADDECRETO WHERE DECRETONUM = ? AND DECRETOTIPO = ?",
                 {decrees.value("DECRETONUM"), decrees.value("DECRETOTIPO")});
      keys[decrees.value("DECRETO").asInt()] = key.isNull() ? next++ : key.asInt();
    }
    return keys;
  }

  // What the file says the city hall must hold, by the test's own reading of the file and of the
  // city hall before the run: the entity's allocation f is the city hall's 1000 + f, and a
  // supplement goes to DECRETO + 10000 when its decree's amendments typed at the city hall are of
  // another kind.
  std::vector<Row> expectedRows() {
    const auto keys = decreeKeys();
    dataset::Dataset lines = load(interchange::kAmendmentsFile);
    std::vector<Row> out;
    for (lines.first(); !lines.eof(); lines.next()) {
      auto key = keys.find(lines.value("DECRETO").asInt());
      if (!writtenKind(lines) || key == keys.end()) continue;
      std::int64_t decreto = key->second;
      const std::int64_t ie = lines.value("IE").asInt();
      db::Value typed = scalar(
          "SELECT MIN(IE) FROM DESALD WHERE DECRETO = ? AND DESALD_INCORPA IS NULL", {decreto});
      if ((ie == 1 || ie == 8 || ie == 9) && !typed.isNull() && typed.asInt() != ie)
        decreto += 10000;
      out.emplace_back(lines.value("NLANC").asInt(), 1000 + lines.value("FICHA").asInt(), decreto,
                       lines.value("VALOR").asCurrency().toString(2));
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<Row> bookedRows() {
    std::vector<Row> out;
    for (const auto& r :
         rows("SELECT A.DESALD_INCORPA, A.FICHA, A.DECRETO, A.VALOR FROM DESALD A JOIN DESDIS D ON "
              "D.FICHA = A.FICHA WHERE D.EMPRESA = 2 AND A.DESALD_INCORPA IS NOT NULL ORDER BY 1"))
      out.emplace_back(r[0].asInt(), r[1].asInt(), r[2].asInt(), r[3].asCurrency().toString(2));
    return out;
  }

  // Every amendment and decree of the city hall, keys included.
  std::vector<std::vector<db::Value>> amendmentTables() {
    auto out = rows("SELECT * FROM DESALD ORDER BY NLANC");
    auto decrees = rows("SELECT * FROM CADDECRETO ORDER BY DECRETO");
    out.insert(out.end(), decrees.begin(), decrees.end());
    return out;
  }

  std::vector<std::string> messagesStarting(const std::string& start) {
    std::vector<std::string> out;
    for (const std::string& text : messageTexts())
      if (text.starts_with(start)) out.push_back(text);
    return out;
  }

  fs::path files;
  incorporation::ProgressBar bar;
  int cancelChecks = 0;
};

// Every line of kind 1 or 6 and over is written once on its allocation with its amount, kinds 2
// and 3 are not; a supplement under a decree typed with another kind goes to the companion
// decree, created once; new decrees are asked about; the cancel request is looked at for every
// decree; other companies' amendments stay; a re-run changes nothing and asks nothing.
TEST_F(DecreeAmendments, EachLineIsWrittenOnceWithItsAmountAndARerunChangesNothing) {
  const std::vector<Row> expected = expectedRows();
  ASSERT_FALSE(expected.empty());
  ASSERT_TRUE(std::any_of(expected.begin(), expected.end(),
                          [](const Row& r) { return std::get<2>(r) > 10000; }));
  const char* others =
      "SELECT A.* FROM DESALD A JOIN DESDIS D ON D.FICHA = A.FICHA WHERE D.EMPRESA <> 2 ORDER BY "
      "A.NLANC";
  const auto otherCompanies = rows(others);

  const std::size_t decrees = decreeKeys().size();
  incorporate();
  EXPECT_EQ(cancelChecks, static_cast<int>(decrees));
  EXPECT_EQ(bookedRows(), expected);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CADDECRETO WHERE DECRETOTIPO = 'D' AND DECRETO = "
                  "DECRETONUM AND DECRETO > 10000"),
            1);
  EXPECT_FALSE(messagesStarting(kInclude).empty());
  EXPECT_TRUE(messagesStarting(kMissing).empty());
  EXPECT_EQ(bar.Position, bar.Max);
  EXPECT_EQ(rows(others), otherCompanies);

  const auto after = amendmentTables();
  const std::size_t shown = messageTexts().size();
  incorporate();
  EXPECT_EQ(amendmentTables(), after);
  EXPECT_EQ(messageTexts().size(), shown);
}

// Kinds 4 and 5 are left out; 6 and 10 are written like a supplement.
TEST_F(DecreeAmendments, KindsFourAndFiveAreLeftOut) {
  const std::vector<Row> expected = expectedRows();
  const std::vector<std::pair<int, bool>> cases = {{4, false}, {5, false}, {6, true}, {10, true}};
  ASSERT_GE(expected.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i)
    editLine(std::get<0>(expected[i]), "IE", cases[i].first);

  incorporate();
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(count("SELECT COUNT(*) FROM DESALD WHERE DESALD_INCORPA = ? AND IE = ?",
                    {std::get<0>(expected[i]), cases[i].first}),
              cases[i].second ? 1 : 0)
        << "tipo " << cases[i].first;
}

// A companion number already used by a decree of the city hall's own is reported, and only that
// line is left out.
TEST_F(DecreeAmendments, ACompanionNumberTakenByAnotherDecreeIsReported) {
  const std::vector<Row> planned = expectedRows();
  auto companion = std::find_if(planned.begin(), planned.end(),
                                [](const Row& r) { return std::get<2>(r) > 10000; });
  ASSERT_NE(companion, planned.end());
  const auto [nlanc, ficha, decreto, valor] = *companion;
  db_->execute(
      "INSERT INTO CADDECRETO (DECRETO, DECRETONUM, DECRETOTIPO, DTLAN) VALUES (?, 555, 'S', "
      "'2018-01-02')",
      {decreto});
  const std::string number =
      scalar("SELECT DECRETONUM FROM CADDECRETO WHERE DECRETO = ?", {decreto - 10000}).asText();
  // New decrees are now numbered after the taken one.
  std::vector<Row> expected = expectedRows();
  std::erase_if(expected, [nlanc](const Row& r) { return std::get<0>(r) == nlanc; });

  incorporate();
  EXPECT_EQ(bookedRows(), expected);
  EXPECT_EQ(messagesStarting("O Decreto " + std::to_string(decreto)),
            std::vector<std::string>{
                "O Decreto " + std::to_string(decreto) +
                " da Prefeitura não é o decreto complementar do Decreto de Nº" + number +
                "! A alteração " + std::to_string(nlanc) + " da entidade não foi incorporada."});
}

// Two allocations of the entity alike in everything compared: the box names "dotação" and the
// first is used.
TEST_F(DecreeAmendments, SeveralMatchingAllocationsAreReportedAndTheFirstIsUsed) {
  const std::vector<Row> expected = expectedRows();
  const auto [nlanc, ficha, decreto, valor] = expected.front();
  db_->execute(
      "INSERT INTO DESDIS (FICHA, EMPRESA, PODER, ORGAO, UNIDADE, CODLO, CFPRO, PROJATIV, ACAO, "
      "CATEC, DOTAC, VINGRUPO, VINCODIGO, FONINDUSO, FONGRUPO, FONCODIGO, ESFERA, TIPO, EXTRA) "
      "SELECT 9000, EMPRESA, PODER, ORGAO, UNIDADE, CODLO, CFPRO, PROJATIV, ACAO, CATEC, DOTAC, "
      "VINGRUPO, VINCODIGO, FONINDUSO, FONGRUPO, FONCODIGO, ESFERA, TIPO, EXTRA FROM DESDIS WHERE "
      "FICHA = ?",
      {ficha});
  auto allocation = rows("SELECT CODLO, CFPRO, CATEC FROM DESDIS WHERE FICHA = ?", {ficha}).at(0);

  incorporate();
  EXPECT_EQ(bookedRows(), expected);
  const std::string box =
      "Mais de uma Ficha com as mesmas caractericas encontrada na Prefeitura!\rLOCAL:" +
      allocation[0].asText() + "\rFUNCIONAL:" + allocation[1].asText() +
      "\rCATEGORIA:" + allocation[2].asText() +
      "\rSOLUÇÃO: Na Entidade: 2 da base da Prefeitura existem 2 fichas com as mesmas "
      "caracteristicas. Ajuste estas fichas de acordo com a entidade que está sendo incorporada. "
      "Possivelmente aconteceu alguma alteração de dados na ficha, ou na base da Prefeitura ou na "
      "base Incorporada. \r\rSe esse problema não for corrigido poderá causar diferenças na "
      "incorporação, ou gerar dotação na ficha errada!!!";
  EXPECT_EQ(messagesStarting("Mais de uma Ficha"), std::vector<std::string>{box});
}

// No to a missing allocation ends the run: the decrees before keep their amendments, the rest of
// the run writes nothing.
TEST_F(DecreeAmendments, NoToAMissingAllocationEndsTheRunKeepingWhatWasWritten) {
  const auto keys = decreeKeys();
  const std::vector<Row> expected = expectedRows();
  // The largest written line of the second decree, which is new at the city hall.
  dataset::Dataset decrees = load(interchange::kDecreeFile);
  decrees.first();
  const std::int64_t first = keys.at(decrees.value("DECRETO").asInt());
  decrees.next();
  const std::int64_t second = keys.at(decrees.value("DECRETO").asInt());
  ASSERT_TRUE(scalar("SELECT DECRETO FROM CADDECRETO WHERE DECRETO = ?", {second}).isNull());
  dataset::Dataset lines = load(interchange::kAmendmentsFile);
  std::optional<std::int64_t> missing;
  text::Currency largest;
  for (lines.first(); !lines.eof(); lines.next()) {
    if (lines.value("DECRETO").asInt() != decrees.value("DECRETO").asInt() || !writtenKind(lines))
      continue;
    if (missing && lines.value("VALOR").asCurrency() <= largest) continue;
    missing = lines.value("NLANC").asInt();
    largest = lines.value("VALOR").asCurrency();
  }
  ASSERT_TRUE(missing);
  editLine(*missing, "CFPRO", std::string("99.999.9999.9999"));
  lines = load(interchange::kAmendmentsFile);
  ASSERT_TRUE(lines.locate("NLANC", {*missing}));
  // The entity has allocations alike but for their budget: the box names the budget.
  ASSERT_NE(lines.value("QUANTAS").asInt(), 0);
  watch.answer = [](const ui::Message& m) {
    return m.text.starts_with(kMissing) ? ui::Answer::No : ui::Answer::Yes;
  };
  std::vector<Row> before;
  for (const Row& r : expected)
    if (std::get<2>(r) == first || std::get<2>(r) == first + 10000) before.push_back(r);
  ASSERT_FALSE(before.empty());

  EXPECT_THROW(incorporate(), incorporation::RunCancelled);
  EXPECT_EQ(bookedRows(), before);
  EXPECT_EQ(count("SELECT COUNT(*) FROM CADDECRETO WHERE DECRETO = ?", {second}), 1);
  EXPECT_EQ(messagesStarting(kMissing),
            std::vector<std::string>{
                std::string(kMissing) +
                " com as seguintes caracteristicas, necessárias para incorporação!\rUNIDADE:" +
                lines.value("CODLO").asText() +
                "\rFUNCIONAL:99.999.9999.9999\rELEMENTO:" + lines.value("CATEC").asText() +
                "\rDOTAÇÃO:" + lines.value("DOTAC").asCurrency().toString(2) +
                "\rEssa ficha deve ser criada na prefeitura, ou verificar se houve mudanças nos "
                "codigos ou valores das fichas da entidade!\rDeseja continuar incorporando mesmo "
                "assim ?"});
}

// A line naming a unit that only the city hall's own company has is never written there: it is
// reported as missing, and the other lines are written.
TEST_F(DecreeAmendments, AnotherCompanysAllocationIsNeverUsed) {
  std::vector<Row> expected = expectedRows();
  const std::int64_t nlanc = std::get<0>(expected.front());
  auto other = rows(
      "SELECT FIRST 1 CODLO, CFPRO, CATEC FROM DESDIS WHERE EMPRESA = 1 AND EXTRA = 'N' AND CODLO "
      "NOT IN (SELECT CODLO FROM DESDIS WHERE EMPRESA <> 1)");
  ASSERT_EQ(other.size(), 1u);
  editLine(nlanc, "CODLO", other[0][0]);
  editLine(nlanc, "CFPRO", other[0][1]);
  editLine(nlanc, "CATEC", other[0][2]);
  editLine(nlanc, "QUANTAS", 0);
  expected.erase(expected.begin());
  const char* cityHalls =
      "SELECT A.* FROM DESALD A JOIN DESDIS D ON D.FICHA = A.FICHA WHERE D.EMPRESA = 1 ORDER BY "
      "A.NLANC";
  const auto before = rows(cityHalls);

  incorporate();
  EXPECT_EQ(bookedRows(), expected);
  EXPECT_EQ(rows(cityHalls), before);
  auto missing = messagesStarting(kMissing);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NE(missing[0].find("UNIDADE:" + other[0][0].asText()), std::string::npos) << missing[0];
}

// An amendment the database refuses (here a rule on the amount) is reported with the allocation's
// balance and the error, and the run goes on with the other lines.
TEST_F(DecreeAmendments, ARefusedAmendmentIsReportedAndTheRunGoesOn) {
  db_->execute("ALTER TABLE DESALD ADD CONSTRAINT CK_DESALD_TETO CHECK (VALOR < 1000000)");
  std::vector<Row> expected = expectedRows();
  const auto [nlanc, ficha, decreto, valor] = expected.front();
  editLine(nlanc, "VALOR", Currency::parse("2000000"));
  expected.erase(expected.begin());
  dataset::Dataset lines = load(interchange::kAmendmentsFile);
  ASSERT_TRUE(lines.locate("NLANC", {nlanc}));
  dataset::Dataset decrees = load(interchange::kDecreeFile);
  ASSERT_TRUE(decrees.locate("DECRETO", {lines.value("DECRETO")}));
  const std::string satua = text::formatFloat(
      "#,0.00", scalar("SELECT SATUA FROM DESDIS WHERE FICHA = ?", {ficha}).asCurrency());
  const text::Date day = lines.value("DTLAN").asDate();
  char date[16];
  std::snprintf(date, sizeof date, "%02d/%02d/%04d", day.day, day.month, day.year);

  incorporate();
  EXPECT_EQ(bookedRows(), expected);
  auto refused = messagesStarting("Atenção:<ERRO FICHA");
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_TRUE(refused[0].starts_with(
      "Atenção:<ERRO FICHA   " + std::to_string(ficha) +
      " DA ENTIDADE NA BASE DA PREFEITURA> SALDO ATUAL " + satua +
      "\rDECRETO:    " + decrees.value("DECRETONUM").asText() + "\rDATA   :    " + date +
      "\rVALOR  :    2.000.000,00\rAtenção: Verifique no final da incorporação quais "
      "fichas ficaram com divergencias! Caso houve alguma suplementação que o programa não pode "
      "efetuar automaticamente, essa suplementação será mostrada no final da incorporação! "
      "Cadastre essas suplementações e reincorpore!\r\rERRO:"))
      << refused[0];
  EXPECT_GT(refused[0].size(), refused[0].find("ERRO:") + 5);
}

// No to including the amendments leaves each new decree at the city hall without them.
TEST_F(DecreeAmendments, NoToANewDecreeKeepsItEmpty) {
  const auto keys = decreeKeys();
  const std::int64_t before = scalar("SELECT MAX(DECRETO) FROM CADDECRETO").asInt();
  watch.answer = [](const ui::Message&) { return ui::Answer::No; };

  incorporate();
  std::int64_t created = 0;
  for (const auto& [entity, key] : keys) {
    if (key <= before) continue;
    ++created;
    EXPECT_EQ(count("SELECT COUNT(*) FROM CADDECRETO WHERE DECRETO = ?", {key}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DESALD WHERE DECRETO = ?", {key}), 0);
  }
  EXPECT_GT(created, 0);
  EXPECT_GE(static_cast<std::int64_t>(messagesStarting(kInclude).size()), created);
}

}  // namespace
}  // namespace incorpora::testing
