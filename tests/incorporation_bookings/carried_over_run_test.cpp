#include <filesystem>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "booking_fixture.h"
#include "incorporation/carried_over/carried_over_run.h"
#include "incorporation/packet_edits.h"
#include "platform/dataset/packet.h"
#include "support/file_sets.h"

namespace incorpora::testing {
namespace {

// (PROCESSADO, ANO_RESTO, CODLO, CFPRO, CATEC) -> (committed, liquidated, paid).
using Groups = std::map<std::tuple<std::string, std::string, std::string, std::string, std::string>,
                        Situation>;

constexpr int kLastMonth = 4;

// The month's groups as the file states them, read by the test itself: rows of one group are
// summed.
Groups fileGroups(const std::string& folder, int month) {
  dataset::Dataset rows;
  dataset::loadFromFile(rows, std::filesystem::path(folder) / "INCORPAE.XML");
  Groups out;
  for (rows.first(); !rows.eof(); rows.next()) {
    if (rows.value("MES_LANC").asInt() != month) continue;
    Situation s{rows.value("VADEM").asCurrency(), rows.value("VALIQ").asCurrency(),
                rows.value("VAPAG").asCurrency()};
    if (s == Situation{}) continue;
    // Whatever is not "S" is not processed, as the city hall reads its allocations' RPROC.
    Situation& group = out[{rows.value("PROCESSADO").asText() == "S" ? "S" : "N",
                            rows.value("ANO_RESTO").asText(), rows.value("CODLO").asText(),
                            rows.value("CFPRO").asText(), rows.value("CATEC").asText()}];
    group.committed += s.committed;
    group.liquidated += s.liquidated;
    group.paid += s.paid;
  }
  return out;
}

int fileRows(const std::string& folder, int month) {
  dataset::Dataset rows;
  dataset::loadFromFile(rows, std::filesystem::path(folder) / "INCORPAE.XML");
  int n = 0;
  for (rows.first(); !rows.eof(); rows.next()) n += rows.value("MES_LANC").asInt() == month;
  return n;
}

// Every month's INCORPAE rows incorporated into the city hall's books of the entity (company
// 2), with the bookings' context.
class CarriedOverRun : public BookingTest {
 protected:
  void SetUp() override {
    BookingTest::SetUp();
    files = entityFileSet(kLastMonth);
  }

  incorporation::RunContext runOf(int month, std::int64_t empresa = 2) {
    incorporation::RunContext run;
    run.folder = files;
    run.files = interchange::FileSet::readDirectory(files);
    run.month = month;
    run.FiscalYear = "2018";
    run.MonthEndText = monthEnd(month);
    run.entity = incorporation::EntityCode{empresa};
    run.settings.EMPRESA = empresa;
    run.settings.CONTA = kAccount;
    run.settings.CONTAD = kDetail;
    run.settings.CODIF = std::to_string(kSupplier);
    return run;
  }

  void incorporate(int month, incorporation::ProgressBar& BAR4) {
    incorporation::RunContext run = runOf(month);
    session->context().entity = incorporation::EntityCode{2};
    incorporation::INCORPORA_RESTOS(session->context(), run, BAR4, makeAllocation);
  }
  void incorporate(int month) {
    incorporation::ProgressBar BAR4;
    incorporate(month, BAR4);
  }

  // The city hall's groups on the entity's carried-over allocations at a day, summed by the
  // test: commitments with their annulments, liquidations, and installments of paid orders.
  Groups bookGroups(const text::Date& day) {
    Groups out;
    for (const auto& r : rows(
             "SELECT COALESCE(F.RPROC, 'N'), D.ANO_RESTO, D.CODLO_ANT, D.CFPRO_ANT, D.CATEC_ANT, "
             "SUM(D.VADEM), SUM((SELECT COALESCE(SUM(L.VADEM), 0) FROM DESLIQ L WHERE L.PKEMP = "
             "D.PKEMP AND L.DATAE <= ?)), SUM((SELECT COALESCE(SUM(S.VADEM), 0) FROM DESSUB S JOIN "
             "SUBORD K ON K.PKEMP = S.PKEMP AND K.NUMSUB = S.NUMSUB JOIN ORDPAG O ON O.ORDPG = "
             "K.ORDPG WHERE S.PKEMP = D.PKEMP AND O.COMP = 'S' AND O.DTPAG <= ?)) FROM DESPES D "
             "JOIN DESDIS F ON F.FICHA = D.FICHA WHERE F.EMPRESA = 2 AND F.BALCO STARTING WITH "
             "'3211' AND D.DATAE <= ? GROUP BY 1, 2, 3, 4, 5",
             {day, day, day})) {
      Situation s{r[5].asCurrency(), r[6].asCurrency(), r[7].asCurrency()};
      if (s == Situation{}) continue;
      out[{r[0].asText(), r[1].asText(), r[2].asText(), r[3].asText(), r[4].asText()}] = s;
    }
    return out;
  }

  std::string files;  // the file set's folder, ending with a separator
  incorporation::CarriedOverAllocationMaker makeAllocation;
};

// The tiny scenario's file holds every kind of movement within these months.
TEST_F(CarriedOverRun, TheFileMovesEveryKindOfAmountWithinTheMonths) {
  bool reduced = false, cancelled = false, liquidated = false, paidTwice = false;
  Groups before;
  for (int month = 1; month <= kLastMonth; ++month) {
    dataset::Dataset rows;
    dataset::loadFromFile(rows, std::filesystem::path(files) / "INCORPAE.XML");
    for (rows.first(); !rows.eof(); rows.next())
      if (rows.value("MES_LANC").asInt() == 1 &&
          rows.value("VADEM").asCurrency() < rows.value("VADEM_INICIAL").asCurrency())
        reduced = true;
    Groups now = fileGroups(files, month);
    for (const auto& [key, s] : before) {
      auto it = now.find(key);
      if (it == now.end()) cancelled = true;
      if (it != now.end() && it->second.liquidated > s.liquidated) liquidated = true;
      if (it != now.end() && s.paid > Currency()) paidTwice = true;
    }
    before = now;
  }
  EXPECT_TRUE(reduced && cancelled && liquidated && paidTwice)
      << reduced << cancelled << liquidated << paidTwice;
}

// After each month, incorporated in order, every group's committed, liquidated and paid amounts
// at each month's end equal the file's; a re-run changes nothing; the city hall's own books
// stay as they were.
TEST_F(CarriedOverRun, EachGroupEqualsTheFileAfterEveryMonth) {
  auto own = cityHallRows();
  for (int month = 1; month <= kLastMonth; ++month) {
    SCOPED_TRACE(month);
    incorporation::ProgressBar BAR4;
    incorporate(month, BAR4);
    ASSERT_FALSE(fileGroups(files, month).empty());
    for (int m = 1; m <= month; ++m)
      EXPECT_EQ(bookGroups(monthEndDate(m)), fileGroups(files, m)) << "mês " << m;
    EXPECT_EQ(BAR4.Position, BAR4.Max);
    EXPECT_EQ(BAR4.Max, fileRows(files, month));
    EXPECT_EQ(cityHallRows(), own);
    auto first = bookingRows();
    incorporate(month);
    if (month > 1) {
      EXPECT_EQ(bookingRows(), first);
    }
    EXPECT_EQ(bookGroups(monthEndDate(month)), fileGroups(files, month));
  }
  EXPECT_TRUE(messageTexts().empty()) << messageTexts().front();
}

TEST_F(CarriedOverRun, CancelEndsTheLoopBeforeTheRowIsBooked) {
  incorporate(1);
  auto before = bookingRows();
  incorporation::RunContext run = runOf(2);
  int asked = 0;
  run.checkCancel = [&asked] {
    if (++asked == 2) throw incorporation::RunCancelled{};
  };
  incorporation::ProgressBar BAR4;
  EXPECT_THROW(incorporation::INCORPORA_RESTOS(session->context(), run, BAR4, makeAllocation),
               incorporation::RunCancelled);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(BAR4.Position, 1);
  // February's payment belongs to a later row: nothing of February was booked.
  EXPECT_EQ(bookingRows(), before);
}

TEST_F(CarriedOverRun, TheCityHallIsNeverIncorporatedIntoItself) {
  db_->execute("UPDATE DESDIS SET EMPRESA = 1 WHERE EMPRESA = 2 AND BALCO STARTING WITH '3211'");
  auto before = bookingRows();
  for (int month : {1, 2}) {
    incorporation::RunContext run = runOf(month, 1);
    session->context().entity = incorporation::EntityCode{1};
    incorporation::ProgressBar BAR4;
    incorporation::INCORPORA_RESTOS(session->context(), run, BAR4, makeAllocation);
    EXPECT_EQ(bookingRows(), before);
  }
}

// Without its carried-over allocations the entity gets them from the maker, named after their
// kind, before its first group of that kind; a maker that fails leaves the groups out.
TEST_F(CarriedOverRun, AMissingAllocationIsMadeBeforeItsFirstGroup) {
  auto carried =
      rows("SELECT FICHA, RPROC FROM DESDIS WHERE EMPRESA = 2 AND BALCO STARTING WITH '3211'");
  ASSERT_EQ(carried.size(), 2u);
  db_->execute(
      "UPDATE DESDIS SET BALCO = '218899' WHERE EMPRESA = 2 AND BALCO STARTING WITH '3211'");
  std::vector<std::string> made;
  makeAllocation = [&](const std::string& nome, bool) {
    made.push_back(nome);
    return false;
  };
  incorporate(1);
  EXPECT_TRUE(bookGroups(monthEndDate(1)).empty());
  made.clear();
  makeAllocation = [&](const std::string& nome, bool processed) {
    made.push_back(nome);
    for (const auto& r : carried)
      if ((r[1].asText() == "S") == processed)
        db_->execute("UPDATE DESDIS SET BALCO = '321101' WHERE FICHA = ?", {r[0]});
    return true;
  };
  incorporate(1);
  EXPECT_EQ(made, (std::vector<std::string>{"RESTOS A PAGAR NÃO PROCESSADO",
                                            "RESTOS A PAGAR PROCESSADO"}));
  EXPECT_EQ(bookGroups(monthEndDate(1)), fileGroups(files, 1));
}

// The entity annulled part of a processed group in February that the city hall had liquidated in
// full on 31 December: the liquidation is reversed and the group liquidated again for what the
// entity carries.
TEST_F(CarriedOverRun, AProcessedGroupLiquidatedBeyondTheFileIsLiquidatedAgain) {
  const std::filesystem::path edited = folder / "arquivos";
  copyGeneratedFileSet(kLastMonth, edited);
  dataset::Dataset rows = dataset::loadPacket(edited / "INCORPAE.XML");
  bool found = false;
  for (rows.first(); !rows.eof() && !found; rows.next()) {
    if (rows.value("MES_LANC").asInt() != 2 || rows.value("PROCESSADO").asText() != "S") continue;
    rows.edit();
    Currency carried = rows.value("VADEM").asCurrency() - money("1000.00");
    rows.setValue("VADEM", carried);
    rows.setValue("VALIQ", carried);
    rows.post();
    found = true;
  }
  ASSERT_TRUE(found);
  dataset::savePacket(rows, edited / "INCORPAE.XML");
  files = edited.string() + "/";
  for (int month : {1, 2, 2}) {
    SCOPED_TRACE(month);
    incorporate(month);
    EXPECT_EQ(bookGroups(monthEndDate(month)), fileGroups(files, month));
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM DESLIQ WHERE VADEM < 0 AND DATAE = '2018-02-28'"), 1);
  EXPECT_TRUE(messageTexts().empty());
}

// A not-processed group the file gives without PROCESSADO (the entity's allocation has no RPROC,
// which the city hall also reads as not processed) is booked every month as one marked "N", also
// without its 1 January amount, as a generator that matched RPROC by equality wrote it; a group
// the file splits between both marks is one group, the rows' sum.
TEST_F(CarriedOverRun, AGroupWithoutTheProcessedMarkIsNotProcessedEveryMonth) {
  const std::filesystem::path edited = folder / "arquivos";
  copyGeneratedFileSet(kLastMonth, edited);
  const std::filesystem::path packet = edited / "INCORPAE.XML";
  auto notProcessed = [](std::string catec) {
    return [catec](const dataset::Dataset& r) {
      return r.value("PROCESSADO").asText() == "N" && r.value("CATEC").asText() == catec;
    };
  };
  editRows(packet, notProcessed("3.1.90.11.01"), [](dataset::Dataset& r) {
    r.setValue("PROCESSADO", db::Value());
    r.setValue("VADEM_INICIAL", db::Value());
  });
  const char* amounts[] = {"VADEM", "VALIQ", "VAPAG", "VADEM_INICIAL"};
  auto half = [](const db::Value& v) {
    return Currency::fromScaled(v.asCurrency().toScaled(2) / 2, 2);
  };
  duplicateEach(packet, notProcessed("3.1.90.13.01"), [&](dataset::Dataset& r) {
    r.setValue("PROCESSADO", db::Value());
    for (const char* a : amounts) r.setValue(a, half(r.value(a)));
  });
  editRows(packet, notProcessed("3.1.90.13.01"), [&](dataset::Dataset& r) {
    for (const char* a : amounts) r.setValue(a, r.value(a).asCurrency() - half(r.value(a)));
  });
  files = edited.string() + "/";
  for (int month = 1; month <= kLastMonth; ++month) {
    incorporate(month);
    for (int m = 1; m <= month; ++m)
      EXPECT_EQ(bookGroups(monthEndDate(m)), fileGroups(files, m)) << "mês " << m;
  }
  EXPECT_TRUE(messageTexts().empty());
}

}  // namespace
}  // namespace incorpora::testing
