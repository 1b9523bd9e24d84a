#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "app/tdm.h"
#include "gui/incorporation_window.h"
#include "gui/main_form.h"
#include "gui/qt_ui.h"
#include "gui/report_preview.h"
#include "gui/settings_views.h"
#include "gui/settings_window.h"
#include "gui/verification_window.h"
#include "incorporation/incorporation_fixture.h"
#include "incorporation/packet_edits.h"
#include "person.h"
#include "platform/dataset/dataset.h"

namespace incorpora::testing {
namespace {

using Lines = std::vector<std::string>;

// The city hall's incorporation window as the program shows it, with real boxes and screens,
// used by a person with the mouse and the keyboard.
class IncorporationByHand : public IncorporationTest {
 protected:
  void open() {
    start();
    form_.reset();
    dm_.reset();
    gui::registerSettingsViews(qt);
    gui::registerVerificationView(qt);
    app_ = std::make_unique<app::Application>(qt, app::Installation{folder, "incorpora"});
    dm_ = std::make_unique<app::TDM>(*app_);
    dm_->DataModuleCreate();
    main_ = gui::CreateMainForm(app::Mode::Incorporation, *dm_, qt);
    window = static_cast<gui::IncorporationWindow*>(main_.window.get());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  }
  void TearDown() override {
    EXPECT_TRUE(person.done()) << "a window the test waited for did not open";
    EXPECT_EQ(person.unexpected, Lines{});
    main_.window.reset();  // before the form it shows
    main_ = {};
    dm_.reset();
    app_.reset();
    IncorporationTest::TearDown();
  }
  QString folderText() const { return QString::fromStdString(fileSetFolder()); }
  // The verification screen as it opens: its report first, closed with Esc, then the screen.
  void closesTheVerification(const std::string& screenshot = {}) {
    person.in<QPrintPreviewDialog>(
        [](QPrintPreviewDialog& preview) { Press(&preview, Qt::Key_Escape); });
    person.in<gui::VerificationWindow>([screenshot](gui::VerificationWindow& screen) {
      if (!screenshot.empty()) Screenshot(&screen, screenshot);
      Click(screen.BitBtn1);
    });
  }
  // The entity's mark and lock date, as the run leaves them: "S|2018-01-31".
  std::string entityState() {
    auto row = db_->queryOne(
        "SELECT INCORPORADO, TRAVA FROM TABEMPRESA WHERE EMPRESA = (SELECT EMPRESA FROM CONFIG "
        "WHERE CODLO = ?)",
        {codlo});
    if (!row) return "";
    return ((*row)[0].isNull() ? "" : (*row)[0].asText()) + "|" +
           ((*row)[1].isNull() ? "" : (*row)[1].asText());
  }

  // What the incorporation committed in January for the entity, as the books add it up.
  std::string januaryCommitted() {
    auto row = db_->queryOne(
        "SELECT COALESCE(SUM(D.VADEM), 0) FROM DESPES D JOIN DESDIS F ON F.FICHA = D.FICHA "
        "WHERE F.EMPRESA = (SELECT EMPRESA FROM CONFIG WHERE CODLO = ?) AND D.INCORPORADO IN "
        "('P', 'A') AND EXTRACT(MONTH FROM D.DATAE) = 1",
        {codlo});
    return (*row)[0].asText();
  }

  gui::QtUi qt;
  std::unique_ptr<app::Application> app_;
  gui::MainForm main_;
  gui::IncorporationWindow* window = nullptr;
  Person person;
};

const std::string kConfirmFebruary =
    "[Confirma a incorporação?] Será incorporado o montante acumulado até o mes de "
    "\"Fevereiro\"! Deseja continuar?";

// The month picked from the open list stays picked when the list closes and the focus comes
// back to it.
TEST_F(IncorporationByHand, AMonthPickedWithTheMouseReachesTheConfirmation) {
  open();
  TypeInto(window->ComboBox1, folderText());
  PickWithTheMouse(window->combomes, QString::fromUtf8("Fevereiro"));
  EXPECT_EQ(window->combomes->currentText().toStdString(), "Fevereiro");
  person.answers("Fevereiro", "Não");
  person.answers("ainda não foi incorporado", "OK");
  closesTheVerification();
  Click(window->BtnGerar);
  ASSERT_FALSE(person.boxes.empty());
  EXPECT_EQ(person.boxes.front(), kConfirmFebruary);
  EXPECT_EQ(januaryCommitted(), "0.00");
}

// Picked with the arrow keys and by typing its first letter on the closed list; leaving the
// list and coming back rebuilds it and keeps the month.
TEST_F(IncorporationByHand, AMonthPickedWithTheKeyboardStaysWhenTheFocusComesBack) {
  open();
  TypeInto(window->ComboBox1, folderText());
  Press(window->ComboBox1, Qt::Key_Tab);  // the folder's chooser
  Press(window->ComboBox1Button, Qt::Key_Tab);
  ASSERT_TRUE(window->combomes->hasFocus());
  EXPECT_EQ(window->combomes->count(), 3);
  Press(window->combomes, Qt::Key_Down);
  Press(window->combomes, Qt::Key_Down);
  EXPECT_EQ(window->combomes->currentText().toStdString(), "Fevereiro");
  Press(window->combomes, Qt::Key_Backtab);
  Press(window->ComboBox1Button, Qt::Key_Tab);
  ASSERT_TRUE(window->combomes->hasFocus());
  EXPECT_EQ(window->combomes->currentText().toStdString(), "Fevereiro");
  QTest::keyClicks(window->combomes, "M");
  EXPECT_EQ(window->combomes->currentText().toStdString(), "Março");

  person.answers("O mês 3 ainda não foi incorporado", "OK");
  closesTheVerification("verificacao-sem-incorporacao.png");
  Click(window->BitBtn1);  // Ver Situação
  EXPECT_EQ(verificationsOpened.size(), 0u);
}

// The folder chosen through its dialog, the month picked with the mouse, and "Incorporar"
// through the confirmation, the decree's question and the end box to the verification screen,
// whose rows follow each other and whose report prints to a preview closed with "Fechar".
TEST_F(IncorporationByHand, IncorporarGoesThroughItsBoxesToTheVerificationScreen) {
  open();
  person.in<QFileDialog>([this](QFileDialog& dialog) {
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    TypeInto(name, folderText() + "INCORPA.XML");
    Press(name, Qt::Key_Return);
  });
  Click(window->ComboBox1Button);
  BackTo(window);
  EXPECT_EQ(window->ComboBox1->text(), folderText());
  PickWithTheMouse(window->combomes, "Janeiro");
  Screenshot(window, "incorporacao-inicio.png");

  person.answers("até o mes de \"Janeiro\"", "Sim");
  person.answers("Deseja incluir as alterações nesse decreto?", "Sim");
  person.answers("FIM DA INCORPORAÇÃO DO MES DE \"Janeiro\".", "OK");
  person.in<QPrintPreviewDialog>([](QPrintPreviewDialog& preview) {
    Screenshot(&preview, "resumo-previa.png");
    Press(&preview, Qt::Key_Escape);
  });
  person.in<gui::VerificationWindow>([this](gui::VerificationWindow& screen) {
    // The month just booked agrees with its file set, group by group.
    EXPECT_EQ(screen.verdict->text().toStdString(),
              "Arquivo e prefeitura conferem: nenhuma diferença.");
    QTableWidget* left = screen.left[int(verification::Pair::Budget)];
    QTableWidget* right = screen.right[int(verification::Pair::Budget)];
    ASSERT_GE(left->rowCount(), 2);
    Click(left->viewport(), left->visualItemRect(left->item(1, 0)).center());
    EXPECT_EQ(left->currentRow(), 1);
    int followed = right->currentRow();
    ASSERT_GE(followed, 0);
    EXPECT_TRUE(right->item(followed, 0)->font().bold());
    Press(left, Qt::Key_Up);
    EXPECT_EQ(left->currentRow(), 0);
    EXPECT_EQ(right->item(right->currentRow(), 0)->text(), left->item(0, 0)->text());
    Screenshot(&screen, "verificacao-apos-incorporar.png");
    person.in<QPrintPreviewDialog>([](QPrintPreviewDialog& preview) {
      QAction* fechar = preview.findChild<QAction*>("fechar");
      ASSERT_NE(fechar, nullptr);
      QToolBar* toolbar = preview.findChild<QToolBar*>();
      Click(toolbar->widgetForAction(fechar));
    });
    Click(screen.btnprint);
    Click(screen.BitBtn1);
  });
  Click(window->BtnGerar);
  EXPECT_EQ(person.boxes,
            (Lines{"[Confirma a incorporação?] Será incorporado o montante acumulado até o mes de "
                   "\"Janeiro\"! Deseja continuar?",
                   "[Atenção] O Decreto de Nº104 já existe na Prefeitura e nenhuma ficha, "
                   "correspondente as alterações realizadas na Entidade, foi encontrada nesse "
                   "decreto. Deseja incluir as alterações nesse decreto?",
                   "[Atenção] FIM DA INCORPORAÇÃO DO MES DE \"Janeiro\"."}));
  EXPECT_EQ(window->BtnCancelar->text().toStdString(), "Fechar");
  EXPECT_EQ(entityState(), "S|2018-01-31");
  EXPECT_NE(januaryCommitted(), "0.00");
  Screenshot(window, "incorporacao-fim.png");

  // Desincorporar, with its three questions.
  PickWithTheMouse(window->combomes, "Janeiro");
  person.answers("Deseja realmente continuar com a desincorporação?", "Sim");
  person.answers("Deseja realmente desincorporar o mês de Janeiro?", "Sim");
  person.answers("referente a entidade CAMARA MUNICIPAL DE VALE VERDE?", "Sim");
  person.answers("Desincorporação efetuada com sucesso!", "OK");
  Click(window->Button1);
  EXPECT_EQ(januaryCommitted(), "0.00");
}

// Two of the entity's rows that find one allocation of the city hall: the run stops at its box,
// which names both, before any change.
TEST_F(IncorporationByHand, RowsThatShareAnAllocationStopTheRunAtItsBox) {
  open();
  const std::filesystem::path summary = std::filesystem::path(fileSetFolder()) / "INCORPA.XML";
  auto januaryRowOf = [](std::int64_t ficha) {
    return [ficha](const dataset::Dataset& r) {
      return r.value("MES").asInt() == 1 && !r.value("FICHA").isNull() &&
             r.value("FICHA").asInt() == ficha && !r.value("CODLO").asText().starts_with("99");
    };
  };
  duplicateFirst(summary, januaryRowOf(1));
  bool second = false;
  editRows(
      summary, [&](const dataset::Dataset& r) { return januaryRowOf(1)(r) && !(second = !second); },
      [](dataset::Dataset& r) { r.setValue("FICHA", db::Value(std::int64_t{9999})); });
  editRows(
      summary,
      [&](const dataset::Dataset& r) { return januaryRowOf(1)(r) || januaryRowOf(9999)(r); },
      [](dataset::Dataset& r) { r.setValue("QUANTAS", db::Value(std::int64_t{2})); });
  TypeInto(window->ComboBox1, folderText());
  PickWithTheMouse(window->combomes, "Janeiro");
  person.when(
      [](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && box->text().contains("correspondem a uma mesma ficha");
      },
      [](QWidget* w) {
        Screenshot(w, "fichas-numa-mesma-ficha.png");
        Click(ButtonOf(w, "OK"));
      });
  Click(window->BtnGerar);
  ASSERT_EQ(person.boxes.size(), 1u) << ::testing::PrintToString(person.boxes);
  EXPECT_TRUE(person.boxes[0].starts_with(
      "[Incorporação cancelada!] As seguintes fichas do mês de \"Janeiro\" correspondem a uma "
      "mesma ficha da entidade 2 na prefeitura e nada foi incorporado: | FICHA:1 e FICHA:9999 - "
      "FICHA DA PREFEITURA:"))
      << person.boxes[0];
  EXPECT_EQ(januaryCommitted(), "0.00");
  EXPECT_EQ(entityState(), "|");
}

// Cancel pressed while the run goes on asks, and Yes ends the run and closes the window.
TEST_F(IncorporationByHand, CancelDuringARunAsksAndClosesTheWindow) {
  open();
  TypeInto(window->ComboBox1, folderText());
  PickWithTheMouse(window->combomes, "Janeiro");
  person.answers("até o mes de \"Janeiro\"", "Sim");
  // The person's click comes while the run is at its rows.
  QTimer press;
  press.setInterval(1);
  QObject::connect(&press, &QTimer::timeout, [&] {
    if (!main_.incorporation->Running() || !window->BtnCancelar->isEnabled()) return;
    press.stop();
    Click(window->BtnCancelar);
  });
  press.start();
  person.answers("Cancelar incorporação?", "Sim");
  person.answers("Incorporação cancelada pelo usuário!", "OK");
  person.answers("não terminou e os livros da entidade ficaram incompletos", "OK");
  person.answers("O mês 1 ainda não foi incorporado", "OK");
  closesTheVerification();
  Click(window->BtnGerar);
  EXPECT_FALSE(window->isVisible());
  ASSERT_GE(person.boxes.size(), 3u);
  EXPECT_EQ(person.boxes[1], "[Cancelar?] Cancelar incorporação?");
  EXPECT_EQ(person.boxes[2], "[CANCELADA!!!] Incorporação cancelada pelo usuário!");
}

// "Situação das Entidades" shows its report, closed with "Fechar"; "Configurar" opens the
// settings screen with the entity's row, closed with its "Fechar".
TEST_F(IncorporationByHand, TheSituationReportAndTheSettingsOpenAndClose) {
  open();
  person.in<QPrintPreviewDialog>([](QPrintPreviewDialog& preview) {
    Screenshot(&preview, "situacao-entidades.png");
    QToolBar* toolbar = preview.findChild<QToolBar*>();
    Click(toolbar->widgetForAction(preview.findChild<QAction*>("fechar")));
  });
  Click(window->btnsituacao);
  BackTo(window);
  person.in<gui::SettingsWindow>([this](gui::SettingsWindow& settings) {
    EXPECT_EQ(settings.grid->rowCount(), 1);
    EXPECT_FALSE(
        settings.grid->findItems(QString::fromStdString(codlo), Qt::MatchExactly).isEmpty());
    Screenshot(&settings, "configuracao-da-incorporacao.png");
    Click(settings.BitBtn7);
  });
  Click(window->btnconfig);
}

}  // namespace
}  // namespace incorpora::testing
