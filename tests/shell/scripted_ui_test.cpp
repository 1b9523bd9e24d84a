/*
 * Checks ScriptedUi, a ui Port that answers from a list of scripted answers taken in order, from a
 * standing answer, or from each box's default button. It records every box and modal form as
 * transcript lines, and can also echo them to a stream. A question it cannot answer throws
 * UnexpectedQuestion, while an Ok-only box takes nothing from the script. Modal forms are driven
 * by steps registered with drive, one per showing, in the order the forms will appear.
 */
#include "platform/ui/scripted_ui.h"

#include <sstream>

#include <gtest/gtest.h>

namespace incorpora::ui {
namespace {

// Builds a Pergunta question box with the given buttons, Yes/No unless told otherwise.
Message question(std::string text, Buttons buttons = Buttons::YesNo) {
  Message m;
  m.text = std::move(text);
  m.caption = "Pergunta";
  m.icon = Icon::Question;
  m.buttons = buttons;
  return m;
}

TEST(ScriptedUi, TranscriptLinesShowCarriageReturnsAsBars) {
  ScriptedUi ui;
  std::ostringstream echo;
  ui.setEcho(&echo);
  ui.showMessage(plainMessage("Linha um\rLinha dois\r\rfim"));
  // Each carriage return becomes " | ", so two returns in a row leave an empty field between bars.
  EXPECT_EQ(ui.lines(), std::vector<std::string>{"[Incorpora] Linha um | Linha dois |  | fim"});
  EXPECT_EQ(echo.str(), "[Incorpora] Linha um | Linha dois |  | fim\n");
}

TEST(ScriptedUi, QuestionsTakeTheScriptInOrderAndOkBoxesTakeNothing) {
  ScriptedUi ui({"sim", "cancelar", "nao"});
  EXPECT_EQ(ui.showMessage(question("a?")), Answer::Yes);
  // The Ok box leaves "cancelar" in the script for the next question.
  EXPECT_EQ(ui.showMessage(plainMessage("aviso")), Answer::Ok);
  EXPECT_EQ(ui.showMessage(question("b?", Buttons::OkCancel)), Answer::Cancel);
  EXPECT_EQ(ui.showMessage(question("c?")), Answer::No);
  EXPECT_TRUE(ui.scriptUsedUp());
  EXPECT_EQ(ui.messages().size(), 4u);
  // messages() keeps the boxes exactly as they were shown.
  EXPECT_EQ(ui.messages()[0], question("a?"));
}

TEST(ScriptedUi, AnUnforeseenQuestionFailsLoudly) {
  ScriptedUi ui;
  EXPECT_THROW(ui.showMessage(question("Continuar?")), UnexpectedQuestion);
  ScriptedUi wrong({"sim"});
  // "sim" does not fit OK/Cancel buttons, so the scripted answer is refused rather than mapped.
  EXPECT_THROW(wrong.showMessage(question("Gravar?", Buttons::OkCancel)), UnexpectedQuestion);
  ScriptedUi noFolder;
  EXPECT_THROW(noFolder.chooseFolder("/tmp"), UnexpectedQuestion);
}

TEST(ScriptedUi, AStandingAnswerTakesTheFirstOrLastButton) {
  ScriptedUi yes;
  yes.setStandingAnswer(Answer::Yes);
  EXPECT_EQ(yes.showMessage(question("?", Buttons::YesNoCancel)), Answer::Yes);
  // A standing Yes takes the first button, Yes or Ok, and a standing No takes the last, No or
  // Cancel.
  EXPECT_EQ(yes.showMessage(question("?", Buttons::OkCancel)), Answer::Ok);
  ScriptedUi no;
  no.setStandingAnswer(Answer::No);
  EXPECT_EQ(no.showMessage(question("?", Buttons::YesNo)), Answer::No);
  EXPECT_EQ(no.showMessage(question("?", Buttons::OkCancel)), Answer::Cancel);
  // An input box under a standing answer gives back its default text.
  EXPECT_EQ(no.inputBox("Nova Pasta", "Digite o Nome:", "Nova Pasta"), "Nova Pasta");
}

TEST(ScriptedUi, WithoutAnswersEachQuestionTakesItsDefaultButtonAndTheEchoShowsIt) {
  ScriptedUi ui({"sim"});
  ui.answerWithDefaults();
  std::ostringstream echo;
  ui.setEcho(&echo);
  auto withDefault = [](Buttons buttons, Answer chosen) {
    Message m = question("?", buttons);
    m.defaultButton = chosen;
    return m;
  };
  // The script is used first; defaults apply only once it is used up.
  EXPECT_EQ(ui.showMessage(question("a?")), Answer::Yes);
  struct Case {
    Message box;
    Answer expected;
  } cases[] = {
      {question("b?"), Answer::No},
      {question("?", Buttons::YesNoCancel), Answer::No},
      {question("?", Buttons::OkCancel), Answer::Cancel},
      {question("?", Buttons::RetryCancel), Answer::Cancel},
      {question("?", Buttons::AbortRetryIgnore), Answer::Abort},
      {withDefault(Buttons::YesNo, Answer::Yes), Answer::Yes},
      {withDefault(Buttons::AbortRetryIgnore, Answer::Ignore), Answer::Ignore},
  };
  // Without an explicit defaultButton, Yes/No and Yes/No/Cancel give No, OK/Cancel and
  // Retry/Cancel give Cancel, and Abort/Retry/Ignore gives Abort. An explicit defaultButton always
  // wins.
  for (const Case& c : cases) EXPECT_EQ(ui.showMessage(c.box), c.expected) << c.box.text;
  EXPECT_EQ(ui.inputBox("Nova Pasta", "Digite o Nome:", "Nova Pasta"), "Nova Pasta");
  // The echo writes the chosen answer as a word after the question.
  EXPECT_TRUE(echo.str().starts_with("[Pergunta] a? -> sim\n[Pergunta] b? -> não\n")) << echo.str();
}

TEST(ScriptedUi, ABoxsDetailIsEchoedOnALineOfItsOwn) {
  ScriptedUi ui;
  std::ostringstream echo;
  ui.setEcho(&echo);
  Message m = plainMessage("Base não encontrada");
  m.detail = "file x is not a valid database";
  ui.showMessage(m);
  EXPECT_EQ(echo.str(),
            "[Incorpora] Base não encontrada\n[Incorpora] file x is not a valid database\n");
  // The detail goes only to the echo; lines() holds the box text alone.
  EXPECT_EQ(ui.lines(), std::vector<std::string>{"[Incorpora] Base não encontrada"});
}

TEST(ScriptedUi, InputBoxGivesTheDefaultBackWhenCancelled) {
  ScriptedUi ui({"Dados", "<cancelar>"});
  EXPECT_EQ(ui.inputBox("Nova Pasta", "Digite o Nome:", "Nova Pasta"), "Dados");
  // "<cancelar>" makes inputQuery give nullopt.
  EXPECT_EQ(ui.inputQuery("Nova Pasta", "Digite o Nome:", "Nova Pasta"), std::nullopt);
}

TEST(ScriptedUi, ProcessEventsRunsTheHookWithItsCount) {
  ScriptedUi ui;
  int cancelAt = 0;
  // The hook receives the running call count; it reaches 3 on the third call and 5 after five
  // calls.
  ui.onProcessEvents([&](int n) {
    if (n == 3) cancelAt = n;
  });
  for (int i = 0; i < 5; ++i) ui.processEvents();
  EXPECT_EQ(cancelAt, 3);
  EXPECT_EQ(ui.processEventsCount(), 5);
}

// A form that asks something when shown and closes with OK from its button.
struct Picker : Form {
  static constexpr const char* kName = "FrmPicker";
  explicit Picker(Port& port) : ui(port) {}
  const char* formName() const override { return kName; }
  void FormShow() override {
    ++shown;
    // This box is shown inside the form, so it nests between the form's opening and closing
    // transcript lines.
    ui.showMessage(plainMessage("aberto"));
  }
  // Setting ModalResult is what ends the modal showing with Ok.
  void btnokClick() { ModalResult = Answer::Ok; }
  Port& ui;
  int shown = 0;
  std::string typed;
};

TEST(ScriptedUi, AFormShownModallyRunsItsStepAndNestsItsBoxesInTheTranscript) {
  ScriptedUi ui;
  std::ostringstream echo;
  ui.setEcho(&echo);
  Picker picker(ui);
  // Steps are taken one per showModal in the order they are registered. The second step sets no
  // result, so that showing ends with Cancel.
  ui.drive<Picker>([](Picker& p) {
    p.typed = "abc";
    p.btnokClick();
  });
  ui.drive<Picker>([](Picker&) {});
  EXPECT_EQ(ui.showModal(picker), Answer::Ok);
  EXPECT_EQ(picker.typed, "abc");
  EXPECT_EQ(ui.showModal(picker), Answer::Cancel);
  EXPECT_EQ(picker.shown, 2);
  std::vector<std::string> expected = {"<FrmPicker>",        "[Incorpora] aberto",
                                       "</FrmPicker ok>",    "<FrmPicker>",
                                       "[Incorpora] aberto", "</FrmPicker cancelar>"};
  // Each showing is wrapped in "<FrmPicker>" and a closing line that names the result as a word.
  EXPECT_EQ(ui.lines(), expected);
  EXPECT_EQ(echo.str().substr(0, 12), "<FrmPicker>\n");
  // messages() counts only the two boxes, not the form lines.
  EXPECT_EQ(ui.messages().size(), 2u);
}

TEST(ScriptedUi, AnUnforeseenFormFailsUnlessAStandingAnswerCancelsIt) {
  ScriptedUi strict;
  Picker first(strict);
  // With no step and no standing answer, the form is refused before FormShow runs.
  EXPECT_THROW(strict.showModal(first), UnexpectedQuestion);
  EXPECT_EQ(first.shown, 0);
  ScriptedUi lenient;
  lenient.setStandingAnswer(Answer::Yes);
  Picker second(lenient);
  // A standing answer closes an unplanned form with Cancel, even when the standing answer is Yes.
  EXPECT_EQ(lenient.showModal(second), Answer::Cancel);
  EXPECT_EQ(lenient.lines().back(), "</FrmPicker cancelar>");
}

}  // namespace
}  // namespace incorpora::ui
