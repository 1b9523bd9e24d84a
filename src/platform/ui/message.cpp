/*
 * Builds message boxes and derives what non-interactive runs need from them: a one-line transcript
 * form, the buttons offered, the answer given when nobody chooses, and the script word of an
 * answer. defaultAnswer relies on buttonsOf, so the two always agree on which buttons a box has.
 */
#include "platform/ui/message.h"

#include <algorithm>

namespace incorpora::ui {

Message plainMessage(std::string text) {
  Message m;
  m.text = std::move(text);
  // Icon, buttons and owner keep their defaults: no icon, OK only, over the application.
  m.caption = kApplicationTitle;
  return m;
}

Message formMessage(const std::string& form, std::string text, std::string caption, Icon icon,
                    Buttons buttons) {
  Message m;
  m.text = std::move(text);
  m.caption = std::move(caption);
  m.icon = icon;
  m.buttons = buttons;
  m.owner = Owner::ofForm(form);
  return m;
}

std::string transcriptLine(const Message& message) {
  std::string line = "[" + message.caption + "] ";
  for (char c : message.text) {
    // Each character is replaced separately, so "\r\n" gives " |  | ".
    if (c == '\r' || c == '\n') {
      line += " | ";
    } else {
      line += c;
    }
  }
  return line;
}

// Every set but OK alone counts as a question, OkCancel included.
bool isQuestion(Buttons buttons) { return buttons != Buttons::Ok; }

std::vector<Answer> buttonsOf(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return {Answer::Ok};
    case Buttons::OkCancel:
      return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo:
      return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel:
      return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::RetryCancel:
      return {Answer::Retry, Answer::Cancel};
    case Buttons::AbortRetryIgnore:
      return {Answer::Abort, Answer::Retry, Answer::Ignore};
  }
  // Reached only for a value outside the enumeration; such a box behaves as OK only.
  return {Answer::Ok};
}

Answer defaultAnswer(const Message& message) {
  std::vector<Answer> offered = buttonsOf(message.buttons);
  auto offers = [&](Answer a) {
    return std::find(offered.begin(), offered.end(), a) != offered.end();
  };
  // A default button the box does not offer is ignored: Yes on an OkCancel box falls through to
  // Cancel.
  if (message.defaultButton != Answer::None && offers(message.defaultButton))
    return message.defaultButton;
  // YesNoCancel gives No, OkCancel and RetryCancel give Cancel, AbortRetryIgnore gives Abort; an
  // OK-only box falls through to Ok.
  for (Answer refusal : {Answer::No, Answer::Cancel, Answer::Abort})
    if (offers(refusal)) return refusal;
  return offered.front();
}

std::string answerName(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return "ok";
    case Answer::Cancel:
      return "cancelar";
    case Answer::Yes:
      return "sim";
    case Answer::No:
      return "não";
    case Answer::Retry:
      return "repetir";
    case Answer::Abort:
      return "abortar";
    case Answer::Ignore:
      return "ignorar";
    case Answer::None:
      break;
  }
  // None has no name and gives an empty string.
  return {};
}

}  // namespace incorpora::ui
