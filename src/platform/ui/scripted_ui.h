#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/port.h"

namespace incorpora::ui {

// Thrown when the person is asked something the script did not foresee. Deliberately not a
// std::exception, so that handlers that catch those do not turn it into an ordinary message.
struct UnexpectedQuestion {
  std::string what;
};

// One thing shown to the person, in order.
struct TranscriptEntry {
  enum class Kind {
    Message,
    Input,
    Wait,
    WaitHidden,
    Folder,
    File,
    Preview,
    Beep,
    Terminate,
    FormShown,
    FormClosed
  };
  Kind kind = Kind::Message;
  Message message;     // Kind::Message
  std::string detail;  // prompt, status text, file or folder, report title, form name
  std::string
      answer;      // the answer given (a question), the script line taken, a closed form's result
  WaitState wait;  // Kind::Wait
  std::optional<report::Document> report;  // Kind::Preview
};

// A ui that records everything shown and answers from a script, for tests and the CLI.
// Script lines answer, in order, every box that asks something ("ok", "cancelar", "sim", "nao",
// "repetir", "abortar", "ignorar"), every input box and chooser (the text itself; "<cancelar>"
// cancels). Boxes with only OK take no line. Forms shown modally are driven by form steps.
class ScriptedUi : public Port {
 public:
  // What the person does in a form shown modally: drives its controller (types, presses
  // buttons) and leaves its ModalResult set.
  using FormStep = std::function<void(Form&)>;

  explicit ScriptedUi(std::vector<std::string> script = {});

  // Queues a step for the next showing of the form of that name; steps run in order, one a
  // showing. With none left the form is closed with Cancel when a standing answer is set, and
  // showing it fails like an unforeseen question otherwise.
  void onForm(const std::string& name, FormStep step);
  // The same for a controller class with a kName, handed over as that class.
  template <class F, class Step>
  void drive(Step step) {
    onForm(F::kName, [step](Form& form) { step(dynamic_cast<F&>(form)); });
  }

  // Once the script is used up, questions get this answer (Yes or No) instead of failing;
  // Yes takes the first button, No the last; input boxes then keep their default.
  void setStandingAnswer(Answer answer) { standing_ = answer; }
  // Once the script is used up, every question gets its default button (defaultAnswer) and
  // input boxes keep their default: a run that nobody answers.
  void answerWithDefaults() { defaults_ = true; }
  // Every transcript line is also written here as it happens; a question's line ends with
  // " -> " and the answer it got, and a box's detail follows on a line of its own.
  void setEcho(std::ostream* out) { echo_ = out; }
  // Called at every processEvents with its running count (e.g. to press Cancel mid-run).
  void onProcessEvents(std::function<void(int)> hook) { pumpHook_ = std::move(hook); }

  Answer showMessage(const Message& message) override;
  std::optional<std::string> inputQuery(const std::string& caption, const std::string& prompt,
                                        const std::string& defaultValue) override;
  void showWait(const WaitState& state) override;
  void hideWait() override;
  void setWaitCursor(bool on) override { waitCursor_ = on; }
  void processEvents() override;
  std::optional<std::string> chooseFolder(const std::string& startFolder) override;
  std::optional<std::string> chooseFile(const FileRequest& request) override;
  void previewReport(const report::Document& document) override;
  void beep() override;
  void requestTerminate() override;
  Answer showModal(Form& form) override;

  const std::vector<TranscriptEntry>& transcript() const { return transcript_; }
  std::vector<Message> messages() const;
  std::vector<report::Document> reports() const;
  // The message boxes as "[caption] text" lines, and forms shown modally as "<name>" when they
  // appear and "</name result>" when they close, so that boxes shown by a form sit between.
  std::vector<std::string> lines() const;
  bool scriptUsedUp() const { return script_.empty(); }
  bool waitCursor() const { return waitCursor_; }
  int processEventsCount() const { return pumps_; }

 private:
  void record(TranscriptEntry entry);
  std::optional<std::string> nextLine(const std::string& what);
  [[noreturn]] void fail(const std::string& what);

  std::deque<std::string> script_;
  std::vector<TranscriptEntry> transcript_;
  std::optional<Answer> standing_;
  bool defaults_ = false;
  std::ostream* echo_ = nullptr;
  std::function<void(int)> pumpHook_;
  std::map<std::string, std::deque<FormStep>> formSteps_;
  bool waitCursor_ = false;
  int pumps_ = 0;
};

// The answer a script line names, or Answer::None.
Answer parseAnswer(const std::string& line);
// The script word of an answer ("ok", "cancelar", "sim" ...); "" for None.
std::string answerWord(Answer answer);

}  // namespace incorpora::ui
