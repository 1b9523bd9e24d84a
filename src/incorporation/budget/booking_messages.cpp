/*
 * Builds the message boxes that the commitment and annulment bookings show when a write is refused
 * or data is missing. Nearly every box is a plain message whose text joins a header naming the
 * allocation and the money amounts, with lines separated by carriage returns. Most boxes then
 * append the shared check reminder and finally `last`, which the commitment booking fills with the
 * database's message or leaves empty. Amounts go through money, except in commitmentNotBooked,
 * which uses "0.00" without grouping.
 */
#include "incorporation/budget/booking_messages.h"

#include "platform/text/number_format.h"

namespace incorpora::incorporation {

namespace {

// Shared reminder appended to most refusals: it asks the user to check divergent allocations,
// register any supplementation the run could not make, and then reincorporate.
const char* const kCheckTail =
    "Atenção: Verifique no final da incorporação quais fichas ficaram com divergencias! Caso "
    "houve alguma suplementação que o programa não pode efetuar automaticamente, essa "
    "suplementação será mostrada no final da incorporação! Cadastre essas suplementações e "
    "reincorpore!";

std::string money(Currency value) { return text::formatFloat("#,0.00", value); }

std::string commitmentLine(const CommitmentFacts& c) {
  // Shared by the liquidation and installment boxes; commitmentAnnulmentRefused writes the same
  // line itself because it gets no CommitmentFacts.
  return "Nº EMPENHO: " + std::to_string(c.nempg) + "   (PKEMP: " + std::to_string(c.pkemp) + ")";
}

}  // namespace

// `satua` is the allocation's current balance and `empenhado` the accumulated amount that could
// not be committed against it. The commitment booking passes an empty `last`, so the box ends with
// the reminder and a trailing line break.
ui::Message commitmentRefused(const std::string& ficha, Currency satua, Currency empenhado,
                              const std::string& last) {
  return ui::plainMessage("Atenção:<ERRO FICHA     " + ficha +
                          "> \rSALDO ATUAL FICHA:      " + money(satua) +
                          "\rVALOR EMPENHADO ACUMULADO A INCORPORAR:" + money(empenhado) + "\r" +
                          kCheckTail + "\r" + last);
}

ui::Message liquidationRefused(const CommitmentFacts& c, Currency liquidado,
                               const std::string& last) {
  return ui::plainMessage("Atenção:<ERRO AO GERAR A LIQUIDAÇÃO PARA A FICHA " + c.ficha + "> \r" +
                          commitmentLine(c) + "\rVALOR ATUAL DO EMPENHO:      " + money(c.vadem) +
                          "\rVALOR LIQUIDADO A INCORPORAR:" + money(liquidado) + "\r" + kCheckTail +
                          " \r" + last);
}

ui::Message installmentRefused(const CommitmentFacts& c, Currency liquidado, Currency pago,
                               const std::string& last) {
  return ui::plainMessage(
      "Atenção:<ERRO AO GERAR A PARCELA DE PAGAMENTO PARA A FICHA " + c.ficha + "> \r" +
      commitmentLine(c) + "\rSALDO DA LIQUIDAÇÃO PARA PARCELAR:      " + money(liquidado) +
      "\rVALOR PAGO A INCORPORAR:" + money(pago) + "\r" + kCheckTail + "\r" + last);
}

ui::Message commitmentNotBooked(const std::string& ficha, const std::string& data,
                                const std::string& catec, Currency pago) {
  return ui::plainMessage(
      "Atenção: O Erro ocorrido impossibilitou a geraçao do Empenho para os Seguintes Dados "
      "Ficha:" +
      ficha + " Data:" + data + " CATEC:" + catec + " Valor:" + text::formatFloat("0.00", pago) +
      " ");
}

// No reminder is added here. The commitment booking passes an empty order number when no earlier
// order existed.
ui::Message orderRefused(const std::string& order, Currency pago) {
  return ui::plainMessage("Atenção:<ERRO NA ORDEM   " + order +
                          "> \rVALOR PAGO:    " + money(pago));
}

// The only box built field by field, with its own caption and a warning icon; the commitment
// booking shows it and goes on booking.
ui::Message extraAllocationMissing(const std::string& ficha) {
  ui::Message m;
  m.text = "Ficha Extra não encontrada! FICHA " + ficha;
  m.caption = "Atencao";
  m.icon = ui::Icon::Warning;
  return m;
}

// The amount is negated for display, so an annulment written as -150.00 reads 150.00; the next two
// boxes do the same.
ui::Message paymentAnnulmentRefused(const std::string& ficha, const std::string& catec,
                                    Currency vapag, const std::string& last) {
  return ui::plainMessage("Atenção:<ERRO FICHA   " + ficha + "> " + catec +
                          "\rVALOR PARA ANULAR DE PAGAMENTOS :    " + money(-vapag) + "\r" +
                          kCheckTail + "\r" + last);
}

ui::Message installmentZeroingRefused(const std::string& ficha, Currency valiq,
                                      const std::string& last) {
  return ui::plainMessage("Atenção:<ERRO FICHA   " + ficha +
                          "> \rVALOR PARA ZERAR DA PARCELA :    " + money(-valiq) + "\r" +
                          kCheckTail + "\r" + last);
}

ui::Message liquidationAnnulmentRefused(const std::string& ficha, const std::string& catec,
                                        Currency valiq, const std::string& last) {
  return ui::plainMessage("Atenção:<ERRO FICHA   " + ficha + "> " + catec +
                          " \rVALOR PARA ANULAR DA LIQUIDAÇÃO :    " + money(-valiq) + "\r" +
                          kCheckTail + "\r" + last);
}

// Takes the commitment's number and key directly and, unlike the other annulment boxes, appends no
// `last`.
ui::Message commitmentAnnulmentRefused(const std::string& ficha, std::int64_t nempg,
                                       std::int64_t pkemp, Currency vadem) {
  return ui::plainMessage("Atenção:<ERRO FICHA   " + ficha + "> \rNº EMPENHO: " +
                          std::to_string(nempg) + "   (PKEMP: " + std::to_string(pkemp) +
                          ")\rVALOR PARA ANULAR:    " + money(-vadem) + "\r" + kCheckTail);
}

// Unlike the annulment boxes, this one shows the amount as passed, without negating it, and no
// `last` follows the reminder.
ui::Message carriedOverPaymentReversalRefused(const std::string& ficha, Currency amount) {
  return ui::plainMessage("Atenção:<ERRO FICHA   " + ficha +
                          "> \rVALOR PARA ANULAR DE PAGAMENTOS :    " + money(amount) + "\r" +
                          kCheckTail);
}

ui::Message carriedOverLiquidationReversalRefused(const std::string& ficha, Currency amount) {
  return ui::plainMessage("Atenção:<ERRO FICHA   " + ficha +
                          "> \rVALOR PARA ANULAR DA LIQUIDAÇÃO :    " + money(amount) + "\r" +
                          kCheckTail);
}

}  // namespace incorpora::incorporation
