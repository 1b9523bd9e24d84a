/*
 * Checks how database failures that stop a run are turned into user-facing text. DatabaseFaultText
 * recognises a failure by Firebird's message text or by the access layer's error kind. It returns
 * a sentence ending in the advice to run the operation again, or nothing for an unrecognised
 * failure. StoppedRunBox takes the failure and a default box; for a recognised failure the box's
 * detail carries the raw message, and otherwise the default box comes back unchanged.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/database_fault.h"
#include "platform/db/error.h"

namespace incorpora::app {
namespace {

// Firebird's texts of the failures that stop a run, each told by its own sentence; the kinds the
// access layer gives (a lost server, a lock conflict) by theirs.
TEST(DatabaseFault, EachKnownFailureIsToldByItsSentence) {
  // Three different write failures share the disk-full sentence, and a permission failure on open
  // shares its sentence with a read-only file system.
  const struct {
    db::Error error;
    const char* begins;
  } cases[] = {
      {db::Error("I/O error during \"write\" operation for file \"/b/VELU2018.FDB\"\n-Error while "
                 "trying to write to file\n-No space left on device"),
       "A Base de Dados não pôde ser gravada: o disco onde ela está ficou sem espaço livre."},
      {db::Error("I/O error during \"write_retry\" operation for file \"/b/VELU2018.FDB\"\n-Error "
                 "while trying to write to file\n-Invalid argument"),
       "A Base de Dados não pôde ser gravada: o disco onde ela está ficou sem espaço livre."},
      {db::Error("I/O error during \"write\" operation for file \"/b/VELU2018.FDB\"\n-Error while "
                 "trying to write to file\n-File too large"),
       "A Base de Dados não pôde ser gravada: o disco onde ela está ficou sem espaço livre."},
      {db::Error("I/O error during \"open\" operation for file \"/b/VELU2018.FDB\"\n-Error while "
                 "trying to open file\n-Permission denied"),
       "O arquivo da Base de Dados não pode ser gravado: falta permissão de gravação"},
      {db::Error("I/O error during \"write\" operation for file \"/b/VELU2018.FDB\"\n-Error while "
                 "trying to write to file\n-Read-only file system"),
       "O arquivo da Base de Dados não pode ser gravado: falta permissão de gravação"},
      {db::Error("I/O error during \"lock\" operation for file \"/b/VELU2018.FDB\"\n-Database "
                 "already opened with engine instance, incompatible with current"),
       "A Base de Dados está em uso por outro programa"},
      {db::Error("Error reading data from the connection.", db::ErrorKind::LostConnection),
       "A conexão com o servidor da Base de Dados foi perdida."},
      {db::Error("lock conflict on no wait transaction", db::ErrorKind::LockConflict),
       "Outro usuário ou programa está alterando os mesmos registros da Base de Dados."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error.what());
    std::optional<std::string> text = DatabaseFaultText(c.error);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with(c.begins)) << *text;
    EXPECT_TRUE(text->ends_with(" Depois execute a operação novamente.")) << *text;
    // Whatever the sentence, the raw failure text goes into the box's detail.
    ui::Message box = StoppedRunBox(c.error, {.text = "O seguinte erro ocorreu:x"});
    EXPECT_EQ(box.detail, c.error.what());
  }
}

TEST(DatabaseFault, OtherFailuresKeepTheirBox) {
  const db::Error unknownTable("Table unknown\n-NAOEXISTE", db::ErrorKind::UnknownTable);
  // The same phrase as a disk-full failure, but not in a db::Error, is not recognised. A db::Error
  // of the UnknownTable kind is not recognised either.
  const std::runtime_error notTheDatabase("No space left on device");
  for (const std::exception* e : {static_cast<const std::exception*>(&unknownTable),
                                  static_cast<const std::exception*>(&notTheDatabase)}) {
    EXPECT_FALSE(DatabaseFaultText(*e)) << e->what();
    ui::Message box = StoppedRunBox(*e, {.text = "O seguinte erro ocorreu:x"});
    EXPECT_EQ(box.text, "O seguinte erro ocorreu:x");
    EXPECT_EQ(box.detail, "");
  }
}

}  // namespace
}  // namespace incorpora::app
