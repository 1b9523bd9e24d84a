/*
 * Sets one month of a file set beside the entity's books at that month's end and compares them.
 * Prepare records the folder, month and year, and optionally a file set that was already read and
 * checked. Load then checks the set, fills the four file-side datasets from it, finds the entity
 * from the set's unit, and opens the four books-side datasets with the entity and the month's last
 * day. It stores the comparison and its verdict. FormClose closes all eight datasets and clears
 * the result, and Load calls it first, so each load starts empty.
 */
#include "verification/frm_chek_inc.h"

#include <cstdio>
#include <filesystem>

#include "app/tdm.h"
#include "common/category_forms.h"
#include "common/dates.h"
#include "common/entity_situation.h"
#include "common/frm_aguarde_vista.h"
#include "interchange/file_set.h"
#include "interchange/file_set_checks.h"
#include "interchange/file_set_entity.h"
#include "interchange/file_set_folder.h"
#include "platform/dataset/packet.h"
#include "verification/books_checks.h"
#include "verification/comparison.h"
#include "verification/summary_report.h"

namespace incorpora::verification {

namespace {

// The entity's nonzero DESALD rows up to the given date, each with its month, its allocation's
// unit, function and category, and its decree's number and type; the parameters are the entity and
// then the date.
constexpr const char* kDesald =
    "SELECT DESALD.*,EXTRACT(MONTH FROM DESALD.DTLAN) MES,DESDIS.CATEC, DESDIS.CFPRO,DESDIS.CODLO, "
    "CADDECRETO.DECRETONUM, CADDECRETO.DECRETOTIPO FROM DESALD  INNER JOIN DESDIS ON "
    "DESDIS.FICHA=DESALD.FICHA   INNER JOIN CADDECRETO ON CADDECRETO.DECRETO = DESALD.DECRETO "
    "WHERE (DESDIS.EMPRESA=?) AND  DESALD.VALOR<>0 AND DESALD.DTLAN <= ? ";

// Two halves, one for non-extra revenue and one for extra revenue, each summed per allocation,
// code, account and name. Each half takes the entity and the date, so the parameters are entity,
// date, entity, date.
constexpr const char* kReceita =
    "SELECT  RECDIS.FICHA, RECTAB.CODRE, RECDIS.BALCO, RECTAB.NOMRE,SUM(RECEIT.VAREC)VAREC FROM "
    "RECEIT INNER JOIN RECDIS ON RECDIS.FICHA=RECEIT.FICHA INNER JOIN RECTAB ON "
    "RECTAB.CODRE=RECDIS.CODRE WHERE (RECDIS.EMPRESA=?) AND RECEIT.DTLAN<=? AND EXTRA='N'  "
    "GROUP BY 1,2,3,4 UNION SELECT  RECDIS.FICHA, RECTAB.CODRE, RECDIS.BALCO, RECTAB.NOMRE "
    ",SUM(RECEIT.VAREC) FROM RECEIT INNER JOIN RECDIS ON RECDIS.FICHA=RECEIT.FICHA INNER JOIN "
    "RECTAB ON RECTAB.CODRE=RECDIS.CODRE WHERE EXTRA='S' AND (RECDIS.EMPRESA=?) AND  "
    "RECEIT.DTLAN<=?  GROUP BY 1,2,3,4 ";

// The entity's budget and extra-budget commitments at the month's end, grouped as the screen
// shows them; the situation's parameters first, then the entity.
std::string Despesa() {
  return "SELECT DESDIS.EMPRESA,DESDIS.FICHA,DESDIS.CODLO, DESDIS.CFPRO,DESPES.CATEC,DESDIS.BALCO, "
         "SUM(A.VADEM) VADEM, SUM(A.VALIQ) VALIQ, SUM(A.VAPAG) VAPAG,SUM(A.VADEM-A.VAPAG) APAGAR "
         "FROM " +
         EntitySituation("F.EXTRA = 'N'") +
         "A INNER JOIN DESPES ON DESPES.PKEMP=A.PKEMP INNER JOIN DESDIS ON "
         "DESDIS.FICHA=DESPES.FICHA  WHERE (DESDIS.EMPRESA=?) AND   DESDIS.EXTRA='N' GROUP BY "
         "1,2,3,4,5,6";
}

// Follows Despesa for extra-budget allocations, adding the unit's name and dropping the liquidated
// sum. It takes the same parameter list that openRight builds.
std::string DespesaExtra() {
  return "SELECT DESDIS.FICHA,DESDIS.CODLO, DESDIS.CFPRO, DESPES.CATEC, DESDIS.BALCO , "
         "TABUNIDADE.NOME,SUM(A.VADEM) VADEM, SUM(A.VAPAG) VAPAG FROM " +
         EntitySituation("F.EXTRA = 'S'") +
         "A INNER JOIN DESPES ON DESPES.PKEMP=A.PKEMP  INNER JOIN DESDIS ON "
         "DESDIS.FICHA=DESPES.FICHA INNER JOIN TABUNIDADE ON TABUNIDADE.CODLO=DESDIS.CODLO WHERE  "
         "(DESDIS.EMPRESA=?) AND  DESDIS.EXTRA='S' GROUP BY 1,2,3,4,5,6";
}

// "+0": from the entity's allocations to their commitments, not through every commitment.
constexpr const char* kLastMonth =
    "SELECT MAX (EXTRACT(MONTH FROM DESPES.DATAE)) AS MES FROM DESPES INNER JOIN DESDIS ON "
    "DESDIS.FICHA+0=DESPES.FICHA WHERE (DESDIS.BALCO IS NULL OR DESDIS.BALCO NOT LIKE '3211%' ) "
    "AND "
    "DESPES.VADEM<>0 AND DESDIS.EMPRESA= ? AND EXTRACT(MONTH FROM DESPES.DATAE)<=?";

// Adds a named index, makes it current and moves to its first row.
void UseIndex(dataset::Dataset& ds, const std::string& name, const std::string& fields) {
  ds.addIndex({.name = name, .fields = fields, .descFields = {}});
  ds.setIndexName(name);
  ds.first();
}

}  // namespace

TFrmChekInc::TFrmChekInc(app::TDM& dm, ui::Port& ui) : dm_(dm), ui_(ui) {}

// A file set passed in counts as already checked; without one, Files reads the folder on first use
// and fileSetSound runs the checks.
void TFrmChekInc::Prepare(const std::string& folder, int month, int year,
                          std::shared_ptr<const interchange::FileSet> files) {
  folder_ = folder;
  month_ = month;
  year_ = year;
  files_ = std::move(files);
  checked_ = files_ != nullptr;
}

const interchange::FileSet& TFrmChekInc::Files() {
  // The folder is read only once; later calls reuse the same set until Prepare replaces it.
  if (!files_) files_ = interchange::FileSet::read(interchange::FileSetFolder(dm_.app(), folder_));
  return *files_;
}

dataset::Dataset& TFrmChekInc::Left(Pair pair) {
  switch (pair) {
    case Pair::Amendments:
      return Ent_Dotac;
    case Pair::Revenue:
      return Ent_Rec;
    case Pair::Budget:
      return Ent_Des;
    case Pair::Extra:
      // Extra falls out of the switch, so every pair reaches a return.
      break;
  }
  return Ent_Des_Extra;
}

dataset::Dataset& TFrmChekInc::Right(Pair pair) {
  switch (pair) {
    case Pair::Amendments:
      return cdsDesald;
    case Pair::Revenue:
      return cdsReceita;
    case Pair::Budget:
      return cdsDespesa;
    case Pair::Extra:
      break;
  }
  return cdsDespesaExtra;
}

void TFrmChekInc::FormShow() {
  if (Load()) btnprintClick();
}

// The order matters: loadLeft finds the entity that openRight needs, and both sides must be open
// before CompareAll runs.
bool TFrmChekInc::Load() {
  FormClose();
  empresa_.reset();
  if (!fileSetSound()) return false;
  TfrmAguardeVista wait(ui_);
  wait.Show();
  loadLeft();
  if (!empresa_) return false;
  openRight();
  Result = CompareAll(*this);
  Verdict = VerdictText(Result);
  return true;
}

// A set read from the folder goes through the run's own checks: a set the run would refuse is
// not compared either.
bool TFrmChekInc::fileSetSound() {
  // A set that was passed in, or that passed these checks before, is not checked again.
  if (checked_) return true;
  const interchange::FileSet& files = Files();
  interchange::FileSetExpectation expected{
      .fiscalYear = year_, .month = month_, .journalMonths = {month_}};
  interchange::ExpectEntity(dm_.Conexao.db(), files, expected);
  auto faults = interchange::CheckFileSet(files, expected);
  // A refused set leaves checked_ false, so the next Load checks the set again.
  checked_ = faults.empty();
  if (checked_) return true;
  ui::Message refused = warning(interchange::RefusalText(folder_, faults));
  refused.caption = "Verificação cancelada!";
  refused.icon = ui::Icon::Error;
  ui_.showMessage(refused);
  return false;
}

void TFrmChekInc::loadLeft() {
  const interchange::FileSet& files = Files();
  std::string m = std::to_string(month_);
  char dd[32];
  // Day and month are padded to two digits, so month 3 gives 31/03/ followed by the year.
  std::snprintf(dd, sizeof dd, "%02d/%02d/%d", LastDayOfMonth(month_, year_), month_, year_);
  files.load(Ent_Dotac, interchange::kAmendmentsFile, "DTLAN <='" + std::string(dd) + "' ");
  Ent_Dotac.setIndexFieldNames("MES;DECRETONUM;DECRETOTIPO;CATEC;CFPRO;VALOR");
  Ent_Dotac.first();
  // The 1723 codes stay off this side; the revenue comparison loads them separately and lists them
  // apart.
  files.load(Ent_Rec, interchange::kSummaryFile, "CODRE<>'' And CODRE<>'1723*' And Mes=" + m);
  UseIndex(Ent_Rec, "INDREC", "BALCO;CODRE;VAREC");
  files.load(Ent_Des, interchange::kSummaryFile,
             "BALCO='' AND CODLO<>'' AND  NOT(CODLO='99*') And Mes=" + m);
  UseIndex(Ent_Des, "INDDES", "CODLO;CATEC;CFPRO");
  std::string codlo = files.unit();

  // The entity is the settings row of the file's unit.
  empresa_.reset();
  // A missing settings row, or one whose EMPRESA is null, leaves empresa_ unset; Load then returns
  // false after this warning.
  std::optional<db::Row> config =
      dm_.qraux.OpenOne("SELECT * FROM CONFIG WHERE CODLO=?", {db::Value(codlo)});
  if (config && !(*config)["EMPRESA"].isNull()) empresa_ = (*config)["EMPRESA"].asInt();
  if (!empresa_) {
    ui_.showMessage(warning(
        "Não foi encontrado nas configurações de incorporação, uma configuração relacionada com "
        "a unidade " +
        codlo + " encontrada no arquivo de incorporação! Verifique as configurações!"));
    return;
  }
  // Once the entity is known, the budget side is refiltered to drop rows whose committed, paid and
  // to-pay amounts are all zero.
  Ent_Des.setFilter(
      "BALCO='' AND CODLO<>'' AND (VADEM_ACUMULADO <> 0 OR VAPAG_ACUMULADO<>0 OR APAGAR<>0) AND "
      "NOT(CODLO='99*') And Mes=" +
      m);
  // The named index is cleared so that the field list below takes effect.
  Ent_Des.setIndexName("");
  Ent_Des.setIndexFieldNames("CODLO;CFPRO;CATEC");
  Ent_Des.first();
  files.load(Ent_Des_Extra, interchange::kSummaryFile,
             "BALCO<>'' AND VAPAG_ACUMULADO <> 0 And Mes=" + m);
  UseIndex(Ent_Des_Extra, "INDDES", "BALCO");
}

void TFrmChekInc::openRight() {
  executionLevel_ = ReadExecutionLevel(dm_.Conexao.db());
  text::Date end{year_, month_, LastDayOfMonth(month_, year_)};
  db::Value e(*empresa_);
  // The parameters follow kDesald's placeholders: the entity, then the month's last day.
  open(cdsDesald, dspDesald_, kDesald, {e, end},
       "MES;DECRETO;DECRETONUM;DECRETOTIPO;CATEC;CFPRO;VALOR");
  open(cdsReceita, dspReceita_, kReceita, {e, end, e, end}, "");
  UseIndex(cdsReceita, "INDRC1", "BALCO;CODRE;VAREC");
  // The situation's parameters come first and the entity is appended last, matching the
  // placeholders of Despesa and DespesaExtra, which share this list.
  db::Params situation = EntitySituationParams(end, *empresa_);
  situation.push_back(e);
  open(cdsDespesa, dspDespesa_, Despesa(), situation, "");
  UseIndex(cdsDespesa, "INDDESP", "CODLO;CFPRO;CATEC");
  open(cdsDespesaExtra, dspDespesaExtra_, DespesaExtra(), situation, "");
  UseIndex(cdsDespesaExtra, "INDDESP", "BALCO");
}

void TFrmChekInc::open(dataset::Dataset& ds, std::unique_ptr<dataset::Provider>& dsp,
                       const std::string& sql, const db::Params& params,
                       const std::string& indexFields) {
  // The provider pointer owns the provider; each call replaces it, and the dataset is pointed at
  // the new one.
  dsp = std::make_unique<dataset::Provider>(dm_.Conexao.db(), sql);
  dsp->params = params;
  ds.setProvider(dsp.get());
  // The dataset is closed and its indexes are cleared before reopening, so no index from an
  // earlier query applies to the new rows; the requested fields are set only after opening.
  ds.close();
  ds.clearIndexes();
  ds.setIndexFieldNames("");
  ds.open();
  ds.setIndexFieldNames(indexFields);
  ds.first();
}

void TFrmChekInc::btnprintClick() {
  // Without an entity the query runs for company 0.
  std::int64_t empresa = empresa_.value_or(0);
  std::optional<db::Row> row = dm_.qraux.OpenOne(kLastMonth, {empresa, month_});
  std::string last = row && !(*row)["MES"].isNull() ? (*row)["MES"].asText() : "";
  // MES is compared as text; with no qualifying commitments it is empty, and the warning then ends
  // with "até o mês de " followed by nothing.
  if (last != std::to_string(month_)) {
    ui_.showMessage(warning("O mês " + std::to_string(month_) +
                            " ainda não foi incorporado! Portanto as informações mostradas como "
                            "incorporadas na Prefeitura correspondem ao total incorporado apenas "
                            "até o mês de " +
                            last + " ocasionando diferenças!"));
  }
  preview(last);
}

void TFrmChekInc::preview(const std::string& lastMonth) {
  SummaryHeader header{.client = dm_.ClientText("CLNT1"),
                       .address = dm_.ClientText("END_CGC"),
                       .year = dm_.ClientText("ANO"),
                       .logo = dm_.ClientText("LOGO"),
                       .PPTIT = "INFORMAÇÕES ACUMULADAS ATÉ O MÊS DE " + lastMonth};
  if (empresa_) {
    std::optional<db::Row> entity = dm_.qraux.OpenOne(
        "select nome,empresa from tabempresa where empresa=?", {db::Value(*empresa_)});
    if (entity)
      header.ppentidade = "ENTIDADE:" + std::to_string(*empresa_) + "-" +
                          ((*entity)["NOME"].isNull() ? "" : (*entity)["NOME"].asText());
  }
  // The budget dataset is rewound before the report reads it.
  cdsDespesa.first();
  ui_.previewReport(SummaryReport(header, *this));
}

void TFrmChekInc::BitBtn1Click() {
  FormClose();
  ModalResult = ui::Answer::Ok;
}

void TFrmChekInc::FormClose() {
  // Closing every pair closes all eight datasets.
  for (Pair pair : {Pair::Amendments, Pair::Revenue, Pair::Budget, Pair::Extra}) {
    Left(pair).close();
    Right(pair).close();
  }
  Verdict.clear();
  Result = {};
}

void TFrmChekInc::Follow(Pair pair) {
  if (RightOpen()) FollowRow(pair, Left(pair), Right(pair));
}

bool TFrmChekInc::Marked(Pair pair, int recNo) {
  dataset::Dataset& right = Right(pair);
  // Row numbers are 1-based, and any out-of-range number is not marked; the books row is restored
  // afterwards, so the grid's position does not change.
  if (!RightOpen() || recNo < 1 || recNo > right.recordCount()) return false;
  int current = right.recNo();
  right.setRecNo(recNo);
  bool marked = RowsMatch(pair, Left(pair), right);
  right.setRecNo(current);
  return marked;
}

ui::Message TFrmChekInc::warning(std::string text) const {
  ui::Message message;
  message.text = std::move(text);
  message.caption = "Atenção";
  message.icon = ui::Icon::Warning;
  message.buttons = ui::Buttons::Ok;
  return message;
}

}  // namespace incorpora::verification
