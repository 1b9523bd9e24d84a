/*
 * Implements Port for tests and the CLI by answering from a queue of script lines and recording
 * each interaction as a TranscriptEntry. Each question goes through nextLine, which takes the next
 * line or, once the script is used up, either throws UnexpectedQuestion or returns nothing so that
 * a standing answer or the defaults decide. record appends to the transcript and echoes message
 * and form lines as they happen. Modal forms are driven by per-name queues of steps registered
 * with onForm.
 */
#include "platform/ui/scripted_ui.h"

#include <algorithm>
#include <iostream>
#include <map>

namespace incorpora::ui {

namespace {

// An input or chooser line equal to this is taken as a cancel, never as text.
const char* kCancelLine = "<cancelar>";

TranscriptEntry entryOf(TranscriptEntry::Kind kind, std::string detail = {}) {
  TranscriptEntry entry;
  entry.kind = kind;
  entry.detail = std::move(detail);
  return entry;
}

const std::map<std::string, Answer>& answerNames() {
  // Both "nao" and "não" map to No, so scripts may be typed without the accent.
  static const std::map<std::string, Answer> names = {
      {"ok", Answer::Ok},         {"cancelar", Answer::Cancel}, {"sim", Answer::Yes},
      {"nao", Answer::No},        {"não", Answer::No},          {"repetir", Answer::Retry},
      {"abortar", Answer::Abort}, {"ignorar", Answer::Ignore},
  };
  return names;
}

std::string formLine(const TranscriptEntry& entry) {
  // A shown form reads "<FrmX>", a closed one "</FrmX ok>".
  if (entry.kind == TranscriptEntry::Kind::FormShown) return "<" + entry.detail + ">";
  return "</" + entry.detail + " " + entry.answer + ">";
}

bool isLine(const TranscriptEntry& entry) {
  return entry.kind == TranscriptEntry::Kind::Message ||
         entry.kind == TranscriptEntry::Kind::FormShown ||
         entry.kind == TranscriptEntry::Kind::FormClosed;
}

std::string lineOf(const TranscriptEntry& entry) {
  return entry.kind == TranscriptEntry::Kind::Message ? transcriptLine(entry.message)
                                                      : formLine(entry);
}

}  // namespace

Answer parseAnswer(const std::string& line) {
  auto it = answerNames().find(line);
  // Unknown words give None, which no box offers, so showMessage rejects them.
  return it == answerNames().end() ? Answer::None : it->second;
}

std::string answerWord(Answer answer) {
  // Skips the accented spelling so No is written "nao"; None has no word and gives "".
  for (const auto& [word, named] : answerNames())
    if (named == answer && word != "não") return word;
  return "";
}

ScriptedUi::ScriptedUi(std::vector<std::string> script) : script_(script.begin(), script.end()) {}

void ScriptedUi::record(TranscriptEntry entry) {
  // Message entries get their own echo format; other kinds are echoed only when lines() would list
  // them.
  if (echo_ && entry.kind == TranscriptEntry::Kind::Message) {
    *echo_ << transcriptLine(entry.message);
    if (!entry.answer.empty()) *echo_ << " -> " << entry.answer;
    *echo_ << std::endl;
    if (!entry.message.detail.empty())
      *echo_ << transcriptLine({.text = entry.message.detail, .caption = entry.message.caption})
             << std::endl;
  } else if (echo_ && isLine(entry)) {
    *echo_ << lineOf(entry) << std::endl;
  }
  transcript_.push_back(std::move(entry));
}

void ScriptedUi::fail(const std::string& what) {
  // The reason goes to standard error as well as into the thrown value.
  std::cerr << "ScriptedUi: " << what << std::endl;
  throw UnexpectedQuestion{what};
}

std::optional<std::string> ScriptedUi::nextLine(const std::string& what) {
  if (!script_.empty()) {
    std::string line = script_.front();
    script_.pop_front();
    return line;
  }
  // With a standing answer or defaults set, an exhausted script returns nothing and the caller
  // decides; otherwise this throws.
  if (!standing_ && !defaults_) fail("pergunta não prevista no roteiro: " + what);
  return std::nullopt;
}

Answer ScriptedUi::showMessage(const Message& message) {
  TranscriptEntry entry = entryOf(TranscriptEntry::Kind::Message);
  entry.message = message;
  std::vector<Answer> offered = buttonsOf(message.buttons);
  // OK-only boxes take no script line and answer Ok.
  Answer answer = Answer::Ok;
  if (isQuestion(message.buttons)) {
    std::optional<std::string> line = nextLine(transcriptLine(message));
    if (line) {
      answer = parseAnswer(*line);
      if (std::find(offered.begin(), offered.end(), answer) == offered.end()) {
        // The box is recorded before failing, so the transcript ends with the question that got
        // the wrong answer.
        record(entry);
        fail("resposta \"" + *line + "\" não cabe em: " + transcriptLine(message));
      }
    } else if (standing_) {
      // Yes takes the first button and No the last: a YesNoCancel box with standing No gets
      // Cancel, not No.
      answer = *standing_ == Answer::Yes ? offered.front() : offered.back();
    } else {
      // Reached only when answerWithDefaults is set, since nextLine throws otherwise.
      answer = defaultAnswer(message);
    }
    // OK-only boxes keep an empty answer, so their echo has no " -> " part.
    entry.answer = answerName(answer);
  }
  record(std::move(entry));
  return answer;
}

std::optional<std::string> ScriptedUi::inputQuery(const std::string& caption,
                                                  const std::string& prompt,
                                                  const std::string& defaultValue) {
  TranscriptEntry entry = entryOf(TranscriptEntry::Kind::Input, prompt);
  entry.message.caption = caption;
  entry.message.text = defaultValue;
  std::optional<std::string> line = nextLine("[" + caption + "] " + prompt);
  // When no line comes (script used up with a standing answer or defaults), the default value is
  // kept.
  std::optional<std::string> result = defaultValue;
  if (line) {
    entry.answer = *line;
    // Any line other than the cancel marker is returned as written, an empty line included.
    result = *line == kCancelLine ? std::nullopt : line;
  }
  record(std::move(entry));
  return result;
}

void ScriptedUi::showWait(const WaitState& state) {
  TranscriptEntry entry = entryOf(TranscriptEntry::Kind::Wait, state.status);
  entry.wait = state;
  record(std::move(entry));
}

void ScriptedUi::hideWait() { record(entryOf(TranscriptEntry::Kind::WaitHidden)); }

void ScriptedUi::processEvents() {
  ++pumps_;
  // The count rises before the hook runs, so the first call passes 1.
  if (pumpHook_) pumpHook_(pumps_);
}

std::optional<std::string> ScriptedUi::chooseFolder(const std::string& startFolder) {
  TranscriptEntry entry = entryOf(TranscriptEntry::Kind::Folder, startFolder);
  std::optional<std::string> line = nextLine("escolha de pasta a partir de " + startFolder);
  // Choosers have no default, so they fail even when a standing answer or defaults are set.
  if (!line) fail("escolha de pasta não prevista no roteiro");
  entry.answer = *line;
  record(std::move(entry));
  // The cancel marker is recorded as the answer before nothing is returned.
  if (*line == kCancelLine) return std::nullopt;
  return line;
}

std::optional<std::string> ScriptedUi::chooseFile(const FileRequest& request) {
  TranscriptEntry entry = entryOf(TranscriptEntry::Kind::File, request.filter);
  entry.message.caption = request.caption;
  std::optional<std::string> line = nextLine("escolha de arquivo " + request.filter);
  if (!line) fail("escolha de arquivo não prevista no roteiro");
  entry.answer = *line;
  record(std::move(entry));
  if (*line == kCancelLine) return std::nullopt;
  return line;
}

void ScriptedUi::previewReport(const report::Document& document) {
  TranscriptEntry entry = entryOf(TranscriptEntry::Kind::Preview, document.title);
  entry.report = document;
  record(std::move(entry));
}

void ScriptedUi::beep() { record(entryOf(TranscriptEntry::Kind::Beep)); }

void ScriptedUi::requestTerminate() {
  // Sets the base flag so terminateRequested() reports it, then records the request.
  Port::requestTerminate();
  record(entryOf(TranscriptEntry::Kind::Terminate));
}

std::vector<Message> ScriptedUi::messages() const {
  std::vector<Message> result;
  for (const TranscriptEntry& e : transcript_) {
    if (e.kind == TranscriptEntry::Kind::Message) result.push_back(e.message);
  }
  return result;
}

std::vector<report::Document> ScriptedUi::reports() const {
  std::vector<report::Document> result;
  for (const TranscriptEntry& e : transcript_) {
    // Only Preview entries carry a report.
    if (e.report) result.push_back(*e.report);
  }
  return result;
}

std::vector<std::string> ScriptedUi::lines() const {
  std::vector<std::string> result;
  for (const TranscriptEntry& e : transcript_)
    if (isLine(e)) result.push_back(lineOf(e));
  return result;
}

void ScriptedUi::onForm(const std::string& name, FormStep step) {
  formSteps_[name].push_back(std::move(step));
}

Answer ScriptedUi::showModal(Form& form) {
  std::string name = form.formName();
  // Indexing creates an empty queue for a name never given steps.
  std::deque<FormStep>& steps = formSteps_[name];
  // With a standing answer an unforeseen form is still shown and closed with Cancel; defaults
  // alone do not allow it.
  if (steps.empty() && !standing_) fail("formulário não previsto no roteiro: " + name);
  record(entryOf(TranscriptEntry::Kind::FormShown, name));
  // Reset so a result left from an earlier showing cannot carry into this one.
  form.ModalResult = Answer::None;
  // FormShow runs before the step, as it would when the form appears.
  form.FormShow();
  if (!steps.empty()) {
    FormStep step = std::move(steps.front());
    steps.pop_front();
    step(form);
  }
  // No step, or a step that sets no result, counts as closing without a button.
  if (form.ModalResult == Answer::None) form.ModalResult = Answer::Cancel;
  TranscriptEntry closed = entryOf(TranscriptEntry::Kind::FormClosed, name);
  // Uses the script word ("nao"), unlike message entries, which use answerName ("não").
  closed.answer = answerWord(form.ModalResult);
  record(std::move(closed));
  return form.ModalResult;
}

}  // namespace incorpora::ui
