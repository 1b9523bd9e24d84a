/*
 * Checks splitScript, which cuts an SQL script into statements and leaves off their terminators.
 */
#include <gtest/gtest.h>

#include "platform/db/script.h"

namespace incorpora::db {
namespace {

TEST(SplitScript, EndsStatementsAtTheTerminatorOutsideTextAndComments) {
  // Semicolons inside block and line comments, inside quoted text with a doubled quote, and inside
  // a double-quoted identifier end no statement. The comments themselves are dropped, and the last
  // statement needs no terminator.
  auto statements = splitScript(
      "/* a; b */ CREATE TABLE T (A VARCHAR(5) DEFAULT ';');\n"
      "-- note; here\n"
      "INSERT INTO T VALUES ('it''s;');\n"
      "SELECT \"A;B\" FROM T");
  ASSERT_EQ(statements.size(), 3u);
  EXPECT_EQ(statements[0], "CREATE TABLE T (A VARCHAR(5) DEFAULT ';')");
  EXPECT_EQ(statements[1], "INSERT INTO T VALUES ('it''s;')");
  EXPECT_EQ(statements[2], "SELECT \"A;B\" FROM T");
}

TEST(SplitScript, SetTermChangesTheTerminatorForProcedureBodies) {
  // SET TERM is matched in either case and yields no statement of its own. While ^ is the
  // terminator, the semicolons of the procedure body stay inside it.
  auto statements = splitScript(
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P AS BEGIN EXIT; END^\n"
      "set term ; ^\n"
      "SELECT 1 FROM RDB$DATABASE;");
  ASSERT_EQ(statements.size(), 2u);
  EXPECT_EQ(statements[0], "CREATE PROCEDURE P AS BEGIN EXIT; END");
  EXPECT_EQ(statements[1], "SELECT 1 FROM RDB$DATABASE");
}

}  // namespace
}  // namespace incorpora::db
