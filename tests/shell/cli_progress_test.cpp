/*
 * Checks the command-line progress display. ProgressText builds one line from a stage, a row count
 * and a status. RunProgress picks the stage from a list of bar states. ProgressLine redraws that
 * line in place on a stream, throttled by time and cut to a width. ClearingBuffer wipes the line
 * before other output reaches its own stream, and TerminalUi feeds wait panels to a ProgressLine.
 * The numeric option parsers are checked at the end.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "cli/numeric_option.h"
#include "cli/progress_line.h"
#include "cli/run_progress.h"
#include "cli/terminal_ui.h"

namespace incorpora::cli {
namespace {

using namespace std::chrono_literals;

TEST(CliProgress, TheLineNamesTheStageTheRowAndTheStatus) {
  struct Case {
    std::string stage;
    int position, max;
    std::string status, text;
  } cases[] = {
      {"ORÇAMENTARIA", 12, 340, "Rec Orçam. Ficha:7 1112",
       "ORÇAMENTARIA: 12 de 340 - Rec Orçam. Ficha:7 1112"},
      {"RESTOS", 3, 9, "...", "RESTOS: 3 de 9"},
      {"ORÇAMENTARIA", 150, 100, "", "ORÇAMENTARIA: 150"},
      {"", 0, 0, "Decreto:12", "Decreto:12"},
  };
  // The cases show several rules. A status of "..." is dropped. A position past the maximum prints
  // only the position, as in 150 of 100. With no stage, the status stands alone.
  for (const Case& c : cases) EXPECT_EQ(ProgressText(c.stage, c.position, c.max, c.status), c.text);
  // StageName drops the padding dots and spaces and the trailing colon.
  EXPECT_EQ(StageName("RESTOS  . . :"), "RESTOS");
  EXPECT_EQ(StageName("MOV CONTABIL:"), "MOV CONTABIL");
}

TEST(CliProgress, TheStageIsTheLowestBarThatMovedAndAStatusStaysWithItsStage) {
  RunProgress run;
  std::vector<BarState> bars = {{"DOTAÇÃO . . :", 2, 2}, {"ORÇAMENTARIA:", 0, 100}};
  EXPECT_EQ(run.text(bars, "Decreto:5"), "DOTAÇÃO: 2 de 2 - Decreto:5");
  // Once bar 1 moves it becomes the stage, so the status "Decreto:5" given while DOTAÇÃO was the
  // stage is no longer shown. A new status passed after the move is shown.
  bars[1].position = 1;
  EXPECT_EQ(run.text(bars, "Decreto:5"), "ORÇAMENTARIA: 1 de 100");
  EXPECT_EQ(run.text(bars, "Rec Orçam. Ficha:3 1"),
            "ORÇAMENTARIA: 1 de 100 - Rec Orçam. Ficha:3 1");
}

TEST(CliProgress, RedrawsInPlaceAtMostEveryIntervalAndClearsAtTheEnd) {
  std::ostringstream out;
  // Times are passed in explicitly, so the redraw interval is tested without waiting.
  auto t = ProgressLine::Clock::time_point{} + 1h;
  {
    ProgressLine line(out, true, 20);
    line.show("EXTRA: 1 de 3", t);
    line.show("EXTRA: 2 de 3", t + 50ms);  // too soon
    line.show("EXTRA: 3 de 3 - um texto longo demais", t + 150ms);
    // At width 20 the long text is cut to its first 19 characters, as the expected output shows.
    // The draw at 50ms was skipped, while the one at 150ms went through.
    EXPECT_EQ(out.str(), "\rEXTRA: 1 de 3\rEXTRA: 3 de 3 - um ");
    line.show("FIM", t + 300ms);
    // The tail is 24 characters. "FIM" plus 16 spaces covers the 19 characters drawn before, then
    // a second return rewrites "FIM" alone.
    EXPECT_EQ(out.str().substr(out.str().size() - 24), "\rFIM" + std::string(16, ' ') + "\rFIM");
  }
  // Destroying the line clears what is left: three spaces over "FIM", then a return.
  EXPECT_TRUE(out.str().ends_with("\r" + std::string(3, ' ') + "\r"));

  std::ostringstream none;
  {
    ProgressLine off(none, false);
    off.show("EXTRA: 1 de 3", t);
  }
  EXPECT_EQ(none.str(), "") << "not a terminal: nothing at all";
}

TEST(CliProgress, AMessageClearsTheLineBeforeItIsWritten) {
  std::ostringstream err, out;
  ProgressLine line(err, true);
  ClearingBuffer buffer(out.rdbuf(), line);
  std::ostream echo(&buffer);
  line.show("BAR");
  echo << "[Atenção] texto" << std::flush;
  // Writing to the echo stream first blanks "BAR" on err with three spaces. The text itself goes
  // unchanged to out.
  EXPECT_EQ(err.str(), "\rBAR\r   \r");
  EXPECT_EQ(out.str(), "[Atenção] texto");
}

// A long loop repaints its panel once per row: kept, the states held tens of megabytes by the
// end of a month's undo. Boxes are still kept (the reports are taken from them).
TEST(CliProgress, TheTerminalDrawsTheWaitPanelWithoutKeepingIt) {
  std::ostringstream err;
  ProgressLine line(err, true);
  TerminalUi terminal({}, line);
  for (int position = 1; position <= 1000; ++position)
    terminal.showWait({.caption = "",
                       .status = "Estornando Pgtos",
                       .progressVisible = true,
                       .position = position,
                       .maximum = 1000});
  EXPECT_TRUE(err.str().starts_with("\rEstornando Pgtos: 1 de 1000"));
  terminal.hideWait();
  terminal.showMessage({.text = "Desincorporação efetuada com sucesso!", .caption = "Atenção"});
  // The thousand wait panels leave nothing in the transcript; only the message box is kept.
  ASSERT_EQ(terminal.transcript().size(), 1u);
  EXPECT_EQ(terminal.transcript()[0].kind, ui::TranscriptEntry::Kind::Message);
}

TEST(CliNumericOptions, OnlyAWholeIntegerInRangeIsTaken) {
  EXPECT_EQ(monthOption("12"), 12);
  EXPECT_EQ(integerOption("--semente", "0", 0, 9), 0);
  // Only whole decimal integers from 1 to 12 are accepted. A leading space, a plus sign, a decimal
  // point and a value too large for an int are all rejected.
  for (const char* month : {"2x", "abc", "", "0", "13", " 2", "+2", "2.0", "99999999999999999999"})
    EXPECT_THROW(monthOption(month), std::invalid_argument) << month;
  try {
    integerOption("--fornecedor", "7a", 1, 99);
    FAIL();
  } catch (const std::invalid_argument& e) {
    // The error names the value, the option and the allowed range.
    EXPECT_STREQ(e.what(),
                 "valor inválido \"7a\" para --fornecedor: informe um número inteiro de 1 a 99");
  }
}

}  // namespace
}  // namespace incorpora::cli
