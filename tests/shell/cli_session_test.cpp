/*
 * Runs the command-line session against a test installation folder. The fixture's run helper
 * points the global options at that folder, calls runIniciar with a single mode argument, captures
 * stdout and checks the exit status. The tests compare the printed transcript of windows and
 * boxes. They also check where answers to questions come from: an answers file, a standing answer,
 * or the question's default button.
 */
#include <fstream>

#include "cli/options.h"
#include "cli/session.h"
#include "common/version.h"
#include "support/installation_fixture.h"

namespace incorpora::testing {
namespace {

class CliSessionTest : public InstallationTest {
 protected:
  std::string run(const std::string& mode, int expectedStatus) {
    cli::GlobalOptions options;
    options.home = folder.string();
    ::testing::internal::CaptureStdout();
    int status = cli::runIniciar(options, {mode});
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, expectedStatus) << out;
    return out;
  }
};

TEST_F(CliSessionTest, StartsLikeTheProgramAndPrintsTheTranscript) {
  writeIni(standardIni());
  createYearlyDatabase();
  createChartDatabase();
  // With the INI file and both databases in place, mode "2" opens the window, whose caption
  // carries the version text.
  EXPECT_EQ(run("2", 0),
            "janela: Módulo de Incorporação: Versão:" + ExeVersionText() + " (Prefeitura, 2018)\n");
  // A mode of " 1", with its leading space, is refused with status 1 and a single message box.
  EXPECT_EQ(run(" 1", 1),
            "[Atenção] Esse módulo só pode ser executado pelo módulo principal do Sistema!\n");
}

TEST_F(CliSessionTest, AStartUpThatFailsEndsWithItsBoxesOneLineEachAndFirebirdsCause) {
  // Neither the INI file nor any database is written here, so start-up fails.
  std::string out = run("1", 1);
  EXPECT_TRUE(
      out.starts_with("[Erro na Base de Dados] Base de Dados do sistema não encontrada "
                      "VELU2015.FDB!!! O Sistema será finalizado.\n[Erro na Base de Dados] I/O "
                      "error during \"open\" operation for file "))
      << out;
  EXPECT_NE(out.find("\n[Atenção] O seguinte erro ocorreu... | Erro:"), std::string::npos) << out;
  // Two database error boxes and one Atenção box, each printed on a single line.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
}

TEST_F(CliSessionTest, AnswersComeFromTheAnswersFileOrTheStandingAnswer) {
  std::filesystem::path answers = folder / "respostas.txt";
  // One answer ends with CR LF and the other with LF; the two reads below show both endings are
  // accepted.
  std::ofstream(answers) << "nao\r\nsim\n";
  cli::GlobalOptions options;
  options.answersFile = answers.string();
  ::testing::internal::CaptureStdout();
  cli::Session fromFile(options);
  ui::Message question;
  question.caption = "Pergunta";
  question.buttons = ui::Buttons::YesNo;
  EXPECT_EQ(fromFile.ui().showMessage(question), ui::Answer::No);
  EXPECT_EQ(fromFile.ui().showMessage(question), ui::Answer::Yes);
  // Run gives 3 here, after both answers in the file have been taken.
  EXPECT_EQ(fromFile.Run([&] { return fromFile.ui().showMessage(question) == ui::Answer::Yes; }),
            3);

  cli::GlobalOptions yes;
  yes.answers = "sim";
  cli::Session standing(yes);
  EXPECT_EQ(standing.ui().showMessage(question), ui::Answer::Yes);

  cli::Session unanswered{cli::GlobalOptions{}};
  question.text = "Imprimir?";
  // With no answers file and no standing answer, a Yes/No question takes No unless its
  // defaultButton says otherwise.
  EXPECT_EQ(unanswered.ui().showMessage(question), ui::Answer::No);
  question.defaultButton = ui::Answer::Yes;
  EXPECT_EQ(unanswered.Run(
                [&] { return unanswered.ui().showMessage(question) == ui::Answer::Yes ? 0 : 1; }),
            0);
  std::string out = ::testing::internal::GetCapturedStdout();
  // The echo writes each answer as a word after the question text.
  EXPECT_NE(out.find("[Pergunta] Imprimir? -> não\n[Pergunta] Imprimir? -> sim\n"),
            std::string::npos)
      << out;

  options.answersFile = (folder / "nao-existe.txt").string();
  // A missing answers file makes the Session constructor throw.
  EXPECT_THROW(cli::Session{options}, std::runtime_error);
}

}  // namespace
}  // namespace incorpora::testing
