/*
 * Turns one Books into INSERT rows queued on a BatchWriter, one helper per family of tables, run
 * in a fixed order by writeRegisters. Values come straight from the Books fields, with literals
 * for the columns the scenario never varies. Rows that several items share (organs, chart groups,
 * revenue codes) are tracked in local sets so each is queued once. orNull turns an empty text or a
 * zero into NULL for optional columns.
 */
#include <set>

#include "scenario/books_writer.h"

namespace incorpora::scenario {
namespace {

// Optional text columns get NULL for an empty string, as with an allocation whose catec is empty.
db::Value orNull(const std::string& text) { return text.empty() ? db::Value() : db::Value(text); }
// Optional numbers get NULL for zero, the value that means none in fields such as extraRegister.
db::Value orNull(int number) { return number == 0 ? db::Value() : db::Value(number); }

void writeCompanies(const Scenario& scenario, const Books& books, BatchWriter& out) {
  for (const Company& company : books.companies) {
    out.insert("INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (?, ?, ?)",
               {company.code, company.name, company.type});
  }
  // TABEMPRESA.TIPO "1" marks the city hall; it picks the first CGC and PRE values below, and any
  // other type gets the second pair.
  bool cityHall = books.owner.type == "1";
  // MEXER takes the scenario year as text, and the address number is 100 times the owner's code,
  // so code 2 gives "RUA PRINCIPAL, 200".
  out.insert(
      "INSERT INTO CADCLI (EMPRESA, MEXER, EST, CID, ENDERE, CGC, CLNT1, PRE, PREN, "
      "NIVEL_RECEITA, PCASP, BLOQBANCO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 8, 'S', 'N')",
      {books.owner.code, std::to_string(scenario.options.year), scenario.state, scenario.city,
       "RUA PRINCIPAL, " + std::to_string(100 * books.owner.code),
       cityHall ? "11.111.111/0001-11" : "22.222.222/0001-22", books.clientName,
       cityHall ? "Prefeito Municipal" : "Presidente da Câmara", books.head});
  out.insert("INSERT INTO PARAMORC (EMPRESA, EXECUCAO) VALUES (?, ?)",
             {books.owner.code, books.execution});
  for (const char* parameter : {"RECEITA_DETALHE", "CTA_PAG_DESCO"}) {
    out.insert("INSERT INTO CONFIG_VELU (MODULO, PARAMETRO, VALOR) VALUES ('CONTAS', ?, 'S')",
               {parameter});
  }
}

void writeUnits(const Books& books, BatchWriter& out) {
  const char* powers[][2] = {
      {"01", "LEGISLATIVO"}, {"02", "EXECUTIVO"}, {"99", "EXTRA-ORÇAMENTÁRIA"}};
  for (const auto& power : powers) {
    out.insert("INSERT INTO TABPODER (PODER, NOME) VALUES (?, ?)", {power[0], power[1]});
  }
  // A codlo is PPOOUU, so its first four characters name the organ, and the set queues each organ
  // once even when several units share it. For "020301" the organ is "0203", with PODER "02",
  // ORGAO "03" and name "ÓRGÃO 0203".
  std::set<std::string> organs;
  for (const Unit& unit : books.units) {
    std::string organ = unit.codlo.substr(0, 4);
    if (organs.insert(organ).second) {
      out.insert("INSERT INTO TABORGAO (PODER, ORGAO, NOME) VALUES (?, ?, ?)",
                 {organ.substr(0, 2), organ.substr(2, 2), "ÓRGÃO " + organ});
    }
    out.insert("INSERT INTO TABUNIDADE (CODLO, NOME) VALUES (?, ?)", {unit.codlo, unit.name});
  }
}

void writeGroupsSuppliersAndAccounts(const Books& books, BatchWriter& out) {
  const char* sources[][2] = {
      {"01", "TESOURO"}, {"02", "TRANSFERÊNCIAS ESTADUAIS"}, {"05", "TRANSFERÊNCIAS FEDERAIS"}};
  for (const auto& source : sources) {
    out.insert("INSERT INTO FONGRUPO (FONGRUPO, NOME) VALUES (?, ?)", {source[0], source[1]});
  }
  const char* links[][3] = {
      {"110", "000", "GERAL"}, {"110", "001", "PRÓPRIOS"}, {"001", "001", "LIVRE"}};
  for (const auto& link : links) {
    out.insert("INSERT INTO VINCODIGO (VINGRUPO, VINCODIGO, NOME) VALUES (?, ?, ?)",
               {link[0], link[1], link[2]});
  }
  // CODIF is the position plus one, matching suppliers indexed by CODIF - 1; INSMF counts up from
  // 10000000, so the third supplier gets CODIF 3 and "10000002/0001-00".
  for (std::size_t i = 0; i < books.suppliers.size(); ++i) {
    out.insert(
        "INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (?, ?, ?)",
        {static_cast<int>(i + 1), books.suppliers[i], std::to_string(10'000'000 + i) + "/0001-00"});
  }
  for (const BankAccount& account : books.accounts) {
    out.insert(
        "INSERT INTO DESCON (CONTA, BALCO, RECUR, BANCO, TIPO, EMPRESA) "
        "VALUES (?, ?, ?, '001', 'M', ?)",
        {account.number, account.balco, account.name, account.company});
    out.insert("INSERT INTO DESCON_DETALHE (CONTAD, CONTA, BALCO_VELU) VALUES (?, ?, ?)",
               {account.detail, account.number, account.balco});
    // A nonzero closedDetail adds a second detail row for the same account, closed on 2010-12-31
    // under a fixed BALCO_VELU; with zero the account keeps only its open detail.
    if (account.closedDetail != 0) {
      out.insert(
          "INSERT INTO DESCON_DETALHE (CONTAD, CONTA, BALCO_VELU, DATA_ENCERRA) "
          "VALUES (?, ?, '111119', ?)",
          {account.closedDetail, account.number, Date{2010, 12, 31}});
    }
  }
}

void writeCharts(const Books& books, BatchWriter& out) {
  std::set<std::string> groups;
  std::set<std::pair<std::string, int>> accounts;
  for (const ExtraRegister& reg : books.extraRegisters) {
    // Each register's BALCO is grouped under its first four characters plus "00", so "113510"
    // falls under "113500", which reaches CONPLA once.
    std::string group = reg.balco.substr(0, 4) + "00";
    if (groups.insert(group).second) {
      out.insert("INSERT INTO CONPLA (BALCO, TIP, D_C, TITCO) VALUES (?, '3', 'D', ?)",
                 {group, "GRUPO " + group});
    }
    // CONPLA_VELU is deduplicated on BALCO and company together, so one BALCO used by two
    // companies gets a row for each, titled by the first register met.
    if (accounts.insert({reg.balco, reg.company}).second) {
      out.insert(
          "INSERT INTO CONPLA_VELU (BALCO, EMPRESA, TIP, D_C, TITCO) VALUES (?, ?, '3', 'D', ?)",
          {reg.balco, reg.company, reg.description});
    }
  }
  // Chart accounts get one row per item with no deduplication; USUARIO is "T" for a user-created
  // account and "N" otherwise.
  for (const ChartAccount& account : books.chart) {
    out.insert(
        "INSERT INTO CONPLA_TCE (BALCO, TITCO, NIVEL, D_C, ESCRITURA, USUARIO) "
        "VALUES (?, ?, 7, 'D', 'S', ?)",
        {account.balco, account.title, account.userCreated ? "T" : "N"});
  }
}

void writeBudget(const Books& books, BatchWriter& out) {
  for (const ExtraRegister& reg : books.extraRegisters) {
    out.insert(
        "INSERT INTO EXTRA (EXTRA, EMPRESA, BALCO, BALCO_TCE, VINGRUPO, VINCODIGO, "
        "DESCRICAO) VALUES (?, ?, ?, ?, '110', '000', ?)",
        {reg.number, reg.company, reg.balco, orNull(reg.balcoTce), reg.description});
  }
  // The decree's date fills both DTLAN and DTLEI, and its history is "DECRETO " followed by its
  // number.
  for (const Decree& decree : books.decrees) {
    out.insert(
        "INSERT INTO CADDECRETO (DECRETO, DECRETONUM, DECRETOTIPO, DTLAN, HISTORICO, LEI, "
        "DTLEI) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {decree.key, decree.number, decree.type, decree.date,
         "DECRETO " + std::to_string(decree.number), decree.law, decree.date});
  }
  for (const Allocation& a : books.allocations) {
    // PROJATIV and ACAO are cut from cfpro at offset 12 (one character) and offset 13 (three), and
    // are NULL when cfpro is empty. TIPO is "2" for extra-budget and "1" for budget; RESTOS is "S"
    // only when BALCO starts with "3211"; RPROC is NULL for an unmarked carried-over allocation or
    // an empty processed value.
    out.insert(
        "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, CFPRO, PROJATIV, ACAO, CATEC, DOTAC, VINGRUPO, "
        "VINCODIGO, FONINDUSO, FONGRUPO, FONCODIGO, ESFERA, TIPO, BALCO, BALCO_TCE, EXTRA, "
        "FICHA_EXTRA, RESTOS, RPROC) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?)",
        {a.ficha,
         a.company,
         a.codlo,
         orNull(a.cfpro),
         a.cfpro.empty() ? db::Value() : db::Value(a.cfpro.substr(12, 1)),
         a.cfpro.empty() ? db::Value() : db::Value(a.cfpro.substr(13, 3)),
         orNull(a.catec),
         a.budget,
         a.vingrupo,
         a.vincodigo,
         a.foninduso,
         a.fongrupo,
         a.foncodigo,
         a.esfera,
         a.extra ? "2" : "1",
         orNull(a.balco),
         orNull(a.balcoTce),
         a.extra ? "S" : "N",
         orNull(a.extraRegister),
         a.balco.starts_with("3211") ? "S" : "N",
         orNull(a.unmarked ? std::string() : a.processed)});
    // Every allocation also gets a DESORC row repeating its budget as DOTAC.
    out.insert("INSERT INTO DESORC (FICHA, DOTAC) VALUES (?, ?)", {a.ficha, a.budget});
  }
  for (const Amendment& amendment : books.amendments) {
    out.insert(
        "INSERT INTO DESALD (NLANC, DECRETO, FICHA, DTLAN, IE, VALOR) VALUES (?, ?, ?, ?, ?, ?)",
        {amendment.key, amendment.decree, amendment.ficha, amendment.date, amendment.kind,
         amendment.value});
  }
  std::set<std::string> codes;
  for (const RevenueAllocation& r : books.revenueAllocations) {
    // RECTAB gets each revenue code once, named by the first allocation that carries it, while
    // RECDIS below gets a row for every revenue allocation with fixed link and source values.
    if (codes.insert(r.code).second) {
      out.insert("INSERT INTO RECTAB (CODRE, NOMRE, NIVEL) VALUES (?, ?, 7)", {r.code, r.name});
    }
    out.insert(
        "INSERT INTO RECDIS (FICHA, EMPRESA, CODRE, EXTRA, BALCO, BALCO_TCE, VINGRUPO, "
        "VINCODIGO, FONINDUSO, FONGRUPO, FONCODIGO, TOTOR, FICHA_EXTRA) "
        "VALUES (?, ?, ?, ?, ?, ?, '110', '000', 1, '01', '110', ?, ?)",
        {r.ficha, r.company, r.code, r.extra ? "S" : "N", orNull(r.balco), orNull(r.balcoTce),
         r.estimate, orNull(r.extraRegister)});
  }
}

}  // namespace

void writeRegisters(const Scenario& scenario, const Books& books, BatchWriter& out) {
  writeCompanies(scenario, books, out);
  writeUnits(books, out);
  writeGroupsSuppliersAndAccounts(books, out);
  writeCharts(books, out);
  writeBudget(books, out);
}

}  // namespace incorpora::scenario
