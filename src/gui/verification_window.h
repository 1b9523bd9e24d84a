#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "gui/form_dialog.h"
#include "verification/frm_chek_inc.h"

namespace incorpora::gui {

class QtUi;

// The verification screen's window: four pairs of grids, the file set's on the left and the
// city hall's on the right; the right grid follows the left one and marks its matching rows.
class VerificationWindow : public FormDialog {
  Q_OBJECT

 public:
  VerificationWindow(verification::TFrmChekInc& form, QWidget* parent = nullptr);

  std::array<QTableWidget*, 4> left;
  std::array<QTableWidget*, 4> right;
  QListWidget* differences = nullptr;
  QLabel* verdict;
  QPushButton* btnprint;
  QPushButton* BitBtn1;

 protected:
  void fromForm() override;
  void reject() override;

 private:
  QWidget* pairRow(verification::Pair pair);
  void leftMoved(verification::Pair pair);
  void paintMarks(verification::Pair pair);

  verification::TFrmChekInc& form_;
};

// Lets the Qt ui show the verification screen by its name.
void registerVerificationView(QtUi& ui);

}  // namespace incorpora::gui
