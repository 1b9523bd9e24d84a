/*
 * Turns an exception caught by the application into what the person sees. AppException rethrows
 * the stored exception and passes it, by type, to the reaction for dataset errors, Firebird
 * errors, conversion errors or any other std::exception. Each reaction builds a Portuguese message
 * box through Box and its variants, and React shows it. A lost connection also sets the reconnect
 * flag, so React closes and reopens the main connection after showing the message. A reaction with
 * no message shows nothing.
 */
#include "app/app_exception.h"

#include <stdexcept>

#include "app/application.h"
#include "app/database_fault.h"
#include "app/tdm.h"
#include "platform/dataset/errors.h"
#include "platform/db/error.h"

namespace incorpora::app {

namespace {

const std::string kUpdateStructure = "Atualize a estrutura dos arquivos!!!";
const std::string kHowToUpdate =
    "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!";

// Closing sentence of the structure error boxes: a missing dataset field uses wording 1, an
// unknown table uses 3, and an unknown column uses any other value.
std::string HelpSite(int wording) {
  const std::string site = kSupportSite;
  switch (wording) {
    case 1:
      return "Caso a atualização não resolver o problema, atualize a \"Definição das "
             "tabelas\"-\"TABDEF\" pelo \"ATUALIZADOR AUTOMÁTICO\" ou pela internet no site \"" +
             site + "\" - \"Downloads\".";
    case 2:
      return "Caso a atualização não resolver o problema, atualize a \"Definição das tabelas\" "
             "pela internet no site \"" +
             site + "\" - \"Downloads\".";
    case 3:
      return "Caso a atualização não resolver o problema, atualize a \"Definição das "
             "tabelas\"-\"TABDEF\" pelo atualizador automático ou pela internet no site \"" +
             site + "\" - \"Downloads\". ";
    default:
      return "Caso a atualização não resolver o problema, atualize a \"Definição das "
             "tabelas\"-\"TABDEF\" através do módulo \"atualizador automático via internet\" ou "
             "pelo site \"" +
             site + "\" - \"Downloads\".";
  }
}

ui::Message Box(std::string text, std::string caption, ui::Icon icon, ui::Owner owner) {
  ui::Message m;
  m.text = std::move(text);
  m.caption = std::move(caption);
  m.icon = icon;
  m.owner = std::move(owner);
  return m;
}

ui::Message InfoBox(std::string text) {
  return Box(std::move(text), "Atenção", ui::Icon::Information, ui::Owner::application());
}

ui::Message StructureBox(std::string text) {
  // Structure errors carry their own caption but the same information icon as InfoBox.
  return Box(std::move(text), "ERRO DE ESTRUTURA", ui::Icon::Information, ui::Owner::application());
}

ui::Message MissingField(const std::string& field) {
  return InfoBox("O Campo " + field + " deve ser preenchido!!");
}

ui::Message LostConnection(const std::string& message) {
  return InfoBox("FALHA DE CONEXÃO. TENTE NOVAMENTE!!" + message);
}

// Two internal field names are shown with readable labels and others as they are; a percent sign
// follows the value and the maximum.
std::string RangeMessage(const dataset::DatasetErrorContext& c) {
  std::string field = c.field;
  if (field == "PercConsumo") field = "Percentual de Consumo";
  if (field == "PercPerda") field = "Percentual da Perda";
  return "O Valor Informado de: <" + c.value + "%> é Inválido!!  O Valor do Campo  <" + field +
         ">  deve estar entre  <" + c.minimum + ">  e  <" + c.maximum + "%>";
}

}  // namespace

// Each known kind gets a fixed sentence, filled from the error's context where that sentence names
// a field, dataset or file; Other falls through to the error's own text.
ErrorReaction TfrmAppException::DatasetErrorReaction(const dataset::DatasetError& e) const {
  using K = dataset::DatasetErrorKind;
  const dataset::DatasetErrorContext& c = e.context();
  switch (e.kind()) {
    case K::FieldNotFound:
      return StructureBox("O Campo \"" + c.field + "\" não foi encontrado na tabela " + c.dataset +
                          "!! \r" + kUpdateStructure + "\r" + kHowToUpdate + "\r\r" + HelpSite(1));
    case K::KeyViolation:
      return Box("Não foi possível inserir este Registro. Violação de Chave!!", "Atenção",
                 ui::Icon::Warning, ui::Owner::application());
    case K::InvalidDate:
      return InfoBox("Data inválida, favor redigitá-la.");
    case K::FieldRequired:
      return MissingField("'" + c.field + "'");
    case K::RecordChanged:
      return InfoBox("Este registro foi excluído por outro usuário!!");
    case K::Closed:
      return InfoBox("Um Arquivo utilizado por esta janela não está Aberto!!");
    case K::FileNotFound:
      return InfoBox("O Arquivo não existe. -> " + c.file);
    case K::NotEditing:
      return InfoBox("O Arquivo não está em modo edição ou inserção!!");
    case K::EmptyDataset:
      return InfoBox("Operação inválida em uma tabela vazia!!");
    case K::InvalidNumber:
      return InfoBox("Número inválido favor redigitá-lo!");
    case K::InvalidValue:
      return InfoBox(
          "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o "
          "conteúdo anterior");
    case K::OutOfRange:
      return InfoBox(RangeMessage(c));
    case K::Other:
      break;
  }
  // An Other error with empty text yields an empty reaction, so nothing is shown.
  if (*e.what() == '\0') return {};
  return InfoBox(e.what());
}

ErrorReaction TfrmAppException::FirebirdErrorReaction(const db::Error& e) const {
  const std::string m = e.what();
  switch (e.kind()) {
    case db::ErrorKind::PrimaryOrUniqueKey:
      return InfoBox("Violação de chave primária! Código já existe! Verifique! \r" + m);
    case db::ErrorKind::ForeignKey:
      // A foreign key error without references present gets no delete message and falls through to
      // the fault text or the generic box.
      if (!e.referencesPresent()) break;
      return InfoBox(
          "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) "
          "cadastro(s).\r\rVerifique e tente novamente...");
    case db::ErrorKind::MissingValue:
      return MissingField(e.object());
    case db::ErrorKind::UpdateConflict:
    case db::ErrorKind::LockConflict:
      return InfoBox(
          "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\rVerifique, "
          "ou tente mais tarde.");
    case db::ErrorKind::LostConnection:
      // The only reaction in this switch that asks React to reconnect.
      return {LostConnection(m), true};
    case db::ErrorKind::Conversion:
      return ConversionErrorReaction(m);
    case db::ErrorKind::UnknownTable:
      return StructureBox("A Tabela \"" + e.object() +
                          "\" não foi encontrada no banco de dados !! \r" + kUpdateStructure +
                          "\r" + kHowToUpdate + "\r\r" + HelpSite(3));
    case db::ErrorKind::UnknownColumn:
      return StructureBox("O Campo \"" + e.object() + "\" não foi encontrado na tabela !! \r" +
                          kUpdateStructure + "\r" + kHowToUpdate + "\r\r" + HelpSite(4));
    default:
      break;
  }
  // A full disk, a file that cannot be written or a database in use: the sentence, and
  // Firebird's own text as the detail.
  if (std::optional<std::string> text = DatabaseFaultText(e)) {
    ui::Message box = InfoBox(*text);
    box.detail = m;
    return box;
  }
  // Any kind not handled above shows Firebird's text, or nothing when that text is empty.
  return OtherErrorReaction(m);
}

// Used both for Firebird conversion errors and for std::invalid_argument, with the raw text
// appended.
ErrorReaction TfrmAppException::ConversionErrorReaction(const std::string& m) const {
  return InfoBox(
      "Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa "
      "permitida! O seguinte Erro Ocorreu:" +
      m);
}

ErrorReaction TfrmAppException::OtherErrorReaction(const std::string& m) const {
  // Empty text gives an empty reaction and no box.
  if (m.empty()) return {};
  return InfoBox("O seguinte erro ocorreu...\rErro:" + m);
}

void TfrmAppException::React(const ErrorReaction& reaction) {
  // The message is shown before any reconnect is attempted.
  if (reaction.message) app_.ui().showMessage(*reaction.message);
  if (reaction.reconnect) ReconnectMainConnection();
}

// Closes and then reopens the data module's connection. Nothing happens when there is no data
// module, and a failed Open is swallowed.
void TfrmAppException::ReconnectMainConnection() {
  TDM* dm = app_.dm();
  if (!dm) return;
  dm->Conexao.Close();
  try {
    dm->Conexao.Open();
  } catch (const std::exception&) {
    // ConexaoBeforeConnect has already told the person why the database cannot be reached.
  }
}

void TfrmAppException::AppException(std::exception_ptr error) {
  try {
    // The more specific catches come first, because a std::exception clause placed earlier would
    // take any of them that derive from it. Exceptions of other types are not caught here and
    // leave this method.
    std::rethrow_exception(error);
  } catch (const dataset::DatasetError& e) {
    React(DatasetErrorReaction(e));
  } catch (const db::Error& e) {
    React(FirebirdErrorReaction(e));
  } catch (const std::invalid_argument& e) {
    React(ConversionErrorReaction(e.what()));
  } catch (const std::exception& e) {
    React(OtherErrorReaction(e.what()));
  }
}

}  // namespace incorpora::app
