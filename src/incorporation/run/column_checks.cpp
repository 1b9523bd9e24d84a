/*
 * Checks that an interchange file has columns that older generators left out, by calling
 * fieldIndex and catching what it throws. CheckQuantas shows a message that includes the error
 * text and then returns normally. CheckLiqAcumulado shows its own message and rethrows, so the
 * caller's step ends.
 */
#include "incorporation/run/column_checks.h"

#include <string>

namespace incorpora::incorporation {
namespace {

// Builds a message from text, caption and icon; every other field keeps its default.
ui::Message box(std::string text, std::string caption, ui::Icon icon) {
  ui::Message m;
  m.text = std::move(text);
  m.caption = std::move(caption);
  m.icon = icon;
  return m;
}

}  // namespace

void CheckQuantas(ui::Port& ui, const dataset::Dataset& file) {
  try {
    // The returned index is not used; only whether the call throws matters.
    file.fieldIndex("QUANTAS");
  } catch (const std::exception& e) {
    ui.showMessage(box(
        "Conflito de versão entre o arquivo gerado para incorporação e a versão atual do sistema. "
        "O arquivo gerado para incorporação foi gerado através de uma versão mais antiga do VELU. "
        "Pois novas informações, necessárias para incorporação, não foram encontradas no arquivo. "
        "\rSOLUÇÃO: É necessário que o módulo principal seja atualizado na entidade antes de gerar "
        "o arquivo de incorporação! O seguinte erro ocorreu:" +
            std::string(e.what()),
        "Atenção", ui::Icon::Error));
  }
}

void CheckLiqAcumulado(ui::Port& ui, const dataset::Dataset& file) {
  try {
    file.fieldIndex("LIQ_ACUMULADO");
  } catch (const std::exception&) {
    ui.showMessage(
        box("O arquivo gerado na entidade foi efetuado com uma versão não atualizada do sistema "
            "VELU!\rAntes de gerar o arquivo de incorporação na entidade providencie primeiramente "
            "a atualização do Sistema VELU-(Módulo principal e Módulo de Incorporação)!",
            "Atenção! Versão não compatível!", ui::Icon::None));
    // Rethrows the same exception that fieldIndex raised.
    throw;
  }
}

}  // namespace incorpora::incorporation
