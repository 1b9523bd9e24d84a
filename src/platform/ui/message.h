#pragma once

#include <string>
#include <vector>

namespace incorpora::ui {

enum class Icon { None, Information, Warning, Error, Question };

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

enum class Answer { None, Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// The window a box is shown over.
struct Owner {
  enum class Kind { Application, Form, None };
  Kind kind = Kind::Application;
  std::string form;  // the form's component name when kind is Form

  static Owner application() { return {}; }
  static Owner none() { return {Kind::None, {}}; }
  static Owner ofForm(std::string name) { return {Kind::Form, std::move(name)}; }
  bool operator==(const Owner&) const = default;
};

// A modal message box. Texts use "\r" for a line break, as the system's messages are written.
struct Message {
  std::string text{};
  std::string caption{};
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  Answer defaultButton = Answer::None;  // None: the first button
  Owner owner{};
  std::string detail{};  // the box's detailed text, shown on request; empty for none

  bool operator==(const Message&) const = default;
};

// The caption of boxes shown without one of their own (the application's title).
inline constexpr const char* kApplicationTitle = "Incorpora";

// A plain box: no icon, OK, the application's title as caption.
Message plainMessage(std::string text);

// A box over the named form.
Message formMessage(const std::string& form, std::string text, std::string caption, Icon icon,
                    Buttons buttons);

// "[caption] text" with every "\r" (and any line feed) shown as " | ": one line of a transcript.
std::string transcriptLine(const Message& message);

// Whether the box asks something, i.e. offers more than an OK button.
bool isQuestion(Buttons buttons);

// The buttons a box offers, in their order.
std::vector<Answer> buttonsOf(Buttons buttons);

// The answer a box gets when nobody chooses: its default button, or No where it names none
// (Cancel, then Abort, where it has no No).
Answer defaultAnswer(const Message& message);

// An answer as a script line names it: "sim", "não", "ok", "cancelar" ...
std::string answerName(Answer answer);

}  // namespace incorpora::ui
