/*
 * Runs the incorporation command-line tool on file sets spoilt in controlled ways. It checks that
 * each set is refused with a message naming file, row and column, and that the books stay as
 * January's run left them. SetUp incorporates January once, saves that database state and keeps
 * the untouched generated set under "sao". fresh() restores both before each case, so every spoil
 * starts from the same set and books. The row predicates, together with the first/second wrappers,
 * choose which rows editRows and duplicateFirst change. Each Spoilt entry pairs a spoiling
 * function with the refusal text expected in the output.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "incorporation/packet_edits.h"
#include "incorporation_faults/run_fixture.h"
#include "platform/dataset/dataset.h"
#include "support/file_sets.h"
#include "support/test_database.h"

namespace incorpora::testing {
namespace {

namespace fs = std::filesystem;
using dataset::Dataset;

// The generator's control file. The last step of the control-file test shows that a set without it
// is still read.
constexpr const char* kControl = "INCORPCONTROLE.TXT";

// The first row `which` accepts.
std::function<bool(const Dataset&)> first(std::function<bool(const Dataset&)> which) {
  // The flag lives in a mutable lambda captured by value, so each returned std::function keeps its
  // own state. After one row has matched, every later row is rejected, even one `which` accepts.
  return [which, done = false](const Dataset& row) mutable {
    if (done || !which(row)) return false;
    return done = true;
  };
}

// The second row `which` accepts.
std::function<bool(const Dataset&)> second(std::function<bool(const Dataset&)> which) {
  // which(row) is evaluated first, so only accepted rows advance the counter. From the third
  // accepted row on, seen is past 2 and the result is false again.
  return [which, seen = 0](const Dataset& row) mutable { return which(row) && ++seen == 2; };
}

bool any(const Dataset&) { return true; }
// Expenditure rows have a FICHA, and their unit lies outside the "99" units that extra-budget
// allocations use.
bool budgetRow(const Dataset& row) {
  return !row.value("FICHA").isNull() && !row.value("CODLO").asText().starts_with("99");
}
// In INCORPA.XML, revenue rows are the ones with a null FICHA.
bool revenueRow(const Dataset& row) { return row.value("FICHA").isNull(); }
// A positive committed amount is required, because multiplying zero by 1000 would leave liquidated
// equal to committed and the row would not be spoilt.
bool committedGroup(const Dataset& row) {
  return !row.value("VADEM").isNull() && row.value("VADEM").asCurrency() > text::Currency{};
}

text::Currency amount(const char* text) { return text::Currency::parse(text); }

// A set that contradicts itself or the books, spoilt one way, and what its refusal names.
struct Spoilt {
  std::string name;
  std::function<void(const fs::path& files, const std::string& otherUnit)> spoil;
  std::string refusal;
};

// Shared tail of the three cases that move a row to unit 020100. The first test asserts that this
// is the unit otherCompanysUnit finds.
const std::string kOther = "a unidade 020100 é da entidade 1 na prefeitura, não da entidade 2";

// Refusal texts are matched as substrings. Some therefore stop just before the amounts or
// positions that depend on the chosen row.
const std::vector<Spoilt> kSpoilt = {
    {"despesa de outra entidade",
     [](const fs::path& f, const std::string& unit) {
       editRows(f / "INCORPA.XML", first(budgetRow),
                [&](Dataset& row) { row.setValue("CODLO", unit); });
     },
     "coluna CODLO: " + kOther},
    {"decreto de outra entidade",
     [](const fs::path& f, const std::string& unit) {
       editRows(f / "INCORPAD.XML", first(any), [&](Dataset& row) { row.setValue("CODLO", unit); });
     },
     "Arquivo INCORPAD.XML, linha 1, coluna CODLO: " + kOther},
    {"restos de outra entidade",
     [](const fs::path& f, const std::string& unit) {
       editRows(f / "INCORPAE.XML", first(any), [&](Dataset& row) { row.setValue("CODLO", unit); });
     },
     "Arquivo INCORPAE.XML, linha 1, coluna CODLO: " + kOther},
    {"diário de outra entidade",
     [](const fs::path& f, const std::string&) {
       editRows(f / "INCORPA_DIARIO_02.XML", any,
                [](Dataset& row) { row.setValue("UG", std::int64_t{1}); });
     },
     "Arquivo INCORPA_DIARIO_02.XML, linha 1, coluna UG: lançamento da entidade 1, não da "
     "entidade 2 deste conjunto"},
    {"despesa repetida",
     [](const fs::path& f, const std::string&) { duplicateFirst(f / "INCORPA.XML", budgetRow); },
     "(mesmos MES, FICHA e CATEC)"},
    {"despesa repetida com um branco no fim da categoria",
     [](const fs::path& f, const std::string&) {
       // The duplicate then gets a trailing blank in CATEC, and the test expects it to be refused
       // as the same category.
       duplicateFirst(f / "INCORPA.XML", budgetRow);
       editRows(f / "INCORPA.XML", second(budgetRow),
                [](Dataset& row) { row.setValue("CATEC", row.value("CATEC").asText() + " "); });
     },
     "(mesmos MES, FICHA e CATEC)"},
    {"receita repetida",
     [](const fs::path& f, const std::string&) { duplicateFirst(f / "INCORPA.XML", revenueRow); },
     "(mesmos MES e CODRE)"},
    {"grupo de restos repetido",
     [](const fs::path& f, const std::string&) { duplicateFirst(f / "INCORPAE.XML", any); },
     "Arquivo INCORPAE.XML, linha 2: repete a linha 1 (mesmos MES_LANC, TIPO, PROCESSADO, "
     "ANO_RESTO, CODLO, CFPRO e CATEC)"},
    {"alteração de decreto repetida",
     [](const fs::path& f, const std::string&) { duplicateFirst(f / "INCORPAD.XML", any); },
     "Arquivo INCORPAD.XML, linha 2: repete a linha 1 (mesmo NLANC)"},
    {"diário repetido",
     [](const fs::path& f, const std::string&) { duplicateRows(f / "INCORPA_DIARIO_02.XML"); },
     "Arquivo INCORPA_DIARIO_02.XML, linha 2: repete a linha 1 (mesmo SEQUENCIA)"},
    {"restos liquidados mil vezes acima do empenho",
     [](const fs::path& f, const std::string&) {
       editRows(f / "INCORPAE.XML", first(committedGroup), [](Dataset& row) {
         row.setValue("VALIQ", row.value("VADEM").asCurrency() * 1000);
       });
     },
     "coluna VALIQ: liquidado acumulado ("},
    {"restos pagos acima do liquidado",
     [](const fs::path& f, const std::string&) {
       editRows(f / "INCORPAE.XML", first(committedGroup), [](Dataset& row) {
         // VALIQ zero and VAPAG one cent make paid exceed liquidated by the smallest amount,
         // giving the expected "(0.01) ... (0.00)".
         row.setValue("VALIQ", text::Currency{});
         row.setValue("VAPAG", amount("0.01"));
       });
     },
     "coluna VAPAG: pago acumulado (0.01) maior que o liquidado (0.00)"},
    {"restos negativos",
     [](const fs::path& f, const std::string&) {
       editRows(f / "INCORPAE.XML", first(any),
                [](Dataset& row) { row.setValue("VADEM_INICIAL", amount("-1.00")); });
     },
     "Arquivo INCORPAE.XML, linha 1, coluna VADEM_INICIAL: valor acumulado negativo"},
    {"despesa liquidada acima do empenho",
     [](const fs::path& f, const std::string&) {
       editRows(f / "INCORPA.XML", first(budgetRow), [](Dataset& row) {
         row.setValue("LIQ_ACUMULADO", row.value("VADEM_ACUMULADO").asCurrency() + amount("0.01"));
       });
     },
     "coluna LIQ_ACUMULADO: liquidado acumulado ("},
    {"despesa paga negativa",
     [](const fs::path& f, const std::string&) {
       editRows(f / "INCORPA.XML", first(budgetRow), [](Dataset& row) {
         // APAGAR becomes VADEM_ACUMULADO plus 5.00, which equals VADEM_ACUMULADO minus the paid
         // -5.00. The refusal expected is the one for the negative paid value.
         row.setValue("VAPAG_ACUMULADO", amount("-5.00"));
         row.setValue("APAGAR", row.value("VADEM_ACUMULADO").asCurrency() + amount("5.00"));
       });
     },
     "coluna VAPAG_ACUMULADO: valor acumulado negativo, que os livros da entidade não comportam: "
     "-5.00"},
};

constexpr const char* kRefusedRun = "[Incorporação cancelada!] Os arquivos de incorporação";

class ContradictorySet : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // January is booked once per test, and each case then runs February on top of it.
    ProcessResult january = run("incorporar", 1);
    ASSERT_EQ(january.status, 0) << describe(january);
    save("janeiro");
    // The set as generated is kept under "sao", and fresh() copies it back.
    fs::copy(files, folder / "sao", fs::copy_options::recursive);
  }

  // The folder's set as generated, before a test spoils it.
  void fresh() {
    // Restoring the January database before each case means a run that did book something cannot
    // carry its changes into the next case.
    restore("janeiro");
    fs::remove_all(files);
    fs::copy(folder / "sao", files, fs::copy_options::recursive);
  }

  // A unit the city hall's allocations give to another company only, by the test's own SQL.
  std::string otherCompanysUnit() const {
    // A separate embedded connection opens the yearly database file directly, apart from the
    // tool's run.
    db::Connection cityHall(clientLibrary(), embedded(yearlyDatabaseFile()));
    auto row = cityHall.queryOne(
        "SELECT MIN(CODLO) FROM DESDIS WHERE EMPRESA <> 2 AND CODLO NOT IN (SELECT CODLO FROM "
        "DESDIS WHERE EMPRESA = 2)");
    // An aggregate query returns one row even over no matching rows, so the dereference does not
    // depend on the table's contents.
    return (*row)[0].asText();
  }

  ProcessResult cli(const std::vector<std::string>& args) const {
    // --sim, in contrast to the --nao used in the version test, answers the tool's questions with
    // yes.
    std::vector<std::string> argv = {INCORPORA_CLI, "--home", folder.string(), "--sim"};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProcess(argv);
  }

  // Puts the generated control file back beside files edited after it.
  void keepControl() const {
    // Used after editing a file, so the refusal comes from the edited content differing from the
    // generated control file, not from a missing one.
    fs::copy_file(folder / "sao" / kControl, fs::path(files) / kControl,
                  fs::copy_options::overwrite_existing);
  }
};

// Each spoilt set is refused before any change, naming file, row and column; the books are
// those January left.
TEST_F(ContradictorySet, IsRefusedBeforeAnyChangeNamingFileRowAndColumn) {
  const std::string unit = otherCompanysUnit();
  // Pins the unit that the kOther refusal texts name.
  ASSERT_EQ(unit, "020100");
  const BooksDump before = books();
  for (const Spoilt& s : kSpoilt) {
    SCOPED_TRACE(s.name);
    fresh();
    s.spoil(files, unit);
    ProcessResult r = run("incorporar", 2);
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_NE(r.out.find(kRefusedRun), std::string::npos) << describe(r);
    EXPECT_NE(r.out.find(s.refusal), std::string::npos) << describe(r);
    EXPECT_NE(r.out.find("SOLUÇÃO: Gere novamente o arquivo na entidade."), std::string::npos);
    // An empty difference means every booked table matches the January snapshot.
    EXPECT_EQ(dumpDifferences(before, books()), "") << describe(r);
  }
}

// The undo, the verification and the settings import read the set through the same checks.
TEST_F(ContradictorySet, IsRefusedByTheUndoTheVerificationAndTheSettingsImport) {
  fresh();
  duplicateFirst(fs::path(files) / "INCORPAD.XML", any);
  const BooksDump before = books();
  const std::string refusal = "Arquivo INCORPAD.XML, linha 2: repete a linha 1 (mesmo NLANC)";
  // The same duplicated INCORPAD.XML goes to undo, verification and settings import, and each is
  // expected under its own cancellation caption.
  const std::pair<std::vector<std::string>, std::string> commands[] = {
      {{"desincorporar", "--pasta", files, "--mes", "1"}, "[Desincorporação cancelada!] "},
      {{"verificar", "--pasta", files, "--mes", "1"}, "[Verificação cancelada!] "},
      {{"configurar", "--pasta", files}, "[Importação cancelada!] "},
  };
  for (const auto& [args, caption] : commands) {
    SCOPED_TRACE(args[0]);
    ProcessResult r = cli(args);
    EXPECT_NE(r.status, 0) << describe(r);
    EXPECT_NE(r.out.find(caption + "Os arquivos de incorporação"), std::string::npos)
        << describe(r);
    EXPECT_NE(r.out.find(refusal), std::string::npos) << describe(r);
    EXPECT_EQ(dumpDifferences(before, books()), "") << describe(r);
  }
}

// The generator's control file: a file changed, swapped or of another generation, or a control
// file of another entity, refuses the set; a set without one is read as before.
TEST_F(ContradictorySet, TheControlFileRefusesAFileNotOfItsGeneration) {
  const std::string unit = otherCompanysUnit();
  fs::path older = folder / "fevereiro";
  // A February-generated set. It serves both as files of another generation and as a control file
  // ending at month 2, while INCORPA.XML reaches month 3.
  copyGeneratedFileSet(2, older);
  const BooksDump before = books();
  const std::string changed = ": difere do arquivo gerado na entidade em ";
  const std::vector<std::pair<std::string, std::function<void(const fs::path&)>>> cases = {
      {"Arquivo INCORPAE.XML" + changed,
       [&](const fs::path& f) {
         editRows(f / "INCORPAE.XML", first(any),
                  [&](Dataset& row) { row.setValue("CODLO", unit); });
         keepControl();
       }},
      {"Arquivo INCORPA.XML" + changed,
       [](const fs::path& f) { std::ofstream(f / "INCORPA.XML", std::ios::app) << "\r\n"; }},
      {"Arquivo INCORPA.XML" + changed,
       [&](const fs::path& f) {
         fs::copy_file(older / "INCORPA.XML", f / "INCORPA.XML",
                       fs::copy_options::overwrite_existing);
       }},
      {"Arquivo INCORPCONTROLE.TXT, coluna MES: o conjunto foi gerado até o mês 2, mas o "
       "INCORPA.XML vai até o mês 3",
       [&](const fs::path& f) {
         fs::copy_file(older / kControl, f / kControl, fs::copy_options::overwrite_existing);
       }},
      {"Arquivo PLANO.XML: consta do conjunto gerado na entidade em",
       [](const fs::path& f) { fs::remove(f / "PLANO.XML"); }},
      {"Arquivo INCORPCONTROLE.TXT, coluna EMPRESA: o conjunto foi gerado pela entidade 3, mas "
       "a unidade ",
       [](const fs::path& f) {
         std::ifstream in(f / kControl, std::ios::binary);
         std::string text((std::istreambuf_iterator<char>(in)), {});
         // "EMPRESA=2" is nine characters long, so only the digit changes. Binary mode keeps the
         // rest of the file byte for byte.
         text.replace(text.find("EMPRESA=2"), 9, "EMPRESA=3");
         std::ofstream(f / kControl, std::ios::binary | std::ios::trunc) << text;
       }},
  };
  for (const auto& [refusal, spoil] : cases) {
    SCOPED_TRACE(refusal);
    fresh();
    spoil(files);
    ProcessResult r = run("incorporar", 2);
    EXPECT_EQ(r.status, 1) << describe(r);
    EXPECT_NE(r.out.find(kRefusedRun), std::string::npos) << describe(r);
    EXPECT_NE(r.out.find(refusal), std::string::npos) << describe(r);
    EXPECT_EQ(dumpDifferences(before, books()), "") << describe(r);
  }

  fresh();
  // With the control file gone, the same fresh set is accepted and booked.
  fs::remove(fs::path(files) / kControl);
  ProcessResult withoutControl = run("incorporar", 2);
  EXPECT_EQ(withoutControl.status, 0) << describe(withoutControl);
}

// Two of the entity's allocations alike in all the search compares find one allocation of the
// city hall: the second's booking would take the first's commitment of the month for its own and
// rewrite it. The run is refused before any change, naming both and the allocation they find.
TEST_F(ContradictorySet, TwoEntityAllocationsFindingOneOfTheCityHallAreRefused) {
  fresh();
  const fs::path summary = fs::path(files) / "INCORPA.XML";
  std::int64_t ficha = 0;
  // Duplicates the first February expenditure row and records its FICHA, leaving two identical
  // rows for that allocation.
  duplicateFirst(summary, [&](const Dataset& row) {
    if (!budgetRow(row) || row.value("MES").asInt() != 2) return false;
    ficha = row.value("FICHA").asInt();
    return true;
  });
  auto allocation = [&](const Dataset& row) {
    return budgetRow(row) && row.value("MES").asInt() == 2 && row.value("FICHA").asInt() == ficha;
  };
  // The copy becomes allocation 9999, and both rows get QUANTAS 2. The two then differ only in
  // FICHA, which the search does not compare.
  editRows(summary, second(allocation),
           [](Dataset& row) { row.setValue("FICHA", db::Value(std::int64_t{9999})); });
  editRows(
      summary,
      [&](const Dataset& row) { return allocation(row) || row.value("FICHA").asInt() == 9999; },
      [](Dataset& row) { row.setValue("QUANTAS", db::Value(std::int64_t{2})); });
  const BooksDump before = books();

  ProcessResult r = run("incorporar", 2);
  EXPECT_EQ(r.status, 1) << describe(r);
  EXPECT_NE(r.out.find("[Incorporação cancelada!] As seguintes fichas do mês de \"Fevereiro\" "
                       "correspondem a uma mesma ficha da entidade 2 na prefeitura e nada foi "
                       "incorporado: | FICHA:" +
                       std::to_string(ficha) + " e FICHA:9999 - FICHA DA PREFEITURA:"),
            std::string::npos)
      << describe(r);
  EXPECT_NE(r.out.find(
                "SOLUÇÃO: CADA FICHA DA ENTIDADE DEVE TER SUA PRÓPRIA FICHA NA PREFEITURA, "
                "NA ENTIDADE 2, COM AS MESMAS CARACTERISTICAS E A MESMA DOTAÇÃO INICIAL. FICHAS DA "
                "ENTIDADE IGUAIS EM TODAS ESSAS CARACTERISTICAS DEVEM SER DIFERENCIADAS NA "
                "ENTIDADE, E O ARQUIVO GERADO NOVAMENTE."),
            std::string::npos)
      << describe(r);
  EXPECT_EQ(dumpDifferences(before, books()), "") << describe(r);
}

// A set without its version record (another installation's, without control file either) is a
// version conflict with version "0": Yes books it, No says why nothing is booked. A folder
// without INCORPA.XML is asked nothing, as the window's chooser finds no file there.
TEST_F(ContradictorySet, ASetWithoutItsVersionRecordIsAskedAboutNotRefused) {
  fresh();
  // With both the version record and the control file removed, the set is left as another
  // installation's would be.
  fs::remove(fs::path(files) / "INCORPVER.XML");
  fs::remove(fs::path(files) / kControl);
  const BooksDump before = books();
  // --nao answers No to the version question, so nothing is booked and the tool exits with 1.
  ProcessResult no = runProcess({INCORPORA_CLI, "--home", folder.string(), "--nao", "incorporar",
                                 "--pasta", files, "--mes", "2"});
  EXPECT_EQ(no.status, 1) << describe(no);
  EXPECT_NE(no.out.find("Versão na entidade: 0 | "), std::string::npos) << describe(no);
  EXPECT_NE(no.out.find("A pasta foi deixada de lado porque a versão dos arquivos não foi aceita"),
            std::string::npos)
      << describe(no);
  EXPECT_EQ(dumpDifferences(before, books()), "") << describe(no);

  ProcessResult yes = run("incorporar", 2);
  EXPECT_EQ(yes.status, 0) << describe(yes);
  EXPECT_NE(yes.out.find("Versão na entidade: 0 | "), std::string::npos) << describe(yes);

  // An empty folder holds no INCORPA.XML, so the run exits with 1 without any version conflict
  // being raised.
  fs::create_directories(folder / "vazia");
  ProcessResult empty = cli({"incorporar", "--pasta", (folder / "vazia").string()});
  EXPECT_EQ(empty.status, 1) << describe(empty);
  EXPECT_EQ(empty.out.find("Conflito de versão"), std::string::npos) << describe(empty);
}

}  // namespace
}  // namespace incorpora::testing
