/*
 * Writes the small test ledger through a borrowed connection: registers first, then allocations,
 * commitments, liquidations, installments with payment orders, and amendments. Later calls refer
 * to rows made by addRegisters, such as company 1, supplier 1, account C1 and decree 1, so
 * addRegisters must run first. Dates come in as YYYY-MM-DD text and amounts as decimal text. Both
 * are converted to typed values before binding.
 */
#include "ledger.h"

namespace incorpora::testing {
namespace {

// "YYYY-MM-DD"
db::Value day(const char* iso) {
  // Reads fixed positions only, so the input must be exactly YYYY-MM-DD; other text makes
  // std::stoi throw or yields wrong fields.
  std::string t(iso);
  return text::Date{std::stoi(t.substr(0, 4)), std::stoi(t.substr(5, 2)),
                    std::stoi(t.substr(8, 2))};
}

db::Value money(const char* amount) { return text::Currency::parse(amount); }

}  // namespace

Ledger::Ledger(db::Connection& conn) : conn_(conn) {}

void Ledger::addRegisters() {
  conn_.execute("INSERT INTO TABEMPRESA (EMPRESA, NOME) VALUES (1, 'PREFEITURA')");
  conn_.execute("INSERT INTO TABPODER (PODER, NOME) VALUES ('01', 'LEGISLATIVO')");
  conn_.execute("INSERT INTO TABORGAO (PODER, ORGAO, NOME) VALUES ('01', '01', 'CAMARA')");
  conn_.execute(
      "INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME) VALUES ('01','01','00','CAMARA')");
  conn_.execute("INSERT INTO DESFOR (CODIF, NOME) VALUES (1, 'FORNECEDOR')");
  conn_.execute("INSERT INTO DESCON (CONTA, EMPRESA) VALUES ('C1', 1)");
  conn_.execute("INSERT INTO DESCON_DETALHE (CONTAD, CONTA, BALCO_VELU) VALUES (1, 'C1', '111')");
  conn_.execute("INSERT INTO RECTAB (CODRE, NOMRE) VALUES ('1321.00.1.1.01', 'RENDIMENTOS')");
  conn_.execute("INSERT INTO RECDIS (FICHA, EMPRESA, CODRE) VALUES (1, 1, '1321.00.1.1.01')");
  conn_.execute("INSERT INTO CADDECRETO (DECRETO, DECRETONUM, DECRETOTIPO) VALUES (1, 10, 'S')");
}

void Ledger::addAllocation(int ficha, const char* dotac, const char* extra) {
  // Every allocation gets the same unit, function and economic codes; only the number, budget and
  // EXTRA flag vary.
  conn_.execute(
      "INSERT INTO DESDIS (FICHA, EMPRESA, CODLO, CFPRO, CATEC, DOTAC, EXTRA) "
      "VALUES (?, 1, '010100', '01.031.0001.2001', '3.3.90.30.00', ?, ?)",
      {ficha, money(dotac), extra});
}

int Ledger::commit(int ficha, const char* date, const char* amount, const char* tpem, int pkempa) {
  // A pkempa of 0 binds NULL, so the commitment refers to no earlier one. PKEMP is left to the
  // database and read back through RETURNING.
  auto result = conn_.execute(
      "INSERT INTO DESPES (FICHA, CODIF, DATAE, VADEM, TPEM, PKEMPA, CATEGORIA, GRUPO, "
      "MODALIDADE, ELEMENTO, DESDOBRO) VALUES (?, 1, ?, ?, ?, ?, '3', '3', '90', '30', '01') "
      "RETURNING PKEMP",
      {ficha, day(date), money(amount), tpem, pkempa ? db::Value(pkempa) : db::Value()});
  return static_cast<int>((*result.returned)[0].asInt());
}

void Ledger::liquidate(int pkemp, int numsub, const char* date, const char* amount, int numsuba) {
  // With numsuba set, the row annuls that liquidation and ANULA repeats the amount. Without it,
  // NUMSUBA is NULL and ANULA is 0.
  conn_.execute(
      "INSERT INTO VIEWLIQ (PKEMP, NUMSUB, NUMSUBA, DATAE, VADEM, ANULA) VALUES (?, ?, ?, ?, ?, ?)",
      {pkemp, numsub, numsuba ? db::Value(numsuba) : db::Value(), day(date), money(amount),
       numsuba ? money(amount) : db::Value(0)});
}

void Ledger::pay(int pkemp, int numsub, const char* date, const char* amount, bool paid) {
  // numsub is bound twice, as NUMSUB and as PARCELA, while NUMLIQ is always 1.
  conn_.execute(
      "INSERT INTO DESSUB (PKEMP, NUMSUB, NUMLIQ, PARCELA, DATAE, VADEM) VALUES (?, ?, 1, ?, ?, ?)",
      {pkemp, numsub, numsub, day(date), money(amount)});
  // ORDPG 0 lets the database number the order. An unpaid order gets no DTPAG and COMP 'N'.
  auto order = conn_.execute(
      "INSERT INTO ORDPAG (ORDPG, CODIF, EMPRESA, DATAE, DTPAG, VALOR, COMP) "
      "VALUES (0, 1, 1, ?, ?, ?, ?) RETURNING ORDPG",
      {day(date), paid ? day(date) : db::Value(), money(amount), paid ? "S" : "N"});
  // Links the returned order number to the commitment installment just written.
  conn_.execute("INSERT INTO SUBORD (ORDPG, PKEMP, NUMSUB, COMP) VALUES (?, ?, ?, 'N')",
                {(*order.returned)[0], pkemp, numsub});
}

void Ledger::amend(int ficha, const char* date, const char* amount, int kind) {
  // NLANC 0 lets the database number the entry. Decree 1 comes from addRegisters, and kind goes
  // into IE.
  conn_.execute(
      "INSERT INTO DESALD (NLANC, DECRETO, FICHA, DTLAN, IE, VALOR) VALUES (0, 1, ?, ?, ?, ?)",
      {ficha, day(date), kind, money(amount)});
}

}  // namespace incorpora::testing
