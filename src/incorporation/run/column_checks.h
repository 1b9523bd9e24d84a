#pragma once

#include "platform/dataset/dataset.h"
#include "platform/ui/port.h"

namespace incorpora::incorporation {

// Files written by an older generator lack columns. Without QUANTAS the person is told of the
// version conflict and the step goes on (a later read of the column then fails).
void CheckQuantas(ui::Port& ui, const dataset::Dataset& file);
// Without LIQ_ACUMULADO the person is told, and the error goes on to end the run.
void CheckLiqAcumulado(ui::Port& ui, const dataset::Dataset& file);

}  // namespace incorpora::incorporation
