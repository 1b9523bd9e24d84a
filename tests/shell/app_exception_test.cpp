#include "app/app_exception.h"

#include <stdexcept>

#include "app/application.h"
#include "platform/dataset/errors.h"
#include "platform/db/error.h"
#include "platform/ui/scripted_ui.h"

#include <gtest/gtest.h>

namespace incorpora::app {
namespace {

using ui::Icon;

const std::string kComo =
    "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!";
const std::string kSite = std::string("\"") + kSupportSite + "\" - \"Downloads\".";

struct Case {
  std::exception_ptr error;
  std::string text;
  std::string caption;
  Icon icon;
  ui::Owner owner = ui::Owner::application();
};

std::exception_ptr datasetError(const std::string& m) {
  return std::make_exception_ptr(dataset::DatasetError(m));
}
std::exception_ptr firebird(const std::string& m) { return std::make_exception_ptr(db::Error(m)); }

Case info(std::exception_ptr e, std::string text) {
  return {e, std::move(text), "Atenção", Icon::Information};
}
Case structure(std::exception_ptr e, std::string text) {
  return {e, std::move(text), "ERRO DE ESTRUTURA", Icon::Information};
}

class AppExceptionTest : public ::testing::Test {
 protected:
  AppExceptionTest() : app(ui, Installation{"/nao/existe", "incorpora"}) {
    app.InstallExceptionHandler();
  }
  std::vector<ui::Message> shownFor(std::exception_ptr error) {
    std::size_t before = ui.messages().size();
    app.HandleException(error);
    auto all = ui.messages();
    return {all.begin() + static_cast<long>(before), all.end()};
  }
  ui::ScriptedUi ui;
  Application app;
};

TEST_F(AppExceptionTest, EachKindOfErrorShowsItsBox) {
  const Case cases[] = {
      structure(datasetError("cdsDespes: Field 'VADEM' not found"),
                "O Campo \"VADEM\" não foi encontrado na tabela cdsDespes!! \rAtualize a estrutura "
                "dos arquivos!!!\r" +
                    kComo +
                    "\r\rCaso a atualização não resolver o problema, atualize a \"Definição das "
                    "tabelas\"-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no "
                    "site " +
                    kSite),
      structure(datasetError("cdsDespes: Field 'VADEM' is not of the expected type"),
                "O Tipo do Campo \"VADEM\" foi modificado !!  \rAtualize a estrutura dos "
                "arquivos!!!\rEntre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da "
                "Base de Dados\" - \"Correção da Estrutura\"!!!\r\rCaso a atualização não "
                "resolver o problema, atualize a \"Definição das tabelas\" pela internet no site " +
                    kSite),
      {datasetError("Key violation"), "Não foi possível inserir este Registro. Violação de Chave!!",
       "Atenção", Icon::Warning},
      info(datasetError("Master has detail records. Cannot delete or modify."),
           "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) "
           "cadastro(s).\r\rVerifique e tente novamente..."),
      info(datasetError("'32/13/2018' is not a valid date"), "Data inválida, favor redigitá-la."),
      info(datasetError("Field 'NOME' must have a value"), "O Campo 'NOME' deve ser preenchido!!"),
      info(datasetError("Record locked by another user."),
           "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\r"
           "Verifique, ou tente mais tarde."),
      info(datasetError("Record/Key deleted"), "Este registro foi excluído por outro usuário!!"),
      info(datasetError("Field value required. Field: NOME"), "O Campo NOME deve ser preenchido!!"),
      info(datasetError("Cannot perform this operation on a closed dataset"),
           "Um Arquivo utilizado por esta janela não está Aberto!!"),
      info(datasetError("There is no default printer currently selected"),
           "ATENÇÃO! Não existe impressora instala ou definida como padrão."),
      info(datasetError("Table does not exist. File: INCORPA.XML"),
           "O Arquivo não existe. -> INCORPA.XML"),
      info(datasetError("Dataset not in edit or insert mode"),
           "O Arquivo não está em modo edição ou inserção!!"),
      info(datasetError("Cannot focus a disabled or invisible window"),
           "Não é possível focar uma janela invisível ou inexistente!!"),
      info(datasetError("Cannot perform this operation on an empty dataset"),
           "Operação inválida em uma tabela vazia!!"),
      info(datasetError("Circular datalinks are not allowed"), "Ocorreu um Circular Datalink!!"),
      info(datasetError("'1,2,3' is not a valid floating point value"),
           "Número inválido favor redigitá-lo!"),
      info(datasetError("Key violation on CONFIG"),
           "Violação de chave primária! Código já existe! Verifique! \rKey violation on CONFIG"),
      info(datasetError("Invalid input value.  Use escape key to abandon changes"),
           "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o "
           "conteúdo anterior"),
      info(datasetError(
               "'150' is not a valid value for field 'PercConsumo'. The allowed range is 0 to "
               "100."),
           "O Valor Informado de: <'150'%> é Inválido!!  O Valor do Campo  <Percentual de "
           "Consumo>  deve estar entre  <0>  e  <100.%>"),
      info(datasetError("Algo inesperado"), "Algo inesperado"),
      info(std::make_exception_ptr(std::invalid_argument("'abc' is not a valid integer value")),
           "Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa "
           "permitida! O seguinte Erro Ocorreu:'abc' is not a valid integer value"),
      structure(firebird("Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n-NAOEXISTE\n"
                         "-At line 1, column 15"),
                "A Tabela \"NAOEXISTE\" não foi encontrada no banco de dados !! \rAtualize a "
                "estrutura dos arquivos!!!\r" +
                    kComo +
                    "\r\rCaso a atualização não resolver o problema, atualize a \"Definição das "
                    "tabelas\"-\"TABDEF\" pelo atualizador automático ou pela internet no site " +
                    kSite + " "),
      structure(firebird("Dynamic SQL Error\n-SQL error code = -206\n-Column unknown\n-XYZ\n"
                         "-At line 1, column 8"),
                "O Campo \"XYZ\" não foi encontrado na tabela !! \rAtualize a estrutura dos "
                "arquivos!!!\r" +
                    kComo +
                    "\r\rCaso a atualização não resolver o problema, atualize a \"Definição das "
                    "tabelas\"-\"TABDEF\" através do módulo \"atualizador automático via "
                    "internet\" ou pelo site " +
                    kSite),
      info(firebird("violation of FOREIGN KEY constraint \"FK_T\" on table \"T\""),
           "O seguinte erro ocorreu...\rErro:violation of FOREIGN KEY constraint \"FK_T\" on "
           "table \"T\""),
      info(std::make_exception_ptr(std::runtime_error("falhou")),
           "O seguinte erro ocorreu...\rErro:falhou"),
  };
  for (const Case& c : cases) {
    std::vector<ui::Message> shown = shownFor(c.error);
    ASSERT_EQ(shown.size(), 1u) << c.text;
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].caption, c.caption) << c.text;
    EXPECT_EQ(shown[0].icon, c.icon) << c.text;
    EXPECT_EQ(shown[0].owner, c.owner) << c.text;
    EXPECT_EQ(shown[0].buttons, ui::Buttons::Ok) << c.text;
  }
}

TEST_F(AppExceptionTest, ALostServerIsShownWithoutAMainDataModuleToReconnect) {
  std::string lost =
      "Unable to complete network request to host \"srv\".\n-Failed to establish "
      "a connection.";
  for (auto error : {datasetError(lost), firebird(lost)}) {
    std::vector<ui::Message> shown = shownFor(error);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "FALHA DE CONEXÃO. TENTE NOVAMENTE!!" + lost);
    EXPECT_EQ(shown[0].caption, "Atenção");
  }
}

TEST_F(AppExceptionTest, EmptyMessagesAndSilentAbortsShowNothing) {
  EXPECT_TRUE(shownFor(datasetError("")).empty());
  EXPECT_TRUE(shownFor(firebird("")).empty());
  EXPECT_TRUE(shownFor(std::make_exception_ptr(dataset::Abort())).empty());
}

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
