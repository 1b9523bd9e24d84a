#pragma once

#include <string>

#include "platform/report/document.h"

namespace incorpora::verification {

class TFrmChekInc;

// The heading of the summary report: the client's lines and logo and the screen's two labels.
struct SummaryHeader {
  std::string client{};
  std::string address{};
  std::string year{};
  std::string logo{};  // picture bytes
  std::string PPTIT = "DADOS ACUMULADOS ATÉ O MÊS";
  std::string ppentidade{};
};

// "RESUMO DA INCOPORAÇÃO": four pairs side by side, file set left and city hall right, each
// block with its rows, groups and totals, over as many A4 pages as they need (previewed at the
// page's width).
report::Document SummaryReport(const SummaryHeader& header, TFrmChekInc& form);

}  // namespace incorpora::verification
