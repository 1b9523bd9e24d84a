/*
 * Builds the message boxes of the decree amendments as ui::Message values. Questions share one
 * Yes/No form captioned Atenção, with No as the default button and no owner. The refusals are
 * plain messages. Texts break lines with \r, and money is shown with two decimals and a thousands
 * separator through formatFloat.
 */
#include "incorporation/amendments/amendment_messages.h"

#include "platform/text/number_format.h"

namespace incorpora::incorporation {

namespace {

ui::Message question(std::string text) {
  ui::Message m;
  m.text = std::move(text);
  m.caption = "Atenção";
  m.buttons = ui::Buttons::YesNo;
  // No is the default, so accepting the default answer declines both inclusion and continuing.
  m.defaultButton = ui::Answer::No;
  m.owner = ui::Owner::none();
  return m;
}

std::string money(text::Currency value) { return text::formatFloat("#,0.00", value); }

}  // namespace

ui::Message includeInDecree(const std::string& decretonum) {
  return question("O Decreto de Nº" + decretonum +
                  " já existe na Prefeitura e nenhuma ficha, correspondente as alterações "
                  "realizadas na Entidade, foi encontrada nesse decreto. Deseja incluir as "
                  "alterações nesse decreto?");
}

ui::Message amendmentAllocationMissing(const EntityAllocation& line, const std::string& category,
                                       bool present) {
  std::string text =
      "Não foi encontrada na prefeitura uma ficha com as seguintes caracteristicas, necessárias "
      "para incorporação!\rUNIDADE:" +
      line.CODLO + "\rFUNCIONAL:" + line.CFPRO + "\rELEMENTO:" + category + "\r";
  // The FG and FR line is added only when present is true.
  if (present) text += "FG:" + line.FONGRUPO + " FR:" + line.FONCODIGO + "\r";
  // A nonzero QUANTAS adds the DOTAÇÃO amount with two decimals and widens the advice to codes or
  // values; zero gives the shorter advice about the entity's allocations.
  if (line.QUANTAS != 0) {
    text += "DOTAÇÃO:" + line.DOTAC.toString(2) +
            "\rEssa ficha deve ser criada na prefeitura, ou verificar se houve mudanças nos "
            "codigos ou valores das fichas da entidade!";
  } else {
    text +=
        "Essa ficha deve ser criada na prefeitura, ou verificar se houve mudanças nas fichas da "
        "entidade!";
  }
  // Every allocation box ends by asking whether to keep incorporating; the caller treats any
  // answer but Yes as stopping.
  return question(text + "\rDeseja continuar incorporando mesmo assim ?");
}

ui::Message amendmentRefused(const std::string& ficha, text::Currency satua,
                             const std::string& decretonum, const std::string& dtlan,
                             text::Currency valor, const std::string& error) {
  // The database error comes last, after a blank line, below the balance, decree, date and value.
  return ui::plainMessage(
      "Atenção:<ERRO FICHA   " + ficha + " DA ENTIDADE NA BASE DA PREFEITURA> SALDO ATUAL " +
      money(satua) + "\rDECRETO:    " + decretonum + "\rDATA   :    " + dtlan +
      "\rVALOR  :    " + money(valor) +
      "\rAtenção: Verifique no final da incorporação quais fichas ficaram com divergencias! Caso "
      "houve alguma suplementação que o programa não pode efetuar automaticamente, essa "
      "suplementação será mostrada no final da incorporação! Cadastre essas suplementações e "
      "reincorpore!\r\rERRO:" +
      error);
}

ui::Message companionDecreeTaken(std::int64_t companion, const std::string& decretonum,
                                 std::int64_t nlanc) {
  // The companion and the line number are printed as plain integers, with no grouping.
  return ui::plainMessage("O Decreto " + std::to_string(companion) +
                          " da Prefeitura não é o decreto complementar do Decreto de Nº" +
                          decretonum + "! A alteração " + std::to_string(nlanc) +
                          " da entidade não foi incorporada.");
}

}  // namespace incorpora::incorporation
