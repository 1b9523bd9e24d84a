#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "incorporation/packet_edits.h"
#include "incorporation_faults/run_fixture.h"
#include "platform/dataset/dataset.h"
#include "platform/dataset/packet.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using dataset::FieldDef;
using dataset::FieldType;

// A file set spoilt in one way.
struct Hostile {
  std::string name;
  std::function<void(const fs::path& files)> spoil;
  // Part of what the run must say; empty when it may book what still matches.
  std::string refusal;
};

void everyFile(const fs::path& files, const std::function<void(const fs::path&)>& edit) {
  for (const auto& entry : fs::directory_iterator(files))
    if (entry.path().extension() == ".XML") edit(entry.path());
}

bool holdsWords(const std::string& text) {
  return std::ranges::any_of(text, [](unsigned char c) { return std::isalpha(c); });
}

// Every text of every file through `change`: the ones holding words (names, histories) or the
// ones holding codes (units, programmes, accounts, versions), which the run looks up.
std::function<void(const fs::path&)> everyText(bool words,
                                               std::function<std::string(std::string)> change) {
  return [words, change](const fs::path& files) {
    everyFile(files, [&](const fs::path& packet) {
      rewriteColumns(
          packet, [](const FieldDef& f) { return dataset::isTextType(f.type); },
          [&](const db::Value& v) {
            if (v.isNull() || holdsWords(v.asText()) != words) return v;
            return db::Value(change(v.asText()));
          });
    });
  };
}

const auto quotes = [](std::string s) { return s + "'\"'"; };
const auto sql = [](std::string s) { return s + "' OR '1'='1'; DELETE FROM DESPES; --"; };
const auto control = [](std::string s) { return s + std::string("\x01\t\r\n\x1f", 5); };
const auto overlong = [](std::string s) { return s + std::string(300, 'X'); };

// Every column of these types of every file set to `value`.
std::function<void(const fs::path&)> every(std::vector<FieldType> types, db::Value value) {
  return [types, value](const fs::path& files) {
    everyFile(files, [&](const fs::path& packet) {
      rewriteColumns(
          packet, [&](const FieldDef& f) { return std::ranges::count(types, f.type) > 0; },
          [&](const db::Value& v) { return v.isNull() ? v : value; });
    });
  };
}

// Every date moved to the same day of another year.
std::function<void(const fs::path&)> everyDateIn(int year) {
  return [year](const fs::path& files) {
    everyFile(files, [&](const fs::path& packet) {
      rewriteColumns(
          packet, [](const FieldDef& f) { return f.type == FieldType::Date; },
          [&](const db::Value& v) {
            if (v.isNull()) return v;
            text::Date d = v.asDate();
            return db::Value(text::Date{year, d.month, std::min(d.day, 28)});
          });
    });
  };
}

// The first value of a column, moved by one cent.
std::function<void(const fs::path&)> firstValueOff(std::string file, std::string column) {
  return [file, column](const fs::path& files) {
    bool done = false;
    rewriteColumns(
        files / file, [&](const FieldDef& f) { return f.name == column; },
        [&](const db::Value& v) {
          if (done || v.isNull()) return v;
          done = true;
          return db::Value(v.asCurrency() + text::Currency::parse("0.01"));
        });
  };
}

// The file cut to its first `keep` bytes.
std::function<void(const fs::path&)> cut(std::string file, std::uintmax_t keep) {
  return [file, keep](const fs::path& files) {
    fs::resize_file(files / file, std::min(keep, fs::file_size(files / file)));
  };
}

// The first budget allocation's rows as rows two allocations share, with a budget the city
// hall's allocations do not have: the settings check passes, no allocation matches.
void unmatchedAllocation(const fs::path& files) {
  dataset::Dataset rows = dataset::loadPacket(files / "INCORPA.XML");
  db::Value ficha;
  for (rows.first(); !rows.eof(); rows.next()) {
    const std::string unit = rows.value("CODLO").asText();
    if (ficha.isNull() && !unit.empty() && !unit.starts_with("99")) ficha = rows.value("FICHA");
    if (ficha.isNull() || rows.value("FICHA").isNull() ||
        rows.value("FICHA").asInt() != ficha.asInt())
      continue;
    rows.edit();
    rows.setValue("QUANTAS", db::Value(std::int64_t{2}));
    rows.setValue("DOTAC", db::Value(text::Currency::parse("1.23")));
    rows.post();
  }
  saveEdited(rows, files / "INCORPA.XML");
}

constexpr const char* kRefused = "têm problemas e não serão incorporados. Nada foi alterado.";

const std::vector<Hostile> kHostile = {
    {"aspas nos nomes", everyText(true, quotes), ""},
    {"aspas nos códigos", everyText(false, quotes), "caracteres"},
    {"sql nos nomes", everyText(true, sql), ""},
    {"sql nos códigos", everyText(false, sql), "caracteres"},
    {"controle nos nomes", everyText(true, control), ""},
    {"controle nos códigos", everyText(false, control), "caracteres"},
    {"nomes longos", everyText(true, overlong),
     "coluna NOMECODLO: texto com mais de 50 caracteres"},
    {"códigos longos", everyText(false, overlong), "coluna CODLO: texto com mais de 6 caracteres"},
    {"valores fora da faixa", every({FieldType::Fixed, FieldType::Double}, db::Value(1e15)),
     "valor que os livros não comportam"},
    {"inteiros fora da faixa", every({FieldType::Integer}, db::Value(2147483647)),
     "coluna MES: mês fora de 1 a 12"},
    {"datas do ano anterior", everyDateIn(2017), "data fora do exercício de 2018"},
    {"datas do ano seguinte", everyDateIn(2019), "data fora do exercício de 2018"},
    {"linhas repetidas", [](const fs::path& files) { everyFile(files, duplicateRows); }, ""},
    {"mês ausente",
     [](const fs::path& files) {
       keepRows(files / "INCORPA.XML",
                [](const dataset::Dataset& row) { return row.value("MES").asInt() != 2; });
     },
     "[Atenção] O arquivo de incorporação não contém o mês de \"Fevereiro\"! Gere novamente o "
     "arquivo na entidade."},
    {"coluna ausente",
     [](const fs::path& files) { dropColumn(files / "INCORPA.XML", "VADEM_ACUMULADO"); },
     "Arquivo INCORPA.XML, coluna VADEM_ACUMULADO: a coluna não existe no arquivo"},
    {"diário vazio", cut("INCORPA_DIARIO_02.XML", 0),
     "Arquivo INCORPA_DIARIO_02.XML: não pôde ser lido"},
    {"resumo truncado", cut("INCORPA.XML", 4000),
     "INCORPA.XML: não é um pacote de dados XML válido"},
    {"diário que não fecha", firstValueOff("INCORPA_DIARIO_02.XML", "VALOR"),
     "Arquivo INCORPA_DIARIO_02.XML, coluna VALOR: o diário do mês não fecha"},
    {"ficha sem correspondente", unmatchedAllocation,
     "não têm ficha correspondente da entidade 2 na prefeitura e nada foi incorporado"},
    {"a pagar que não fecha", firstValueOff("INCORPA.XML", "APAGAR"),
     "coluna APAGAR: a pagar difere de empenhado acumulado menos pago acumulado"},
};

// The run of month 2 over a file set spoilt in each way: it ends (refusing or reporting), the
// entity's amounts it books are the ones a run over the sound set books, and no row of another
// company changes.
class HostileFileSet : public RunTest {
 protected:
  // Per allocation (unit, programme, category) and per revenue code, the entity's amounts at
  // February's end.
  std::map<std::string, std::string> entityAmounts() const {
    db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
    std::map<std::string, std::string> out;
    for (auto rs = cityHall.query(
             "SELECT D.CODLO || ' ' || D.CFPRO || ' ' || P.CATEC, SUM(A.VADEM) || ' ' || "
             "SUM(A.VALIQ) || ' ' || SUM(A.VAPAG) FROM CALCULA_SITUACAO('2018-02-28') A JOIN "
             "DESPES P ON P.PKEMP = A.PKEMP JOIN DESDIS D ON D.FICHA = P.FICHA WHERE D.EMPRESA "
             "= 2 GROUP BY D.CODLO, D.CFPRO, P.CATEC "
             "UNION ALL SELECT 'receita ' || D.CODRE, SUM(R.VAREC) FROM RECEIT R JOIN RECDIS D "
             "ON D.FICHA = R.FICHA WHERE D.EMPRESA = 2 AND R.DTLAN <= '2018-02-28' GROUP BY "
             "D.CODRE");
         rs.next();)
      out[rs[0].asText()] = rs[1].asText();
    return out;
  }
};

TEST_F(HostileFileSet, IsRefusedOrReportedAndNeverBooksAWrongAmountOrAnotherCompanysRow) {
  // February follows a January incorporated from the sound set.
  ProcessResult january = run("incorporar", 1);
  ASSERT_EQ(january.status, 0) << describe(january);
  save("inicial");
  fs::copy(files, folder / "sao", fs::copy_options::recursive);
  ProcessResult soundRun = run("incorporar", 2);
  ASSERT_EQ(soundRun.status, 0) << describe(soundRun);
  const auto sound = entityAmounts();
  ASSERT_FALSE(sound.empty());
  restore("inicial");
  const BooksDump before = books();
  const BooksDump others = booksOfOtherCompanies();

  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.name);
    restore("inicial");
    fs::remove_all(files);
    fs::copy(folder / "sao", files, fs::copy_options::recursive);
    h.spoil(files);
    ProcessResult r = run("incorporar", 2);
    EXPECT_EQ(r.signal, 0) << describe(r);
    // A run that did not finish said why in a box.
    if (r.status != 0) {
      EXPECT_NE(r.out.find("] "), std::string::npos) << describe(r);
    }
    const bool refused = r.out.find(kRefused) != std::string::npos;
    if (!h.refusal.empty()) {
      EXPECT_NE(r.status, 0) << describe(r);
      EXPECT_NE((r.out + r.err).find(h.refusal), std::string::npos) << describe(r);
    }
    // A refused set changes nothing; one that is booked books the sound set's amounts.
    if (refused || !h.refusal.empty()) {
      EXPECT_NE(r.status, 0) << describe(r);
      EXPECT_EQ(dumpDifferences(before, books()), "") << describe(r);
    } else {
      for (const auto& [group, amounts] : entityAmounts())
        if (sound.contains(group))
          EXPECT_EQ(amounts, sound.at(group)) << group << "\n" << describe(r);
        else
          EXPECT_EQ(amounts, "0.00 0.00 0.00") << group << "\n" << describe(r);
    }
    EXPECT_EQ(othersDifferences(others, booksOfOtherCompanies()), "") << describe(r);
  }
}

}  // namespace
}  // namespace incorpora::testing
