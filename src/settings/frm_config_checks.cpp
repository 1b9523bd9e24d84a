/*
 * Checks the value typed into each edit against the city hall's tables when the person leaves it.
 * A unit, company, supplier or account that is not found opens the matching pick-list in
 * FrmLocalizaLocal so the person chooses one. Found or chosen values are written back into QLocal,
 * and the company and supplier names go to their labels. Each lookup button puts the focus back on
 * its own edit afterward.
 */
#include "app/tdm.h"
#include "settings/frm_config.h"

namespace incorpora::settings {

void TFRMCONFIG::dblocalExit() {
  std::string codlo = FieldText("CODLO");
  if (codlo.empty()) return;
  // DESDIS rows whose BALCO starts with 3211 do not count; the name comes from TABUNIDADE and is
  // NULL when that table lacks the unit.
  auto unit = dm_.qrAtualiza.OpenOne(
      "SELECT DESDIS.CODLO,TABUNIDADE.NOME AS NOME FROM DESDIS LEFT JOIN TABUNIDADE ON "
      "TABUNIDADE.CODLO=DESDIS.CODLO WHERE (DESDIS.BALCO IS NULL OR DESDIS.BALCO NOT LIKE "
      "'3211%') AND  DESDIS.CODLO=?",
      {codlo});
  if (!unit) {
    btnconsultaClick();
    return;
  }
  setValue("NOMECODLO", (*unit)["NOME"]);
  setValue("CODLO", (*unit)["CODLO"]);
}

void TFRMCONFIG::DBEMPRESAExit() {
  std::string empresa = FieldText("EMPRESA");
  if (empresa.empty()) return;
  auto entity = dm_.qrAtualiza.OpenOne(
      "SELECT EMPRESA, NOME AS NOME FROM TABEMPRESA WHERE EMPRESA=?", {QLocal.value("EMPRESA")});
  if (!entity) {
    BTNCONSULTAEMPRESAClick();
    return;
  }
  // Written only while a row is being inserted or edited, since setValue would otherwise start an
  // edit; the label is set either way.
  if (editing()) setValue("EMPRESA", (*entity)["EMPRESA"]);
  LABELEMPRESA = (*entity)["NOME"].asText();
}

void TFRMCONFIG::DBFORExit() {
  if (FieldText("CODIF").empty()) return;
  auto supplier = dm_.qrAtualiza.OpenOne("SELECT CODIF,NOME FROM DESFOR WHERE CODIF=?",
                                         {QLocal.value("CODIF")});
  if (!supplier) {
    BtnConsultaFORClick();
    return;
  }
  setValue("CODIF", (*supplier)["CODIF"]);
  FORNECEDOR = (*supplier)["NOME"].asText();
}

void TFRMCONFIG::dbcontaExit() {
  std::string conta = FieldText("CONTA");
  if (conta.empty()) return;
  std::string codlo = FieldText("CODLO");
  // The unit's first allocation by FICHA stands for the unit's company.
  auto allocation = dm_.qrAtualiza.OpenOne(
      "SELECT FICHA,EMPRESA FROM DESDIS WHERE CODLO =? ORDER BY FICHA", {codlo});
  std::string sql = "SELECT DESCON.CONTA,DESCON.BALCO,DESCON.RECUR FROM DESCON WHERE  CONTA=? ";
  db::Params params = {conta};
  if (allocation) {
    std::string fichaEmpresa = (*allocation)["EMPRESA"].asText();
    std::string empresa = FieldText("EMPRESA");
    // A mismatch is only a warning, and the account is then sought under the allocation's company,
    // not the typed one.
    if (fichaEmpresa != empresa)
      ui_.showMessage(message("A ficha " + (*allocation)["FICHA"].asText() + " da unidade " +
                                  codlo + " esta classificada na entidade " + fichaEmpresa +
                                  " diferente das demais fichas da unidade " + codlo +
                                  " que estão na entidade " + empresa +
                                  ". Entre no cadastro da ficha e verifique se a ficha está com "
                                  "a entidade contabil classificada corretamente!",
                              "Atenção", ui::Icon::Warning));
    sql += " AND EMPRESA=?";
    params.push_back((*allocation)["EMPRESA"]);
  }
  // When no account matches, the account pick-list opens.
  if (!dm_.qrAtualiza.OpenOne(sql, params)) BTNCONSULTA2Click();
}

bool TFRMCONFIG::lookup(const std::string& sql, const db::Params& params,
                        const std::string& indexFields) {
  // Open resets the pick-list's search and order before each query, so one form serves every
  // lookup.
  FrmLocalizaLocal.Open(sql, params, indexFields);
  ui_.showModal(FrmLocalizaLocal);
  return FrmLocalizaLocal.Chosen();
}

void TFRMCONFIG::btnconsultaClick() {
  // The chosen unit code is read back through the alias LOCAL.
  if (lookup("SELECT DISTINCT DESDIS.CODLO AS LOCAL,TABUNIDADE.NOME AS NOME  FROM DESDIS LEFT "
             "JOIN TABUNIDADE ON TABUNIDADE.CODLO=DESDIS.CODLO"))
    setValue("CODLO", FrmLocalizaLocal.cdsAux.value("LOCAL"));
  ActiveControl = "dblocal";
}

void TFRMCONFIG::BTNCONSULTAEMPRESAClick() {
  // The city hall's own company is left out of the choices, as BitBtn4Click also refuses it.
  if (lookup("SELECT EMPRESA, NOME AS NOME FROM TABEMPRESA WHERE EMPRESA NOT IN (SELECT EMPRESA "
             "FROM CADCLI)") &&
      editing())
    setValue("EMPRESA", FrmLocalizaLocal.cdsAux.value("EMPRESA"));
  ActiveControl = "DBEMPRESA";
}

void TFRMCONFIG::BtnConsultaFORClick() {
  // Suppliers are listed in order of name.
  if (lookup("SELECT CODIF, NOME,INSMF AS CNPJ FROM DESFOR", {}, "NOME")) {
    setValue("CODIF", FrmLocalizaLocal.cdsAux.value("CODIF"));
    FORNECEDOR = FrmLocalizaLocal.cdsAux.value("NOME").asText();
  }
  ActiveControl = "DBFOR";
}

void TFRMCONFIG::BTNCONSULTA2Click() {
  std::string empresa = FieldText("EMPRESA");
  if (empresa.empty()) {
    ui_.showMessage(
        message("Informe o codigo da Entidade a ser incorporada!", "Atencao", ui::Icon::Warning));
    ActiveControl = "DBEMPRESA";
    return;
  }
  // Clears a search left from an earlier use so the emptiness check below counts every account of
  // the company; Open does not clear the filter.
  FrmLocalizaLocal.cdsAux.setFiltered(false);
  FrmLocalizaLocal.cdsAux.setFilter("");
  // Only accounts whose detail has no DATA_ENCERRA are offered; the pick-list still opens after
  // the box when there are none.
  FrmLocalizaLocal.Open(
      "SELECT A.CONTAD, A.CONTA, B.EMPRESA ENTIDADE, A.BALCO_VELU, B.RECUR AS NOME FROM "
      "DESCON_DETALHE A INNER JOIN DESCON B ON B.CONTA = A.CONTA WHERE  A.DATA_ENCERRA IS NULL  "
      "AND EMPRESA=?",
      {QLocal.value("EMPRESA")});
  if (FrmLocalizaLocal.cdsAux.isEmpty())
    ui_.showMessage(message("Não foi encontrada nenhuma conta corrente para a entidade " + empresa +
                                "! Entre no modulo contas, na entidade " + empresa +
                                ", menu conta corrente e cadastre uma conta para essa entidade! ",
                            "Atenção", ui::Icon::Warning));
  ui_.showModal(FrmLocalizaLocal);
  if (FrmLocalizaLocal.Chosen()) {
    setValue("CONTA", FrmLocalizaLocal.cdsAux.value("CONTA"));
    const db::Value& contad = FrmLocalizaLocal.cdsAux.value("CONTAD");
    // No detail is written as NULL, never as 0.
    setValue("CONTAD", contad.isNull() || contad.asInt() == 0 ? db::Value() : contad);
  }
  ActiveControl = "dbconta";
}

}  // namespace incorpora::settings
