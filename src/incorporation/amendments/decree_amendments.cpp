#include "incorporation/amendments/decree_amendments.h"

#include <stdexcept>
#include <string>

#include "app/tdm.h"
#include "common/amendment_rules.h"
#include "common/category_forms.h"
#include "common/shared_rows.h"
#include "incorporation/amendments/amendment_booking.h"
#include "incorporation/amendments/amendment_messages.h"
#include "incorporation/budget/allocation_search.h"
#include "incorporation/run/column_checks.h"
#include "incorporation/writing/incorporation_datasets.h"
#include "interchange/file_set.h"
#include "interchange/file_set_reader.h"
#include "platform/db/transaction.h"

namespace incorpora::incorporation {

namespace {

using dataset::Dataset;

std::vector<SearchStep> amendmentSteps(const std::string& category, int QUANTAS) {
  using enum Group;
  if (QUANTAS == 0) return {{category, false, {}}};
  return {{category, false, {Link, Source, Budget}},
          {category, false, {Source, Sphere, Budget}},
          {category, false, {Source, Budget}},
          {category, false, {SourceGroup, Sphere, Budget}},
          {category, false, {SourceGroup, Budget}},
          {category, false, {Sphere, Budget}},
          {category, false, {Budget}}};
}

// The city hall's allocation of an amendment line, among the entity's own allocations only.
std::optional<std::int64_t> matchAmendmentAllocation(BookingContext& ctx,
                                                     const EntityAllocation& line,
                                                     const std::string& category) {
  Cascade own{"SELECT FICHA FROM DESDIS WHERE CODLO = ? AND CFPRO = ? AND EMPRESA + 0 = ?",
              {line.CODLO, line.CFPRO, ctx.entity.number()},
              " ORDER BY FICHA + 0",
              amendmentSteps(category, line.QUANTAS),
              "dotação",
              {},
              {},
              {}};
  auto rows = runCascade(ctx.dm.Conexao.db(), &ctx.ui, own, line, ctx.entity);
  if (rows.empty()) return std::nullopt;
  return rows.front().front().asInt();
}

class DecreeLoop {
 public:
  DecreeLoop(BookingContext& ctx, RunContext& run, ProgressBar& bar)
      : ctx_(ctx), ds_(ctx.datasets), run_(run), bar_(bar) {}

  void run() {
    run_.files->load(decrees_, interchange::kDecreeFile, " DTLAN<='" + run_.MonthEndText + "'");
    run_.files->load(lines_, interchange::kAmendmentsFile, {}, "VALOR", true);
    bar_.Max = decrees_.recordCount();
    for (decrees_.first(); !decrees_.eof(); decrees_.next()) {
      run_.checkCancel();
      decree();
    }
    bar_.Position = bar_.Max;
  }

 private:
  void decree() {
    const std::string number = decrees_.value("DECRETONUM").asText();
    run_.status("Decreto:" + number);
    bool isNew = false;
    const std::int64_t decreto = decreeKey(isNew);
    lines_.setFilter("DECRETO=" + decrees_.value("DECRETO").asText());
    lines_.setFiltered(true);
    lines_.first();
    CheckQuantas(ctx_.ui, lines_);
    const bool present = !isNew && alreadyPresent(decreto);
    if (!present && ctx_.ui.showMessage(includeInDecree(number)) != ui::Answer::Yes) return;
    for (lines_.first(); !lines_.eof(); lines_.next()) {
      line(decreto, number, present);
      bar_.Position = lines_.recNo();
    }
  }

  // The city hall's decree of the file's number and kind; a new one when it has none (isNew).
  // Entities share decrees: another run must not look for the same one meanwhile.
  std::int64_t decreeKey(bool& isNew) {
    db::Transaction scope(ctx_.dm.Conexao.db());
    LockSharedRegisters(ctx_.dm.Conexao.db());
    ds_.open(ds_.cdsCadDecreto, "WHERE DECRETONUM = ? AND DECRETOTIPO = ?",
             {decrees_.value("DECRETONUM"), decrees_.value("DECRETOTIPO")});
    isNew = ds_.cdsCadDecreto.isEmpty();
    const std::int64_t decreto =
        isNew ? createDecree() : ds_.cdsCadDecreto.value("DECRETO").asInt();
    scope.commit();
    return decreto;
  }

  // The decree gets the next free key and is written at once: it stays whatever the answers.
  std::int64_t createDecree() {
    Dataset& cds = ds_.cdsCadDecreto;
    auto next =
        ctx_.dm.qrAtualiza.OpenOne("select coalesce(max(decreto)+1, 1) as valor from caddecreto");
    cds.append();
    cds.setValue("DECRETO", (*next)[0]);
    for (const char* name : {"DECRETONUM", "DECRETOTIPO", "DTLAN", "HISTORICO", "LEI", "DTLEI"})
      cds.setValue(name, decrees_.value(name));
    cds.post();
    const std::string number = decrees_.value("DECRETONUM").asText();
    if (cds.applyUpdates(0) > 0) {
      cds.cancelUpdates();
      throw std::runtime_error("O Decreto de Nº" + number + " não pôde ser gravado na Prefeitura.");
    }
    auto row = ctx_.dm.qrAtualiza.OpenOne(
        "SELECT FIRST 1 DECRETO FROM CADDECRETO WHERE DECRETONUM = ? AND DECRETOTIPO = ? ",
        {decrees_.value("DECRETONUM"), decrees_.value("DECRETOTIPO")});
    return (*row)[0].asInt();
  }

  // Whether some line of the decree is already at the city hall: written by an earlier run, or
  // typed there for the same allocation characteristics and kind under this decree.
  bool alreadyPresent(std::int64_t decreto) {
    const std::int64_t empresa = run_.entity.number();
    for (lines_.first(); !lines_.eof(); lines_.next()) {
      auto found = ctx_.dm.qrAtualiza.OpenOne(
          "SELECT FIRST 1 1 FROM DESDIS D JOIN DESALD A ON A.FICHA = D.FICHA + 0 WHERE D.EMPRESA = "
          "? "
          "AND (A.DESALD_INCORPA = ? OR (A.DECRETO = ? AND D.CATEC = ? AND D.CFPRO = ? AND A.IE = "
          "? AND D.CODLO IN (?, ?)))",
          {empresa, lines_.value("NLANC"), decreto, lines_.value("CATEC"), lines_.value("CFPRO"),
           lines_.value("IE").asInt(), lines_.value("CODLO"), run_.codlo});
      if (found) return true;
    }
    return false;
  }

  // Kinds 2 and 3 are listed for manual entry at the end of the run; 4 and 5 are left out.
  void line(std::int64_t decreto, const std::string& number, bool present) {
    const int ie = static_cast<int>(lines_.value("IE").asInt());
    if (!AmendmentIncorporated(lines_.value("CATEC").asText(), ie)) return;
    const EntityAllocation a = entityAllocation(lines_);
    // Compared as the element at level "M", as the full category otherwise.
    const std::string category = categoryForms(a.CATEC, run_.ExecutionLevel).CategoryFull;
    auto ficha = matchAmendmentAllocation(ctx_, a, category);
    if (!ficha) {
      if (ctx_.ui.showMessage(amendmentAllocationMissing(a, category, present)) != ui::Answer::Yes)
        throw RunCancelled{};
      return;
    }
    GERAALTDO(ctx_, {lines_.value("NLANC").asInt(), *ficha, lines_.value("DTLAN").asDate(),
                     lines_.value("VALOR").asCurrency(), ie, decreto, number});
  }

  BookingContext& ctx_;
  IncorporationDatasets& ds_;
  RunContext& run_;
  ProgressBar& bar_;
  Dataset decrees_;
  Dataset lines_;
};

}  // namespace

void incorporateDecrees(BookingContext& ctx, RunContext& run, ProgressBar& BAR3) {
  DecreeLoop(ctx, run, BAR3).run();
}

}  // namespace incorpora::incorporation
