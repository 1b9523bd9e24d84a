#include <iostream>

#include "app/startup.h"
#include "cli/options.h"
#include "cli/session.h"
#include "common/text_helpers.h"
#include "generator/frm_gera_arquivo.h"
#include "incorporation/run/frm_incorpora.h"

namespace incorpora::cli {

// iniciar MODO: the desktop program's start-up without windows, for mode "1" or "2"; prints
// every box shown and, when it went through, the caption of the mode's window.
int runIniciar(const GlobalOptions& options, const Args& args) {
  Session session(options);
  return session.Run([&] {
    bool started = session.Start();
    std::optional<app::Mode> mode =
        app::ModeFromParameters({"", "", args.empty() ? std::string() : args[0]});
    if (!mode) {
      session.ui().showMessage(app::WrongModeMessage());
      return 1;
    }
    if (!started) return 1;
    std::string caption;
    if (*mode == app::Mode::Generator) {
      generator::TFrmGeraArquivo form(session.dm(), session.ui());
      form.FormShow();
      caption = form.Caption;
    } else {
      incorporation::TFRMINCORPORA form(session.dm(), session.ui());
      form.FormShow();
      caption = form.Caption;
    }
    std::cout << "janela: " << caption << " (" << session.dm().ClientText("CLNT1") << ", "
              << session.dm().ClientText("MEXER") << ")\n";
    return 0;
  });
}

}  // namespace incorpora::cli
