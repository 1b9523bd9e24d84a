/*
 * Turns a Firebird failure into a Portuguese sentence that says what happened and what to do. The
 * sentence is chosen first by matching known phrases in the error's text and then by the error's
 * kind. StoppedRunBox puts that sentence into a caller's box. Any exception that is not a
 * db::Error, or that is not recognised, leaves the box as given. DatabaseInUse is also used by
 * start-up, which matches the same phrases against the text of a failed probe.
 */
#include "app/database_fault.h"

#include <initializer_list>

#include "platform/db/error.h"

namespace incorpora::app {
namespace {

bool holdsAny(const std::string& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

constexpr const char* kAgain = " Depois execute a operação novamente.";

}  // namespace

bool DatabaseInUse(const std::string& cause) {
  return holdsAny(cause, {"\"lock\" operation", "already opened"});
}

std::optional<std::string> DatabaseFaultText(const std::exception& error) {
  const auto* db = dynamic_cast<const db::Error*>(&error);
  if (!db) return std::nullopt;
  const std::string text = db->what();
  // The full-disk check runs first and also takes write I/O errors. A write error whose text names
  // a permission problem is left to the next branch, so "I/O error during \"write\" … Permission
  // denied" gets the permission sentence.
  if (holdsAny(text, {"No space left on device", "File too large", "Disk quota exceeded"}) ||
      (text.find("I/O error during \"write") != std::string::npos &&
       !holdsAny(text, {"Permission denied", "Read-only file system"})))
    return std::string(
               "A Base de Dados não pôde ser gravada: o disco onde ela está ficou sem espaço "
               "livre. Libere espaço nesse disco.") +
           kAgain;
  if (holdsAny(text, {"Permission denied", "Read-only file system", "Operation not permitted"}))
    return std::string(
               "O arquivo da Base de Dados não pode ser gravado: falta permissão de gravação ou o "
               "disco é somente para leitura. Peça ao responsável pelo servidor que libere a "
               "gravação do arquivo.") +
           kAgain;
  if (DatabaseInUse(text))
    return std::string(
               "A Base de Dados está em uso por outro programa (por exemplo, outra incorporação "
               "em andamento). Aguarde o término dele.") +
           kAgain;
  // Matching is a case-sensitive substring search. Only when no phrase matched does the error's
  // kind decide, and any other kind gives no text.
  switch (db->kind()) {
    case db::ErrorKind::LostConnection:
      return std::string(
                 "A conexão com o servidor da Base de Dados foi perdida. Verifique se o servidor "
                 "Firebird está funcionando e se a rede até ele está disponível.") +
             kAgain;
    case db::ErrorKind::LockConflict:
    case db::ErrorKind::UpdateConflict:
      return std::string(
                 "Outro usuário ou programa está alterando os mesmos registros da Base de Dados. "
                 "Aguarde o término dessa outra operação.") +
             kAgain;
    default:
      return std::nullopt;
  }
}

ui::Message StoppedRunBox(const std::exception& error, ui::Message box) {
  std::optional<std::string> text = DatabaseFaultText(error);
  // An unrecognised error returns the caller's box untouched, with its own icon and detail.
  if (!text) return box;
  // A lost server keeps the box's own first line, which the reconnection's box that follows
  // answers; the sentence comes after it.
  const auto* db = dynamic_cast<const db::Error*>(&error);
  // The cast always succeeds here, because DatabaseFaultText returns a text only for a db::Error.
  box.text = db->kind() == db::ErrorKind::LostConnection ? box.text + "\r\r" + *text : *text;
  box.icon = ui::Icon::Error;
  box.detail = error.what();
  return box;
}

}  // namespace incorpora::app
