#pragma once

#include "platform/ui/message.h"

namespace incorpora::ui {

// A form shown modally through the port: a controller with a component name. A button that
// closes the form sets ModalResult; the port's showModal returns it.
class Form {
 public:
  virtual ~Form() = default;

  // The component name by which views and scripts find the form ("FrmLocalizaLocal").
  virtual const char* formName() const = 0;
  // Runs as the form appears, once per showing.
  virtual void FormShow() {}

  // None while the form is open; closing it without a button gives Cancel.
  Answer ModalResult = Answer::None;
};

}  // namespace incorpora::ui
