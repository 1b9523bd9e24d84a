#include "app/app_exception.h"

#include <algorithm>
#include <stdexcept>

#include "app/application.h"
#include "app/tdm.h"
#include "common/text_helpers.h"
#include "platform/dataset/errors.h"
#include "platform/db/error.h"

namespace incorpora::app {

namespace {

const std::string kUpdateStructure = "Atualize a estrutura dos arquivos!!!";
const std::string kHowToUpdate =
    "Como: \"Módulo Principal\"- Menu \"Utilitarios\"-\"Atualização da Base de Dados\" !!!";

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
  return Box(std::move(text), "ERRO DE ESTRUTURA", ui::Icon::Information, ui::Owner::application());
}

// Characters [from, from + length) of text, clamped to the text (positions from 0).
std::string Slice(const std::string& text, long from, long length) {
  from = std::max(0L, from);
  if (from >= static_cast<long>(text.size()) || length <= 0) return {};
  return text.substr(from, length);
}

// 0-based position of part, or -1 (as a 1-based position 0 minus one).
long Find(const std::string& text, const std::string& part) {
  std::size_t p = text.find(part);
  return p == std::string::npos ? -1 : static_cast<long>(p);
}

// "cdsX: Field 'NOME' not found": the dataset is what precedes "Field" less its last two
// characters, the field what follows "Field '" up to the next apostrophe.
std::string FieldName(const std::string& message) {
  std::size_t f = message.find("Field");
  std::string rest = message.substr(f + std::min<std::size_t>(6, message.size() - f));
  if (rest.empty()) return {};
  std::size_t quote = rest.find('\'', 1);
  return rest.substr(1, quote == std::string::npos ? std::string::npos : quote - 1);
}

std::string DatasetName(const std::string& message) {
  std::size_t f = message.find("Field");
  return f >= 2 ? message.substr(0, f - 2) : std::string();
}

std::string RangeMessage(const std::string& message) {
  long a = Find(message, "is not a valid value for field");
  long b = Find(message, "The allowed range is");
  long t = Find(message, "to");
  std::string value = Trim(Slice(message, 0, a));
  std::string field = Trim(Slice(message, a + 32, b - a - 35));
  std::string minimum = Trim(Slice(message, b + 20, t - (b + 20)));
  std::string maximum = Trim(Slice(message, t + 2, static_cast<long>(message.size())));
  if (field == "PercConsumo") field = "Percentual de Consumo";
  if (field == "PercPerda") field = "Percentual da Perda";
  return "O Valor Informado de: <" + value + "%> é Inválido!!  O Valor do Campo  <" + field +
         ">  deve estar entre  <" + minimum + ">  e  <" + maximum + "%>";
}

}  // namespace

std::string UnknownObjectName(const std::string& message) {
  std::size_t unknown = Upper(message).find("UNKNOWN");
  std::size_t lineEnd = message.find('\n', unknown);
  if (unknown == std::string::npos || lineEnd == std::string::npos) return {};
  std::size_t start = lineEnd + 1;
  if (start < message.size() && message[start] == '-') ++start;
  std::size_t end = message.find('\n', start);
  return message.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

ErrorReaction TfrmAppException::DatabaseErrorReaction(const std::string& m) const {
  const std::string u = Upper(m);
  if (Contains(m, "Field") && Contains(u, "NOT FOUND")) {
    return StructureBox("O Campo \"" + FieldName(m) + "\" não foi encontrado na tabela " +
                        DatasetName(m) + "!! \r" + kUpdateStructure + "\r" + kHowToUpdate + "\r\r" +
                        HelpSite(1));
  }
  if (Contains(m, "Field") && Contains(u, "IS NOT OF THE EXPECTED TYPE")) {
    return StructureBox("O Tipo do Campo \"" + FieldName(m) + "\" foi modificado !!  \r" +
                        kUpdateStructure +
                        "\rEntre no \"Módulo Principal\"- Menu \"Utilitarios\"-\"Correção da "
                        "Base de Dados\" - \"Correção da Estrutura\"!!!\r\r" +
                        HelpSite(2));
  }
  if (m == "Key violation") {
    return Box("Não foi possível inserir este Registro. Violação de Chave!!", "Atenção",
               ui::Icon::Warning, ui::Owner::application());
  }
  if (m == "Master has detail records. Cannot delete or modify.") {
    return InfoBox(
        "Não é possivel deletar este registro.\rEstá sendo utilizado em outro(s) "
        "cadastro(s).\r\rVerifique e tente novamente...");
  }
  if (Contains(m, "a valid date")) return InfoBox("Data inválida, favor redigitá-la.");
  if (long a = Find(m, "must have a value"); a >= 0) {
    return InfoBox("O Campo " + Slice(m, 6, a - 7) + " deve ser preenchido!!");
  }
  if (Contains(m, "Record locked by another user")) {
    return InfoBox(
        "Acesso ao registro foi negado.\r\rO mesmo esta em uso por outro usuário.\r\rVerifique, "
        "ou tente mais tarde.");
  }
  if (m == "Record/Key deleted") return InfoBox("Este registro foi excluído por outro usuário!!");
  if (Contains(m, "Field value required")) {
    long f = Find(m, "Field:");
    return InfoBox("O Campo " + Slice(m, f + 7, f + 28) + " deve ser preenchido!!");
  }
  if (m == "Cannot perform this operation on a closed dataset") {
    return InfoBox("Um Arquivo utilizado por esta janela não está Aberto!!");
  }
  if (Contains(m, "There is no default printer currently selected")) {
    return InfoBox("ATENÇÃO! Não existe impressora instala ou definida como padrão.");
  }
  if (Contains(m, "Table does not exist")) {
    long f = Find(m, "File:");
    return InfoBox("O Arquivo não existe. -> " + Slice(m, f + 6, static_cast<long>(m.size())));
  }
  if (Contains(m, "Dataset not in edit or insert mode")) {
    return InfoBox("O Arquivo não está em modo edição ou inserção!!");
  }
  if (Contains(m, "Cannot focus a disable")) {
    return InfoBox("Não é possível focar uma janela invisível ou inexistente!!");
  }
  if (Contains(m, "empty dataset")) return InfoBox("Operação inválida em uma tabela vazia!!");
  if (Contains(m, "Circular datalinks are not")) return InfoBox("Ocorreu um Circular Datalink!!");
  if (Contains(m, "is not a valid floating point")) {
    return InfoBox("Número inválido favor redigitá-lo!");
  }
  if (Contains(m, "Key violation")) {
    return InfoBox("Violação de chave primária! Código já existe! Verifique! \r" + m);
  }
  if (Contains(m, "Invalid input value.")) {
    return InfoBox(
        "Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para retornar o "
        "conteúdo anterior");
  }
  if (Contains(m, "is not a valid value for field")) return InfoBox(RangeMessage(m));
  if (Contains(u, "UNABLE TO COMPLETE")) {
    return {InfoBox("FALHA DE CONEXÃO. TENTE NOVAMENTE!!" + m), true};
  }
  if (m.empty()) return {};
  return InfoBox(m);
}

ErrorReaction TfrmAppException::ConversionErrorReaction(const std::string& m) const {
  return InfoBox(
      "Data ou Número Inválido.\r Verifique se os dados digitados estão dentro da faixa "
      "permitida! O seguinte Erro Ocorreu:" +
      m);
}

ErrorReaction TfrmAppException::OtherErrorReaction(const std::string& m) const {
  const std::string u = Upper(m);
  if (m.empty()) return {};
  if (Contains(u, "TABLE UNKNOWN")) {
    return StructureBox("A Tabela \"" + UnknownObjectName(m) +
                        "\" não foi encontrada no banco de dados !! \r" + kUpdateStructure + "\r" +
                        kHowToUpdate + "\r\r" + HelpSite(3));
  }
  if (Contains(u, "COLUMN UNKNOWN")) {
    return StructureBox("O Campo \"" + UnknownObjectName(m) +
                        "\" não foi encontrado na tabela !! \r" + kUpdateStructure + "\r" +
                        kHowToUpdate + "\r\r" + HelpSite(4));
  }
  if (Contains(u, "UNABLE TO COMPLETE")) {
    return {InfoBox("FALHA DE CONEXÃO. TENTE NOVAMENTE!!" + m), true};
  }
  return InfoBox("O seguinte erro ocorreu...\rErro:" + m);
}

void TfrmAppException::React(const ErrorReaction& reaction) {
  if (reaction.message) app_.ui().showMessage(*reaction.message);
  if (reaction.reconnect) ReconnectMainConnection();
}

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
    std::rethrow_exception(error);
  } catch (const dataset::DatasetError& e) {
    React(DatabaseErrorReaction(e.what()));
  } catch (const std::invalid_argument& e) {
    React(ConversionErrorReaction(e.what()));
  } catch (const std::exception& e) {
    React(OtherErrorReaction(e.what()));
  }
}

}  // namespace incorpora::app
