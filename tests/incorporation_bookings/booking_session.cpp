/*
 * Opens the installation's program and data module, builds the form's datasets, and makes the
 * booking context for company 2 named after its TABEMPRESA name; the destructor drops the context
 * and datasets before closing the data module's connection.
 */
#include "booking_session.h"

namespace incorpora::testing {

BookingSession::BookingSession(ui::Port& ui, const std::filesystem::path& installation)
    : app_(ui, app::Installation{installation, "incorpora"}) {
  dm_ = std::make_unique<app::TDM>(app_);
  dm_->DataModuleCreate();
  datasets_ = std::make_unique<incorporation::IncorporationDatasets>(*dm_);
  auto name = dm_->qrAtualiza.OpenOne("SELECT NOME FROM TABEMPRESA WHERE EMPRESA = 2");
  context_.reset(new incorporation::BookingContext{
      *dm_, ui, *datasets_, incorporation::EntityCode{2}, "INCORPORAÇÃO/" + (*name)[0].asText()});
}

BookingSession::~BookingSession() {
  context_.reset();
  datasets_.reset();
  if (dm_) dm_->Conexao.Close();
}

}  // namespace incorpora::testing
