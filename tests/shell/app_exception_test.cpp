/*
 * Tests Application::HandleException, which turns a thrown error into one message box whose text,
 * caption and icon depend on the kind of error. The fixture builds an Application on ScriptedUi
 * and installs its handler. SetUp creates a fresh database with a master M and a detail T joined
 * by a foreign key, plus a Provider over T. Errors come from operations that really fail:
 * provoke() catches what a lambda throws, and applyError() takes the error a provider write
 * reports. expectShown() checks that exactly one new box appears, with the text, caption, icon,
 * owner and Ok button expected.
 */
#include "app/app_exception.h"

#include <stdexcept>

#include "app/application.h"
#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
#include "platform/dataset/provider.h"
#include "platform/db/error.h"
#include "platform/ui/scripted_ui.h"
#include "support/provoked.h"
#include "support/test_database.h"
#include "support/update_conflict.h"

#include <gtest/gtest.h>

namespace incorpora::app {
namespace {

using dataset::Dataset;
using dataset::FieldDef;
using dataset::FieldType;
using testing::provoke;
using testing::what;
using ui::Icon;

// These fixed tails of the structure-error texts are shared, so each case spells out only its own
// part.
const std::string kComo =
    "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!";
const std::string kSite = std::string("\"") + kSupportSite + "\" - \"Downloads\".";

// The error of the first row a provider fails to write.
std::exception_ptr applyError(Dataset& ds) {
  // applyUpdates hands a failed row to onReconcileError. The callback keeps
  // std::current_exception() so the test gets the error as an exception_ptr, and a write that goes
  // through counts as a test failure.
  std::exception_ptr failed;
  ds.onReconcileError = [&](Dataset&, dataset::UpdateRecord&, const std::exception&,
                            dataset::ReconcileAction&) { failed = std::current_exception(); };
  ds.applyUpdates(0);
  if (!failed) ADD_FAILURE() << "the write went through";
  return failed;
}

// Most boxes use the caption Atenção and the Information icon. Only the structure errors and the
// unique-index violation set their own caption or icon.
struct Case {
  const char* what;
  std::exception_ptr error;
  std::string text;
  std::string caption = "Atenção";
  Icon icon = Icon::Information;
};

class AppExceptionTest : public ::testing::Test {
 protected:
  // The handler is installed in the constructor. The last test builds an Application without it to
  // show the plain Error box.
  AppExceptionTest() : app(ui, Installation{"/nao/existe", "incorpora"}) {
    app.InstallExceptionHandler();
  }
  void SetUp() override {
    // T's key and foreign key to M let the cases break a primary key, leave a detail without its
    // master, delete a master that has details, and leave a NOT NULL column empty.
    db = testing::freshDatabase("app_exception", [](db::Connection& c) {
      c.execute("CREATE TABLE M (ID INTEGER NOT NULL, CONSTRAINT PK_M PRIMARY KEY (ID))");
      c.execute(
          "CREATE TABLE T (ID INTEGER NOT NULL, COD INTEGER, NOME VARCHAR(5), "
          "CONSTRAINT PK_T PRIMARY KEY (ID), CONSTRAINT FK_T_M FOREIGN KEY (COD) REFERENCES M)");
      c.execute("INSERT INTO M VALUES (1)");
      c.execute("INSERT INTO T VALUES (1, 1, 'um')");
    });
    provider = std::make_unique<dataset::Provider>(*db, "SELECT ID, COD, NOME FROM T");
  }
  std::vector<ui::Message> shownFor(std::exception_ptr error) {
    // Counting the boxes first means only those added by this call are returned, even if earlier
    // calls left some.
    std::size_t before = ui.messages().size();
    app.HandleException(error);
    auto all = ui.messages();
    return {all.begin() + static_cast<long>(before), all.end()};
  }
  void expectShown(const Case& c) {
    SCOPED_TRACE(c.what);
    std::vector<ui::Message> shown = shownFor(c.error);
    ASSERT_EQ(shown.size(), 1u) << what(c.error);
    EXPECT_EQ(shown[0].text, c.text) << what(c.error);
    EXPECT_EQ(shown[0].caption, c.caption);
    EXPECT_EQ(shown[0].icon, c.icon);
    EXPECT_EQ(shown[0].owner, ui::Owner::application());
    EXPECT_EQ(shown[0].buttons, ui::Buttons::Ok);
  }
  // A dataset of table T read through a provider.
  Dataset readT() {
    Dataset ds;
    ds.setProvider(provider.get());
    ds.open();
    return ds;
  }

  ui::ScriptedUi ui;
  Application app;
  std::unique_ptr<db::Connection> db;
  std::unique_ptr<dataset::Provider> provider;
};

FieldDef field(std::string name, FieldType type, int size = 0, int scale = 0) {
  FieldDef f;
  f.name = std::move(name);
  f.type = type;
  f.size = size;
  f.scale = scale;
  return f;
}

// The fields match the cases. NOME is required and the dataset's name appears in the unknown-field
// text. The SMALLINT PercConsumo gives the -32768 to 32767 range quoted for 40000.
Dataset sample() {
  Dataset ds;
  ds.name = "cdsDespes";
  ds.addField(field("ID", FieldType::Integer));
  ds.addField(field("NOME", FieldType::String, 10));
  ds.fieldDef("NOME").required = true;
  ds.addField(field("DATAE", FieldType::Date));
  ds.addField(field("VADEM", FieldType::Fixed, 18, 2));
  ds.addField(field("PAGO", FieldType::Boolean));
  ds.addField(field("PercConsumo", FieldType::SmallInt));
  return ds;
}

// A fresh sample is put in insert mode first, so f's error is raised on a new row.
std::exception_ptr onNewRow(const std::function<void(Dataset&)>& f) {
  return provoke([&] {
    Dataset ds = sample();
    ds.append();
    f(ds);
  });
}

TEST_F(AppExceptionTest, EachDatasetErrorShowsItsBox) {
  const Case cases[] = {
      {"unknown field", provoke([] { sample().value("VALIQ"); }),
       "O Campo \"VALIQ\" não foi encontrado na tabela cdsDespes!! \rAtualize a estrutura dos "
       "arquivos!!!\r" +
           kComo +
           "\r\rCaso a atualização não resolver o problema, atualize a \"Definição das "
           "tabelas\"-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site " +
           kSite,
       "ERRO DE ESTRUTURA"},
      {"repeated key of a unique index", provoke([] {
         // A unique index on ID makes the second post of ID 7 break the key.
         Dataset ds = sample();
         dataset::IndexDef key;
         key.name = "PK";
         key.fields = "ID";
         key.unique = true;
         ds.addIndex(key);
         for (int i = 0; i < 2; ++i) {
           ds.append();
           ds.setValue("ID", 7);
           ds.setValue("NOME", "x");
           ds.post();
         }
       }),
       "Não foi possível inserir este Registro. Violação de Chave!!", "Atenção", Icon::Warning},
      {"bad date", onNewRow([](Dataset& ds) { ds.setValue("DATAE", "32/13/2018"); }),
       "Data inválida, favor redigitá-la."},
      {"required field", onNewRow([](Dataset& ds) { ds.post(); }),
       "O Campo 'NOME' deve ser preenchido!!"},
      {"row deleted by another user",
       [&] {
         // The row is deleted in the database after the dataset has read it, so the write of the
         // edit finds no row.
         Dataset ds = readT();
         db->execute("DELETE FROM T");
         ds.edit();
         ds.setValue("NOME", "dois");
         ds.post();
         return applyError(ds);
       }(),
       "Este registro foi excluído por outro usuário!!"},
      {"closed dataset", provoke([] { Dataset().append(); }),
       "Um Arquivo utilizado por esta janela não está Aberto!!"},
      {"missing packet file", provoke([] { dataset::loadPacket("/nao/existe/INCORPA.XML"); }),
       "O Arquivo não existe. -> /nao/existe/INCORPA.XML"},
      {"not editing", provoke([] { sample().setValue("NOME", "x"); }),
       "O Arquivo não está em modo edição ou inserção!!"},
      {"empty dataset", provoke([] { sample().edit(); }),
       "Operação inválida em uma tabela vazia!!"},
      {"bad number", onNewRow([](Dataset& ds) { ds.setValue("VADEM", "1,2,3"); }),
       "Número inválido favor redigitá-lo!"},
      {"bad value", onNewRow([](Dataset& ds) { ds.setValue("PAGO", "talvez"); }),
       "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o "
       "conteúdo anterior"},
      {"out of range", onNewRow([](Dataset& ds) { ds.setValue("PercConsumo", 40000); }),
       "O Valor Informado de: <40000%> é Inválido!!  O Valor do Campo  <Percentual de Consumo>  "
       "deve estar entre  <-32768>  e  <32767%>"},
      {"any other", provoke([] { sample().addField(field("ID", FieldType::Integer)); }),
       "campo ID repetido"},
  };
  for (const Case& c : cases) expectShown(c);
}

TEST_F(AppExceptionTest, EachDatabaseErrorShowsItsBox) {
  // Runs the SQL through the fixture's connection and returns the error it throws.
  auto fail = [&](const std::string& sql) { return provoke([&] { db->execute(sql); }); };
  // Appending ID 1, which T already holds, makes the provider's write break PK_T.
  auto duplicate = [&] {
    Dataset ds = readT();
    ds.append();
    ds.setValue("ID", 1);
    ds.post();
    return applyError(ds);
  }();
  auto orphan = fail("INSERT INTO T VALUES (2, 99, 'y')");
  // The row-in-use case uses the error testing::concurrentUpdateError returns for these two
  // UPDATEs of T.
  auto conflict = testing::concurrentUpdateError(*db, "UPDATE T SET NOME = 'dois'",
                                                 "UPDATE T SET NOME = 'tres'");
  auto conversion = fail("SELECT CAST('abc' AS INTEGER) FROM RDB$DATABASE");
  // A user-defined exception raised by EXECUTE BLOCK gets the generic text with the exception's
  // own message.
  auto userException = provoke([&] {
    db->execute("CREATE EXCEPTION BLOQUEIO 'Bloqueado'");
    db->execute("EXECUTE BLOCK AS BEGIN EXCEPTION BLOQUEIO; END");
  });
  // Several of these texts end with what(error), so the expected text is built from the error that
  // was actually produced.
  const Case cases[] = {
      {"primary key", duplicate,
       "Violação de chave primária! Código já existe! Verifique! \r" + what(duplicate)},
      {"master with details", fail("DELETE FROM M"),
       "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) "
       "cadastro(s).\r\rVerifique e tente novamente..."},
      {"detail without master", orphan, "O seguinte erro ocorreu...\rErro:" + what(orphan)},
      {"not null", fail("INSERT INTO T (ID) VALUES (NULL)"), "O Campo ID deve ser preenchido!!"},
      {"row in use", conflict,
       "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\r"
       "Verifique, ou tente mais tarde."},
      {"conversion", conversion,
       "Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa "
       "permitida! O seguinte Erro Ocorreu:" +
           what(conversion)},
      {"unknown table", fail("SELECT * FROM NAOEXISTE"),
       "A Tabela \"NAOEXISTE\" não foi encontrada no banco de dados !! \rAtualize a estrutura "
       "dos arquivos!!!\r" +
           kComo +
           "\r\rCaso a atualização não resolver o problema, atualize a \"Definição das "
           "tabelas\"-\"TABDEF\" pelo atualizador automático ou pela internet no site " +
           kSite + " ",
       "ERRO DE ESTRUTURA"},
      {"unknown column", fail("SELECT XYZ FROM T"),
       "O Campo \"XYZ\" não foi encontrado na tabela !! \rAtualize a estrutura dos arquivos!!!\r" +
           kComo +
           "\r\rCaso a atualização não resolver o problema, atualize a \"Definição das "
           "tabelas\"-\"TABDEF\" através do módulo \"atualizador automático via internet\" ou "
           "pelo site " +
           kSite,
       "ERRO DE ESTRUTURA"},
      {"user exception", userException, "O seguinte erro ocorreu...\rErro:" + what(userException)},
      {"value read as the wrong type", provoke([] { db::Value("abc").asInt(); }),
       "Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa "
       "permitida! O seguinte Erro Ocorreu:valor \"abc\" não pode ser lido como inteiro"},
      {"anything else", provoke([] { throw std::runtime_error("falhou"); }),
       "O seguinte erro ocorreu...\rErro:falhou"},
  };
  for (const Case& c : cases) expectShown(c);
}

// Deleting every other attachment through MON$ATTACHMENTS cuts db's connection, so the next query
// fails. With no main data module to reconnect, the box shows the failure text followed by the
// error's own text.
TEST_F(AppExceptionTest, ALostConnectionIsShownWithoutAMainDataModuleToReconnect) {
  db::Connection other(testing::clientLibrary(), testing::embedded(db->database()));
  other.execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
  auto lost = provoke([&] { db->queryOne("SELECT COUNT(*) FROM T"); });
  expectShown({"lost connection", lost, "FALHA DE CONEXÃO. TENTE NOVAMENTE!!" + what(lost)});
}

// Errors with an empty message and dataset::Abort add no box at all.
TEST_F(AppExceptionTest, EmptyMessagesAndSilentAbortsShowNothing) {
  EXPECT_TRUE(shownFor(std::make_exception_ptr(dataset::DatasetError(""))).empty());
  EXPECT_TRUE(shownFor(std::make_exception_ptr(db::Error(""))).empty());
  EXPECT_TRUE(shownFor(std::make_exception_ptr(dataset::Abort())).empty());
}

// Without InstallExceptionHandler the error text is shown as it is, with the Error icon.
TEST(ApplicationWithoutHandler, ShowsTheTextInAnErrorBox) {
  ui::ScriptedUi ui;
  Application app(ui, Installation{"/nao/existe", "incorpora"});
  app.HandleException(std::make_exception_ptr(std::runtime_error("sem tratador")));
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "sem tratador");
  EXPECT_EQ(ui.messages()[0].icon, Icon::Error);
}

}  // namespace
}  // namespace incorpora::app
