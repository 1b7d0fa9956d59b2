/*
 * Checks the help pages as the program's own resources define them and as HelpPageProcedure walks
 * them. A default-constructed HeadlessPlatform supplies those resources. One test compares each
 * page template's caption, size and push buttons with a table, others read the texts of single
 * pages, and the rest run chains of pages whose scripts press buttons. Pressing a page's next
 * button opens the following page inside that press, so a Cancel on the last page unwinds through
 * every page below it, while the previous-page button ends only the page it is on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/app/help_pages.h"
#include "tests/support/headless_platform.h"

namespace tarsil {
namespace {

// Each page's template: caption, size and buttons as the help is laid out.
TEST(HelpPages, EveryPageHasItsCaptionSizeAndButtons) {
  // One row per help page; buttons are push-button ids in template order.
  struct Page {
    int id;
    const char* caption;
    int width;
    int height;
    std::vector<int> buttons;
  };
  const Page pages[] = {
      {1194, "Reglas generales", 347, 241, {1, 5074}},
      {1138, "Reglas generales", 347, 233, {2, 5016, 5035}},
      {1128, "Reglas generales", 347, 233, {5016, 2}},
      {1114, "Acotación intervalos muestra", 347, 233, {1}},
      {1197, "Generación de series", 347, 233, {1, 5015}},
      {1130, "Generación de series", 347, 233, {5058, 5016, 2}},
      {1127, "Generación de series", 347, 236, {5033, 5016, 2}},
      {1131, "Generación de series", 383, 281, {5034, 5016, 2}},
      {1132, "Generación de series", 347, 233, {5016, 2, 5073}},
      {1217, "Generación de series", 347, 245, {5016, 2, 5075}},
      {1218, "Generación de series", 347, 245, {5016, 2}},
      {1193, "Generación de escalares", 347, 233, {1}},
      {1196, "Calculadora", 347, 233, {1}},
      {1192, "Generación de matrices", 347, 235, {1, 5018}},
      {1129, "Generación de matrices", 347, 235, {5016, 2}},
      {1191, "Métodos y contrastes", 347, 240, {5065, 1}},
      {1133, "Métodos y contrastes", 347, 233, {5016, 2, 5068}},
      {1134, "Métodos y contrastes", 347, 233, {5016, 2}},
      {1190, "Control de flujo y otros", 347, 233, {1, 5070}},
      {1135, "Control de flujo y otros", 347, 233, {2, 5016, 5071}},
      {1136, "Control de flujo y otros", 347, 239, {2, 5016}},
      {1220, "Generación de series", 347, 245, {2}},
      {1221, "Generación de series", 347, 245, {2}},
      {1219, "Generación de series", 347, 233, {2}},
      {1224, "Acceso a procedimientos desde la Pantalla de Edición", 347, 245, {2}},
      {1223, "Ejemplos de ayuda", 383, 249, {2}},
      {1126, "Ventana de Edición", 346, 231, {1}},
      {1144, "Datos Panel", 347, 175, {1}},
      {1159, "Constraste de significatividad: Hipótesis nula", 347, 233, {1}},
      {1162, "Contrastes de heterocedasticidad: Goldfeld y Quandt", 347, 233, {1}},
      {1125, "Opción del menú", 330, 97, {1}},
      {1198, "Acerca de..", 330, 200, {1}},
  };
  // The lookups expect the default platform to carry the program's own templates.
  HeadlessPlatform headless;
  for (const auto& page : pages) {
    const DialogTemplate* dialog = headless.resources().findDialog(page.id);
    ASSERT_NE(dialog, nullptr) << page.id;
    EXPECT_EQ(dialog->caption, page.caption) << page.id;
    EXPECT_EQ(dialog->width, page.width) << page.id;
    EXPECT_EQ(dialog->height, page.height) << page.id;
    std::vector<int> buttons;
    bool hasText = false;
    for (const auto& control : dialog->controls) {
      // A page must also show at least one non-empty static text.
      if (control.kind == ControlKind::kPushButton) buttons.push_back(control.id);
      if (control.kind == ControlKind::kStatic && !control.text.empty()) hasText = true;
    }
    EXPECT_EQ(buttons, page.buttons) << page.id;
    EXPECT_TRUE(hasText) << page.id;
  }
}

TEST(HelpPages, CancelOnTheLastPageClosesTheWholeChain) {
  HeadlessPlatform headless;
  // Next buttons by position: pressing next[i] on chain[i] opens chain[i + 1]; 1217's button opens
  // 1218.
  const int chain[] = {1197, 1130, 1127, 1131, 1132, 1217};
  const int next[] = {5015, 5058, 5033, 5034, 5073, 5075};
  for (int i = 0; i < 6; ++i) {
    // The button is captured by value because the script runs after the loop has ended.
    headless.onDialog(chain[i], [button = next[i]](HeadlessDialog& d) {
      d.press(button);
      EXPECT_FALSE(d.isOpen());  // closed by the Cancel of a page above it
    });
  }
  // The last page cancels, and that Cancel closes every page still open below it, each with result
  // kIdCancel.
  headless.onDialog(1218, [](HeadlessDialog& d) { d.press(kIdCancel); });
  HelpPageProcedure procedure;
  EXPECT_EQ(runDialog(kNoWindow, 1197, procedure), kIdCancel);
  // dialogIds lists the pages in the order they opened.
  EXPECT_EQ(headless.dialogIds(), (std::vector<int>{1197, 1130, 1127, 1131, 1132, 1217, 1218}));
  for (const auto& record : headless.dialogs) {
    EXPECT_EQ(record.result, kIdCancel) << record.templateId;
    EXPECT_FALSE(record.leftOpen) << record.templateId;
  }
}

TEST(HelpPages, PreviousReturnsToThePageBelowWhichStaysOpen) {
  HeadlessPlatform headless;
  bool backOnPreviousPage = false;
  headless.onDialog(1217, [&](HeadlessDialog& d) {
    d.press(5075);  // opens 1218, which goes back at once
    // 1218 ended with the previous-page result, so 1217 should still be open here.
    backOnPreviousPage = d.isOpen();
    d.press(kIdCancel);
  });
  headless.onDialog(1218, [](HeadlessDialog& d) { d.press(kPreviousPageButton); });
  HelpPageProcedure procedure;
  EXPECT_EQ(runDialog(kNoWindow, 1217, procedure), kIdCancel);
  EXPECT_TRUE(backOnPreviousPage);
  // Two records: 1217 and the 1218 it opened.
  ASSERT_EQ(headless.dialogs.size(), 2u);
  EXPECT_EQ(headless.dialogs[1].result, kPreviousPageButton);
}

TEST(HelpPages, OkClosesOnlyTheFirstPageAndTheCloseBoxCountsAsCancel) {
  HeadlessPlatform headless;
  // The first page of each chain closes with OK, which runDialog returns.
  for (const int first : {1194, 1197, 1192, 1191, 1190}) {
    headless.onDialog(first, [](HeadlessDialog& d) { d.press(kIdOk); });
    HelpPageProcedure procedure;
    EXPECT_EQ(runDialog(kNoWindow, first, procedure), kIdOk) << first;
  }
  // A first page has no Cancel button; its close box closes it as Cancel does.
  headless.onDialog(1194, [](HeadlessDialog& d) { d.close(); });
  // One procedure object serves both runs below, so the Cancel from the first run is still there
  // when the second begins.
  HelpPageProcedure procedure;
  EXPECT_EQ(runDialog(kNoWindow, 1194, procedure), kIdCancel);
  // A stale Cancel of an earlier chain does not close the next chain's pages.
  headless.onDialog(1191, [](HeadlessDialog& d) {
    // 5065 opens 1133, whose script goes straight back; 1191 must stay open despite the earlier
    // Cancel.
    d.press(5065);
    EXPECT_TRUE(d.isOpen());
    d.press(kIdOk);
  });
  headless.onDialog(1133, [](HeadlessDialog& d) { d.press(kPreviousPageButton); });
  EXPECT_EQ(runDialog(kNoWindow, 1191, procedure), kIdOk);
}

TEST(HelpPages, AboutBoxShowsTheProductAndTheCreditLines) {
  HeadlessPlatform headless;
  headless.onDialog(kAboutBox, [](HeadlessDialog& d) {
    EXPECT_EQ(d.text(134), kCreditLines[0]);
    EXPECT_EQ(d.text(135), kCreditLines[1]);
    EXPECT_EQ(d.text(136), kCreditLines[2]);
    std::vector<std::string> statics;
    int icons = 0;
    for (const auto& control : d.dialogTemplate().controls) {
      if (control.kind == ControlKind::kStatic) statics.push_back(control.text);
      if (control.kind == ControlKind::kIcon) ++icons;
    }
    EXPECT_EQ(icons, 2);
    EXPECT_NE(std::find(statics.begin(), statics.end(), "TARSIL"), statics.end());
    EXPECT_NE(std::find(statics.begin(), statics.end(), "Diseño :"), statics.end());
    EXPECT_NE(std::find(statics.begin(), statics.end(), "Programación informática:"),
              statics.end());
    d.press(kIdOk);
  });
  Workspace work;
  // showHelpPage returns 0, while the dialog record keeps OK as its result.
  EXPECT_EQ(showHelpPage(work, kNoWindow, kAboutBox), 0);
  ASSERT_EQ(headless.dialogs.size(), 1u);
  EXPECT_EQ(headless.dialogs[0].result, kIdOk);
}

// The editor's page names the editor's commands as their menus spell them, the matrix's
// save command among them.
TEST(HelpPages, EditorPageQuotesTheEditorsMenuCommands) {
  HeadlessPlatform headless;
  std::vector<std::string> commands;
  std::string saveMatrix;
  const std::function<void(const std::vector<MenuItem>&)> collect =
      [&](const std::vector<MenuItem>& items) {
        for (const MenuItem& item : items) {
          // Calls itself through the std::function it is stored in; the reference capture is
          // usable because calls come only after initialisation.
          collect(item.items);
          std::string text = item.text;
          std::erase(text, '&');
          if (text.ends_with("...")) text.resize(text.size() - 3);
          commands.push_back(text);
          if (item.id == 2009) saveMatrix = text;
        }
      };
  for (const char* name : {"MENU3", "MENU3B"}) {
    const Menu* menu = headless.resources().findMenu(name);
    ASSERT_NE(menu, nullptr) << name;
    collect(menu->items);
  }
  const DialogTemplate* page = headless.resources().findDialog(1126);
  ASSERT_NE(page, nullptr);
  std::vector<std::string> quoted;
  for (const auto& control : page->controls) {
    // Takes quotes in pairs: the text between the first and second is one name, between the third
    // and fourth the next; an unpaired quote fails.
    for (std::size_t open = control.text.find('"'); open != std::string::npos;) {
      const std::size_t close = control.text.find('"', open + 1);
      ASSERT_NE(close, std::string::npos) << control.text;
      quoted.push_back(control.text.substr(open + 1, close - open - 1));
      open = control.text.find('"', close + 1);
    }
  }
  // Every quoted name must be a command of MENU3 or MENU3B.
  for (const std::string& name : quoted)
    EXPECT_NE(std::find(commands.begin(), commands.end(), name), commands.end()) << name;
  ASSERT_FALSE(saveMatrix.empty());
  EXPECT_NE(std::find(quoted.begin(), quoted.end(), saveMatrix), quoted.end());
}

TEST(HelpPages, NotAssembledBoxSaysSoAndClosesWithOk) {
  HeadlessPlatform headless;
  headless.onDialog(kNotAssembledPage, [](HeadlessDialog& d) {
    EXPECT_EQ(d.caption(), "Opción del menú");
    bool found = false;
    for (const auto& control : d.dialogTemplate().controls)
      found = found || (control.text == "No ensamblada" && control.has(kStyleCentre));
    EXPECT_TRUE(found);
    d.press(kIdOk);
  });
  // Opens kNotAssembledPage, which the script closes with OK.
  showNotAssembled(kNoWindow);
  EXPECT_EQ(headless.dialogs.at(0).result, kIdOk);
}

// The help of the restriction dialog shows its seven lines as written, one text each; the
// help of the Goldfeld-Quandt dialog states the rules on the two sub-samples.
TEST(HelpPages, RestrictionAndGoldfeldQuandtPagesStateTheirRules) {
  HeadlessPlatform headless;
  // Static texts of a page in template order; the lambda expects the page to exist.
  const auto texts = [&headless](int id) {
    std::vector<std::string> shown;
    for (const auto& control : headless.resources().findDialog(id)->controls)
      if (control.kind == ControlKind::kStatic) shown.push_back(control.text);
    return shown;
  };
  EXPECT_EQ(texts(1159),
            (std::vector<std::string>{
                "Introduzca el nº de restricciones y pulse el botón \"Si\"",
                "Aparecerán tantas ventanas de edición como número de restricciones haya "
                "escogido, éste no puede ser superior al número de regresores.",
                "En las ventanas de edición puede escribir directamente las igualdades deseadas.",
                "También puede marcar el botón de radio que se encuentra a su derecha e ir "
                "escogiendo opciones de la ventana desplegable.",
                "Las selecciones de la ventana desplegable, se introducen en la ventana de "
                "edición que tiene su botón de radio marcado.",
                "No puede dejar ninguna ventana de edición en blanco.",
                "Su sintaxis es: 3*BETA(1)+4+BETA(2) = 8"}));
  std::string page;
  // Each static gets a trailing newline, so a rule with "\n" on both sides must be a whole static
  // and not the first one.
  for (const std::string& text : texts(1162)) page += text + "\n";
  for (const char* rule :
       {"sólo sirve para ordenar", "después de ordenar",
        "La primera observación del denominador (o del numerador) debe coincidir con la primera "
        "observación de la última regresión, y la última observación del numerador (o del "
        "denominador) con su última observación.",
        "no pueden solaparse", "números de orden de las observaciones", "no los periodos",
        "\nEj. del 1-10 y del 11-20\n"})
    EXPECT_NE(page.find(rule), std::string::npos) << rule << "\n" << page;
}

}  // namespace
}  // namespace tarsil
