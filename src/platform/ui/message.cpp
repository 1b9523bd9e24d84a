#include "platform/ui/message.h"

namespace incorpora::ui {

Message plainMessage(std::string text) {
  Message m;
  m.text = std::move(text);
  m.caption = kApplicationTitle;
  return m;
}

std::string transcriptLine(const Message& message) {
  std::string line = "[" + message.caption + "] ";
  for (char c : message.text) {
    if (c == '\r' || c == '\n') {
      line += " | ";
    } else {
      line += c;
    }
  }
  return line;
}

bool isQuestion(Buttons buttons) { return buttons != Buttons::Ok; }

}  // namespace incorpora::ui
