/*
 * Turns a failed database write into message boxes for the user. ReportWriteError upper-cases the
 * exception text, tries `dynamic_cast` to `db::Error` and `dataset::DatasetError`, and then checks
 * its rules in a fixed order. Each rule that matches shows its own box and sets the result. Two of
 * the rules open a connection of their own to the yearly database, using the VELU.INI settings,
 * and close it before they return. When no rule has set the result, a generic box with the raw
 * message is shown, so every return gives true.
 */
#include "app/write_error.h"

#include <memory>

#include "app/application.h"
#include "app/velu_settings.h"
#include "common/text_helpers.h"
#include "platform/dataset/errors.h"
#include "platform/db/error.h"

namespace incorpora::app {

namespace {

// Error boxes clear their owner; WarningBox leaves the owner field as `ui::Message` sets it by
// default.
ui::Message ErrorBox(std::string text) {
  ui::Message m;
  m.text = std::move(text);
  m.caption = "Erro";
  m.icon = ui::Icon::Error;
  m.owner = ui::Owner::none();
  return m;
}

ui::Message WarningBox(std::string text) {
  ui::Message m;
  m.text = std::move(text);
  m.caption = "Atenção";
  m.icon = ui::Icon::Warning;
  return m;
}

// A connection of the handler's own to the yearly database, never the main one.
std::unique_ptr<db::Connection> OpenHandlerConnection(Application& app) {
  VeluSettings settings(app);
  // Only the first four characters of "ano" are kept. For example, "2024/01" gives "2024", so the
  // file is the "B" folder prefix plus "VELU2024.FDB".
  std::string year = settings.ReadString("ano", "2015").substr(0, 4);
  std::string dll = settings.ReadString("DLL", "");
  std::string database = settings.ResolveDatabasePath("B") + "VELU" + year + ".FDB";
  // An empty DLL setting falls back to "fbclient.dll", which ClientLibraryName maps to this
  // platform's Firebird client.
  return std::make_unique<db::Connection>(ClientLibraryName(dll.empty() ? "fbclient.dll" : dll),
                                          settings.ConnectionParams(database));
}

// Gives an empty string when the query returns no row, so a parameter missing from CONFIG_VELU
// never equals "N" below.
std::string TrimmedValue(db::Connection& conn, const std::string& sql, const char* column) {
  std::optional<db::Row> row = conn.queryOne(sql);
  return row ? Trim((*row)[column].asText()) : std::string();
}

// Discount detail conflict: explained only when the installation controls discounts by the
// revenue detail.
bool DiscountDetailConflict(Application& app, const std::string& message) {
  std::unique_ptr<db::Connection> conn;
  try {
    conn = OpenHandlerConnection(app);
    std::string detalhe =
        TrimmedValue(*conn,
                     "SELECT A.* FROM CONFIG_VELU A WHERE A.modulo = 'CONTAS' AND A.parametro = "
                     "'RECEITA_DETALHE' ",
                     "VALOR");
    std::string ctaPagDesco =
        TrimmedValue(*conn,
                     "SELECT A.* FROM CONFIG_VELU A WHERE A.modulo = 'CONTAS' AND A.parametro = "
                     "'CTA_PAG_DESCO' ",
                     "VALOR");
    bool shown = false;
    // Either parameter set to "N" is enough to show the explanation. When neither is "N", nothing
    // is shown and false lets later rules or the generic box speak.
    if (detalhe == "N" || ctaPagDesco == "N") {
      app.ui().showMessage(WarningBox(
          "Violação de Chave Única de Detalhamento ao inserir descontos de pagamento!\r\rConforme "
          "parametrizado, o sistema está controlando o saldo financeiro do desconto pelo "
          "Detalhamento da Ficha de Receita. \r\rVerifique se existe Detalhamento da Conta "
          "Corrente igual o Detalhamento da Ficha de Receita. \r\rOBS: Esta verificação ocorre "
          "independente do Detalhamento da Conta Corrente possuir data de encerramento. "
          "\r\rDescrição do problema: \r" +
          message));
      shown = true;
    }
    conn->close();
    return shown;
  } catch (const std::exception&) {
    if (conn) conn->close();
    return false;
  }
}

// A database blocked for maintenance: names who blocked it and why.
bool MaintenanceBlock(Application& app, const std::string& message) {
  std::unique_ptr<db::Connection> conn;
  try {
    conn = OpenHandlerConnection(app);
    std::optional<db::Row> row = conn->queryOne("SELECT BLOQBANCO, BLOQNOME, BLOQMSG FROM CADCLI");
    // Only BLOQBANCO equal to "S" names the blocking user and message. Any other value, or no
    // CADCLI row, shows the plain error text. Either way the result is true.
    if (row && (*row)["BLOQBANCO"].asText() == "S") {
      app.ui().showMessage(ErrorBox(
          "Atenção!!! \r\rOperação não permitida, banco de dados bloqueado para manutenção!\r\rA "
          "Operação será cancelada.\r\rUsuário responsável pelo bloqueio: " +
          (*row)["BLOQNOME"].asText() + "\rMensagem do usuário: " + (*row)["BLOQMSG"].asText() +
          "\r\rErro:" + message));
    } else {
      app.ui().showMessage(ErrorBox(message));
    }
    conn->close();
    return true;
  } catch (const std::exception&) {
    if (conn) conn->close();
    return false;
  }
}

}  // namespace

// The start position is found in the upper-cased copy but is cut from the original text. For
// example, `constraint "FK_ABC" on` with "FK_" gives a line feed followed by `FK_ABC"`. When the
// name is absent, only the line feed is returned.
std::string ExtractQuotedName(const std::string& message, const std::string& upperName) {
  std::size_t start = Upper(message).find(upperName);
  if (start == std::string::npos) return "\n";
  std::size_t quote = message.find('"', start);
  return "\n" +
         message.substr(start, quote == std::string::npos ? std::string::npos : quote - start + 1);
}

bool ReportWriteError(Application& app, const std::exception& error) {
  const std::string message = error.what();
  // Text rules match against this upper-cased copy, so constraint names are found in any case.
  const std::string u = Upper(message);
  // Each pointer is null when the error is not of that type, and kindIs is then false for every
  // kind.
  const auto* dbError = dynamic_cast<const db::Error*>(&error);
  const auto* datasetError = dynamic_cast<const dataset::DatasetError*>(&error);
  auto kindIs = [&](db::ErrorKind kind) { return dbError && dbError->kind() == kind; };
  bool result = false;
  // All four index names must appear together. This result is assigned rather than combined, as
  // the first rule.
  if (Contains(u, "UNQ1_DESCON_DETALHE") && Contains(u, "_RECEIT_DESCON_DETALHE") &&
      Contains(u, "_DESCSUB") && Contains(u, "_SUBORD")) {
    result = DiscountDetailConflict(app, message);
  }
  if (kindIs(db::ErrorKind::UpdateConflict)) {
    app.ui().showMessage(WarningBox(
        "Ocorreram Problemas e o sistema será finalizado!\r\rTente novamente! Se persistir o "
        "problema entre em contato com seu representante ou suporte técnico, informando o "
        "problema abaixo.\r\rDescrição do problema: \r" +
        message));
    // After the update-conflict warning the application is asked to terminate, and the result is
    // set as shown.
    app.Terminate();
    result = true;
  }
  if (Contains(u, "VALOR_MENOR_ANULADO")) {
    app.ui().showMessage(ErrorBox(
        "Atenção!!! \r\rErro de checagem! Com essa alteração o valor poderá ficar negativo "
        "devido já existir uma anulação! \rA Operação será cancelada.\r\r Checagem:" +
        ExtractQuotedName(message, "VALOR_MENOR_ANULADO")));
    result = true;
  }
  // Any "FK_" anywhere in the text counts as a foreign-key violation.
  if (Contains(u, "FK_")) {
    app.ui().showMessage(ErrorBox(
        "Atenção!!! \r\rExistem Registros que dependem do Registro que você está tentando "
        "alterar ou excluir...\rA Operação será cancelada.\r\r Erro de chave estrangeira:" +
        ExtractQuotedName(message, "FK_")));
    result = true;
  }
  // A unique-index error reported by the driver, or "PK_" in the text, triggers this box. The box
  // shows the upper-cased text, not the original.
  if ((dbError && dbError->uniqueIndex()) || Contains(u, "PK_")) {
    app.ui().showMessage(ErrorBox(
        "Atenção!!! \r\rViolação de Chave Primária! Registro já Existe...\r\rA Operação será "
        "cancelada.\r" +
        u));
    result = true;
  }
  // A required field is recognised at either layer: the dataset's own check or the database's
  // missing-value error.
  if ((datasetError && datasetError->kind() == dataset::DatasetErrorKind::FieldRequired) ||
      kindIs(db::ErrorKind::MissingValue)) {
    app.ui().showMessage(ErrorBox(
        "Atenção!!! \r\rCampo de Preenchimento Obrigatório!!!\r\rFavor Informar um Valor"));
    result = true;
  }
  if (kindIs(db::ErrorKind::UnknownColumn)) {
    app.ui().showMessage(
        ErrorBox("Atenção!!! \r\rCampo não encontrado na Tabela do Banco de Dados...\rEfetuar "
                 "Atualização do TABDEF...\r\rPode ser Necessário Atualizar o Banco do Exercicio "
                 "Anterior\r\rErro Campo Não Encontrado:" +
                 u));
    result = true;
  }
  // Matched against the upper-cased text, but ç, ã and ó are written in lower case here. The
  // maintenance result is assigned, so a false here replaces any true from earlier rules and leads
  // to the generic box.
  if (Contains(u, "OPERAçãO NãO PERMITIDA, BANCO DE DADOS BLOQUEADO!") ||
      Contains(u, "FALHA CATASTRóFICA")) {
    result = MaintenanceBlock(app, message);
  }
  // The fallback, so that an error no rule explained still reaches the user.
  if (!result) {
    app.ui().showMessage(ErrorBox("Ocorreram Problemas...\r" + message));
    result = true;
  }
  return result;
}

}  // namespace incorpora::app
