/*
 * Fills the current DESPES dataset row as an AN annulment of commitment a.annulled. It copies that
 * commitment's classification columns when its row exists, and sets fixed event codes, the negated
 * value as VADEM and ANULA, the date as both DATAE and VENCI, and the history. The caller appends
 * or edits the row first and posts it afterwards.
 */
#include "incorporation/annulment_commitment.h"

#include "app/tdm.h"
#include "platform/dataset/dataset.h"

namespace incorpora::incorporation {

void fillAnnulmentCommitment(app::TDM& dm, dataset::Dataset& cds, const AnnulmentCommitment& a) {
  cds.setValue("TPEM", "AN");
  cds.setValue("INCORPORADO", "A");
  // Without the origin row, the classification columns keep whatever values the row already held.
  if (auto origin = dm.qrAtualiza.OpenOne(
          "SELECT VINGRUPO,VINCODIGO,CATEGORIA,GRUPO,MODALIDADE,ELEMENTO,DESDOBRO,TIPO,ANO_RESTO "
          "FROM DESPES WHERE PKEMP=?",
          {a.annulled})) {
    for (const char* column : {"VINGRUPO", "VINCODIGO", "CATEGORIA", "GRUPO", "MODALIDADE",
                               "ELEMENTO", "DESDOBRO", "TIPO", "ANO_RESTO"})
      cds.setValue(column, (*origin)[column]);
  }
  cds.setValue("EVGRUPO", "001");
  cds.setValue("EVCODIGO", "001");
  cds.setValue("FICHA", a.ficha);
  cds.setValue("VADEM", -a.value);
  cds.setValue("ANULA", -a.value);
  cds.setValue("SUBEM", 0);
  cds.setValue("CODIF", a.codif);
  cds.setValue("DATAE", a.date);
  cds.setValue("VENCI", a.date);
  cds.setValue("VAPAG", 0);
  cds.setValue("LICIT", "DISPENSA");
  cds.setValue("PRODU", a.history);
}

}  // namespace incorpora::incorporation
