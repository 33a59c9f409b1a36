// The preferences window: what it shows from the settings and writes back, the arrangement and
// sound boxes, Defaults per page, the grid preview and colours, fonts, Browse, the language
// choice, and what the other windows show after OK.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTest>
#include <functional>
#include <map>

#include "AppTest.h"
#include "app/clues/XwdAutoUnit.h"
#include "app/grid/XwdClueUnit.h"
#include "app/grid/XwdGridUnit.h"
#include "app/main/XwdMainUnit.h"
#include "app/puzzle/XwdProcsUnit.h"
#include "app/tools/XwdPrefUnit.h"
#include "platform/gui/FontStyle.h"
#include "platform/gui/QtDialogs.h"
#include "platform/gui/QtCanvas.h"
#include "platform/gui/SettingsStore.h"
#include "platform/gui/SystemMetrics.h"
#include "tests/support/RecordingCanvas.h"

namespace {

using namespace platform::gui;

// Every value of the settings key, with its type: "Integer/PlaySounds" = "2".
using Store = std::map<QString, QString>;

// Reads the settings file straight from disk, not through XwdProcs. allKeys gives "group/key"
// paths, and the file groups its values by type, so a key reads back as "Integer/PlaySounds".
// Every value is kept as text, so a stored 2 compares equal to the Store's "2".
Store ReadStore() {
  QSettings file(SettingsStore::FileForKey(ApplicationSettingsKey), QSettings::IniFormat);
  Store store;
  for (const QString& key : file.allKeys()) store[key] = file.value(key).toString();
  return store;
}

// Each test builds the main window in one of two ways. Start opens it with no puzzle and Present
// opens it with a puzzle file. RunPreferences then opens the preferences window through its menu
// item and drives it with the stubbed dialogs.
class Preferences : public AppTest {
 protected:
  // Shows the main window with no puzzle loaded, so EditMode stays 0 and there is no byline for a
  // language to rewrite.
  void Start() { XwdMainForm->Show(); }

  // A 15 by 15 puzzle presented for constructing, with the byline given.
  void Present(const std::string& byline = "Ann|0") {
    // The byline is assigned before the save, so it reaches the file. It is read back when the
    // command line opens the puzzle.
    Puzzle.GridSize = 15;
    Puzzle.BylineText.Assign(byline);
    const QString path = TempPath("prefs.xwd");
    XwdProcs->SavePuzzle(path);
    // Clears the puzzle in memory. Whatever the window shows afterwards then came from the file
    // loaded through the command line, not from the object that was saved.
    Puzzle = TXwdPuzzle{};
    XwdMainForm->SetCommandLine({path, "-C"});
    XwdMainForm->Show();
  }

  // Options > Preferences..., with drive working the window before it closes.
  void RunPreferences(const std::function<void(TXwdPrefForm&)>& drive) {
    // The expectation must be in place before the trigger, because the modal window runs inside
    // the trigger call. Each drive in this file ends by clicking Save or Cancel itself, and the
    // callback then answers mrNone.
    dialogs.ExpectModal([&](TForm& form) {
      // A reference dynamic_cast throws std::bad_cast if the modal form is some other window.
      // Another dialog therefore fails the test instead of being driven as the preferences window.
      drive(dynamic_cast<TXwdPrefForm&>(form));
      return mrNone;
    });
    // Returns only after the modal window has closed, so the caller can check the store and the
    // globals at once.
    XwdMainForm->Preferences1->trigger();
  }

  // Keys take the Store's "Type/Name" form, and section('/', 1) keeps the name. For example,
  // "Integer/FontSize" = "14" becomes WriteSetting("FontSize", 14). Integers go in as int so that
  // the store files them under the Integer group again.
  static void Seed(const Store& values) {
    for (const auto& [key, value] : values) {
      const QString name = key.section('/', 1);
      if (key.startsWith("Integer/"))
        XwdProcs->WriteSetting(name, value.toInt());
      else
        XwdProcs->WriteSetting(name, value);
    }
  }
};

// Values unlike the defaults for everything the window writes, with colour names, font
// styles and speech among them.
const Store kSeeded{
    {"Integer/PlaySounds", "2"},        {"Integer/UseCursors", "1"},        {"Integer/EntryCounts", "1"},
    {"String/FilledSqColor", "clNavy"}, {"String/BlankSqColor", "clYellow"}, {"String/FontColor", "clMaroon"},
    {"String/FontName", "Courier New"}, {"Integer/FontSize", "14"},         {"Integer/FontStyle", QString::number(fsBold | fsItalic)},
    {"Integer/DefsOnLeft", "0"},        {"Integer/PageBottomMargin", "7"},  {"String/DictPath", "/usr/bin/dict tool"},
    {"String/ThesPath", "/opt/thes"}, {"String/HintPath", "/opt/quill/Hintvault.exe"},
    {"String/JottPath", "/opt/jott"}, {"String/PostPath", "/opt/quill/Postwick.exe"},
    {"String/SolveFontColor", "clGreen"}, {"String/SolveFontName", "Arial"}, {"Integer/SolveFontSize", "9"},
    {"Integer/SolveFontStyle", QString::number(fsItalic)}, {"String/DefsFontColor", "$00123456"},
    {"String/DefsFontName", "Courier New"}, {"Integer/DefsFontSize", "12"}, {"Integer/DefsFontStyle", QString::number(fsUnderline)},
    {"String/AutoFontColor", "clPurple"}, {"String/AutoFontName", "DejaVu Sans"}, {"Integer/AutoFontSize", "13"},
    {"Integer/AutoFontStyle", QString::number(fsStrikeOut)}, {"String/StatusFontColor", "clTeal"},
    {"String/StatusFontName", "Arial"}, {"Integer/StatusFontSize", "10"}, {"Integer/StatusFontStyle", "0"},
    {"Integer/GridLanguage", "4"},
    // Not the window's to write: they stay as they are.
    {"Integer/AutoArrange", "3"},       {"String/ScreenBoundsMain", "1,2,3,4"}, {"String/Name", "Ann"},
};

// The seeded store includes three keys the window never writes. Equality after Save therefore also
// shows that the window leaves keys alone that are not its own.
TEST_F(Preferences, SavingWithoutChangesKeepsEveryValue) {
  Seed(kSeeded);
  // Checks that Seed reproduces kSeeded exactly, so that the equality after Save can only fail
  // because of the window.
  ASSERT_EQ(ReadStore(), kSeeded);
  Start();
  RunPreferences([](TXwdPrefForm& form) { form.SaveBtn->click(); });
  // The last dialog logged is the preferences window itself, found by its caption.
  EXPECT_EQ(dialogs.Log().back().Text, "Quillmere Preferences");
  EXPECT_EQ(ReadStore(), kSeeded);
}

// On an empty store the window shows, and Save writes, the defaults of every value.
TEST_F(Preferences, SavingWithoutSettingsWritesTheDefaults) {
  // No Seed here, so the store starts empty and every value the window shows is its own default.
  Start();
  RunPreferences([](TXwdPrefForm& form) { form.SaveBtn->click(); });
  const Store defaults{
      {"Integer/PlaySounds", "1"},         {"Integer/UseCursors", "0"},          {"Integer/EntryCounts", "0"},
      {"String/FilledSqColor", "clBlack"}, {"String/BlankSqColor", "clWhite"}, {"String/FontColor", "clBlack"},
      {"String/FontName", "Arial"},      {"Integer/FontSize", "11"},           {"Integer/FontStyle", "0"},
      {"Integer/DefsOnLeft", "1"},         {"Integer/PageBottomMargin", "0"},    {"String/DictPath", ""},
      {"String/ThesPath", ""},           {"String/HintPath", ""},            {"String/JottPath", ""},
      {"String/PostPath", ""},           {"String/SolveFontColor", "clBlack"}, {"String/SolveFontName", "Times New Roman"},
      {"Integer/SolveFontSize", "11"},     {"Integer/SolveFontStyle", "0"},      {"String/DefsFontColor", "clBlack"},
      {"String/DefsFontName", "Times New Roman"}, {"Integer/DefsFontSize", "10"}, {"Integer/DefsFontStyle", "0"},
      {"String/AutoFontColor", "clBlack"}, {"String/AutoFontName", "Times New Roman"}, {"Integer/AutoFontSize", "11"},
      {"Integer/AutoFontStyle", "0"},      {"String/StatusFontColor", "clNavy"}, {"String/StatusFontName", "Times New Roman"},
      {"Integer/StatusFontSize", "11"},    {"Integer/StatusFontStyle", QString::number(fsBold)}, {"Integer/GridLanguage", "0"},
  };
  // Whole-map equality also proves that nothing else is written. AutoArrange, for one, is absent
  // because the layout box was never ticked.
  EXPECT_EQ(ReadStore(), defaults);
}

// Changes to a tick box, a tool path and the layout box must all vanish with Cancel.
TEST_F(Preferences, CancelChangesNoSetting) {
  Seed(kSeeded);
  Start();
  RunPreferences([](TXwdPrefForm& form) {
    form.SoundChk->click();
    form.PathEdits[TXwdPrefForm::DictTool]->setText("/elsewhere");
    form.ViewChk->click();
    form.CancelBtn->click();
  });
  EXPECT_EQ(ReadStore(), kSeeded);
}

// The level is 0 for no sounds, 1 for sounds and 2 for sounds with speech. The two boxes encode
// it: SOUNDS ticked for 1 or 2, and SPEECH ticked only for 2.
TEST_F(Preferences, SoundBoxesGiveTheSoundLevel) {
  struct Case {
    int stored;
    std::vector<const char*> clicks;
    int saved;
  };
  // Trace of the last case: stored 2 ticks both boxes. The first SOUNDS click unticks sounds, and
  // speech goes with it. The second click ticks sounds again but leaves speech off, so 1 is saved.
  const Case cases[] = {
      {0, {}, 0},
      {1, {}, 1},
      {2, {}, 2},
      {0, {"SPEECH"}, 2},            // speech ticks the sounds too
      {2, {"SOUNDS"}, 0},            // no sounds, no speech
      {2, {"SPEECH"}, 1},            // the sounds stay
      {0, {"SOUNDS"}, 1},
      {1, {"SOUNDS", "SPEECH"}, 2},
      {2, {"SOUNDS", "SOUNDS"}, 1},  // speech stays off once the sounds went
  };
  Start();
  for (const Case& c : cases) {
    // Written before each run, because the window reads the level when it opens.
    XwdProcs->WriteSetting("PlaySounds", c.stored);
    RunPreferences([&](TXwdPrefForm& form) {
      EXPECT_EQ(form.SoundChk->isChecked(), c.stored != 0);
      EXPECT_EQ(form.SpeechChk->isChecked(), c.stored == 2);
      for (const char* box : c.clicks) (QString(box) == "SOUNDS" ? form.SoundChk : form.SpeechChk)->click();
      form.SaveBtn->click();
    });
    // The default of -1 tells an unwritten key apart from any level.
    EXPECT_EQ(XwdProcs->ReadSetting("PlaySounds", -1), c.saved) << c.stored << " " << c.clicks.size();
    // SoundLevel is the global the main window plays by. It must equal the saved value without the
    // window being reopened.
    EXPECT_EQ(SoundLevel, c.saved) << "the main window takes the level at once";
  }
}

// The arrangement boxes: the picture, the code, and what Save stores with a puzzle presented.
TEST_F(Preferences, ArrangementFollowsTheBoxesAndIsStoredOnlyWhenTicked) {
  // View clicks the Change Screen Layout box, Arrange clicks the arrange button, and Custom clicks
  // the box that keeps the current window bounds.
  enum Step { View, Arrange, Custom };
  struct Case {
    std::vector<Step> steps;
    const char* picture;
    bool userConfigured;
    int stored;            // "AutoArrange" after Save; -1: not written
    const char* mainBounds;  // "ScreenBoundsMain" after Save
  };
  // Arrange cycles 1, 2, 3, 4 and back to 1, so four clicks after View return to SCREEN1. Custom
  // keeps the current bounds 100,50,300,400 with arrangement 99, and a second Custom returns to 1.
  // In the seventh case, Arrange after Custom goes on from 2 to 3. Unticking View again stores
  // nothing.
  const Case cases[] = {
      {{}, "SCREEN5", false, -1, "unchanged"},
      {{View}, "SCREEN1", false, 1, "720,2,300,400"},
      {{View, Arrange, Arrange, Arrange}, "SCREEN4", false, 4, "2,2,300,400"},
      {{View, Arrange, Arrange, Arrange, Arrange}, "SCREEN1", false, 1, "720,2,300,400"},
      {{View, Custom}, "SCREEN5", true, 99, "100,50,300,400"},
      {{View, Custom, Custom}, "SCREEN1", false, 1, "720,2,300,400"},
      {{View, Arrange, Custom, Arrange}, "SCREEN3", false, 3, "2,364,300,400"},
      {{View, Custom, View}, "SCREEN5", false, -1, "unchanged"},
  };
  Present();
  // The difference between the frame and the client size. It makes the outer size 300 by 400, the
  // size every expected bounds string ends with.
  const QSize frame = XwdMainForm->frameGeometry().size() - XwdMainForm->size();
  // A minimum client size of 300x400 less the frame keeps an arrangement from shrinking the
  // window, so only its position changes between cases.
  XwdMainForm->setMinimumSize(QSize(300, 400) - frame);
  for (const Case& c : cases) {
    // Marker values: a case expecting -1 and "unchanged" proves that Save wrote neither key.
    XwdProcs->WriteSetting("AutoArrange", -1);
    XwdProcs->WriteSetting("ScreenBoundsMain", "unchanged");
    // The bounds every run starts from, and the ones a Custom layout stores as "100,50,300,400".
    XwdMainForm->SetBounds(100, 50, 300, 400);
    RunPreferences([&](TXwdPrefForm& form) {
      // Every run starts from the same picture. The arrange button and the custom box stay
      // disabled until the layout box is ticked.
      EXPECT_EQ(form.PreviewPicture(), "SCREEN5");
      EXPECT_FALSE(form.ArrangeBtn->isEnabled());
      EXPECT_FALSE(form.SaveAllChk->isEnabled());
      for (Step step : c.steps)
        (step == View ? form.ViewChk : step == Arrange ? static_cast<QAbstractButton*>(form.ArrangeBtn) : form.SaveAllChk)
            ->click();
      EXPECT_EQ(form.PreviewPicture(), c.picture);
      EXPECT_EQ(form.UserLbl->isVisibleTo(&form), c.userConfigured);
      // Both controls follow the layout box in either direction, including when the last step
      // unticks it.
      EXPECT_EQ(form.ArrangeBtn->isEnabled(), form.ViewChk->isChecked());
      EXPECT_EQ(form.SaveAllChk->isEnabled(), form.ViewChk->isChecked());
      form.SaveBtn->click();
    });
    // The default of 0 never meets -1, so a case expecting -1 matches only the marker written
    // above.
    EXPECT_EQ(XwdProcs->ReadSetting("AutoArrange", 0), c.stored) << c.picture << " after " << c.steps.size();
    EXPECT_EQ(XwdProcs->ReadSetting("ScreenBoundsMain", ""), c.mainBounds) << c.picture << " after " << c.steps.size();
  }
}

// With no puzzle open, View then Arrange stores arrangement 2. No window bounds are written, which
// the "(none)" default shows.
TEST_F(Preferences, WithoutAPuzzleTheArrangementIsStoredButNoBounds) {
  Start();
  RunPreferences([](TXwdPrefForm& form) {
    form.ViewChk->click();
    form.ArrangeBtn->click();
    form.SaveBtn->click();
  });
  EXPECT_EQ(XwdProcs->ReadSetting("AutoArrange", 0), 2);
  EXPECT_EQ(XwdProcs->ReadSetting("ScreenBoundsMain", "(none)"), "(none)");
}

// Defaults on General ticks Change Screen Layout, whose rule sets arrangement 1, and then
// arranges once more: from an unticked box the result is 2, from a ticked one 1.
TEST_F(Preferences, DefaultsOnGeneralArrangesOnceMoreAfterTheLayoutBox) {
  // From an unticked box, Defaults ticks layout, its rule sets 1 and the extra arrange gives 2.
  Start();
  RunPreferences([](TXwdPrefForm& form) {
    form.PageControl1->setCurrentIndex(TXwdPrefForm::GeneralPage);
    form.DefaultsBtn->click();
    EXPECT_TRUE(form.ViewChk->isChecked());
    EXPECT_EQ(form.arrangement, 2);
    EXPECT_EQ(form.PreviewPicture(), "SCREEN2");

    // Moves to 3 and ticks the custom box, so the second Defaults starts from a ticked layout box
    // with custom bounds. It must untick custom and end on 1.
    form.ArrangeBtn->click();
    form.SaveAllChk->click();
    form.DefaultsBtn->click();
    EXPECT_EQ(form.arrangement, 1);
    EXPECT_EQ(form.PreviewPicture(), "SCREEN1");
    EXPECT_FALSE(form.SaveAllChk->isChecked());
    EXPECT_FALSE(form.UserLbl->isVisibleTo(&form));
    form.CancelBtn->click();
  });
}

// Everything the window shows, by page, as text.
std::map<std::string, std::string> Snapshot(TXwdPrefForm& form) {
  // Each font is turned into "Name Size Style Colour", so one string compares the whole choice.
  // The status default, bold Times New Roman 11 in clNavy, reads "Times New Roman 11 1 clNavy".
  auto font = [](const FontChoice& f) {
    return f.Name.toStdString() + " " + std::to_string(f.Size) + " " + std::to_string(f.Style) + " " +
           ColorToString(f.Color);
  };
  auto ticked = [](QCheckBox* box) { return std::string(box->isChecked() ? "ticked" : "unticked"); };
  // Each key starts with the name of the tab that owns the control. That is how
  // DefaultsResetsOnlyTheVisiblePage tells the controls of the visible page from the rest.
  std::map<std::string, std::string> shown{
      {"General/SOUNDS", ticked(form.SoundChk)},
      {"General/SPEECH", ticked(form.SpeechChk)},
      {"General/CURSORS", ticked(form.CursorChk)},
      {"General/COUNTS", ticked(form.CountsChk)},
      {"General/layout", ticked(form.ViewChk)},
      {"General/custom", ticked(form.SaveAllChk)},
      {"General/picture", form.PreviewPicture().toStdString()},
      {"View/letters", ColorToString(form.LetterColor)},
      {"View/filled", ColorToString(form.FilledColor)},
      {"View/font", font(form.GridFont)},
      {"Print/definitions", ticked(form.DefsChk)},
      {"Print/margin", std::to_string(form.MarginEdit->value())},
      {"Fonts/solve", font(form.SolveFont)},
      {"Fonts/defs", font(form.DefsFont)},
      {"Fonts/auto", font(form.AutoFont)},
      {"Fonts/status", font(form.StatusFont)},
      {"Language/language", std::to_string(form.LangItemIndex())},
  };
  // Tool paths are keyed by index, 0 to ToolCount - 1, in the order of PathEdits.
  for (int tool = 0; tool < TXwdPrefForm::ToolCount; ++tool)
    shown["Tools/" + std::to_string(tool)] = form.PathEdits[tool]->text().toStdString();
  return shown;
}

TEST_F(Preferences, DefaultsResetsOnlyTheVisiblePage) {
  // Sounds start off, so Defaults on General has a box to tick. The value passes through toInt in
  // Seed.
  Store seeded = kSeeded;
  seeded["Integer/PlaySounds"] = 0;
  Seed(seeded);
  // The Tools page expects the seeded paths, not empty ones. The "typed" text set below makes that
  // reading visible.
  const std::map<std::string, std::map<std::string, std::string>> expected{
      {"General",
       {{"General/SOUNDS", "ticked"}, {"General/SPEECH", "unticked"}, {"General/CURSORS", "unticked"},
        {"General/COUNTS", "unticked"}, {"General/layout", "ticked"}, {"General/custom", "unticked"},
        {"General/picture", "SCREEN2"}}},
      {"View",
       {{"View/letters", "clWhite"}, {"View/filled", "clBlack"}, {"View/font", "Arial 11 0 clBlack"}}},
      {"Print", {{"Print/definitions", "ticked"}, {"Print/margin", "0"}}},
      {"Tools",
       {{"Tools/0", "/usr/bin/dict tool"}, {"Tools/1", "/opt/thes"}, {"Tools/2", "/opt/quill/Hintvault.exe"},
        {"Tools/3", "/opt/jott"}, {"Tools/4", "/opt/quill/Postwick.exe"}}},
      {"Fonts",
       {{"Fonts/solve", "Times New Roman 11 0 clBlack"}, {"Fonts/defs", "Times New Roman 10 0 clBlack"},
        {"Fonts/auto", "Times New Roman 11 0 clBlack"}, {"Fonts/status", "Times New Roman 11 1 clNavy"}}},
      {"Language", {{"Language/language", "0"}}},
  };
  Start();
  // Walks every page index from General to Language. Each page gets a fresh window, so one page's
  // Defaults cannot leak into the next.
  for (int page = TXwdPrefForm::GeneralPage; page <= TXwdPrefForm::LanguagePage; ++page) {
    RunPreferences([&](TXwdPrefForm& form) {
      // Typed paths, so that the Tools page's Defaults shows what it reads again.
      for (QLineEdit* edit : form.PathEdits) edit->setText("typed");
      const auto before = Snapshot(form);
      form.PageControl1->setCurrentIndex(page);
      // The tab's own text picks the expected group, so a tab that is renamed makes expected.at
      // throw.
      const std::string name = form.PageControl1->tabText(page).toStdString();
      form.DefaultsBtn->click();
      const auto after = Snapshot(form);
      // Every control outside the visible page must keep exactly the value it had before Defaults
      // was clicked.
      for (const auto& [key, value] : after) {
        const auto& wanted = expected.at(name);
        if (wanted.contains(key))
          EXPECT_EQ(value, wanted.at(key)) << key;
        else
          EXPECT_EQ(value, before.at(key)) << key << " changed by Defaults on " << name;
      }
      // Cancel leaves the store as seeded, so every page starts from the same values.
      form.CancelBtn->click();
    });
  }
}

// Paints the preview into a real image, then paints it again into a recording canvas with
// one-pixel squares.
TEST_F(Preferences, PreviewGridPaintsTheColoursAtTheirSquares) {
  Start();
  RunPreferences([](TXwdPrefForm& form) {
    form.LetterColor = clYellow;
    form.FilledColor = clNavy;
    // Sized like the pad, so the number of whole squares below follows from its size.
    QImage image(form.GridPad->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      QtCanvas canvas(painter);
      form.GridPadPaint(canvas);
    }
    // The assertions on squares and samples assume 30-pixel squares. The pad must hold at least 5
    // columns and 4 rows of them.
    const int s = DefaultSquareSize;
    ASSERT_EQ(s, 30);
    ASSERT_GE(image.width(), 5 * s);
    ASSERT_GE(image.height(), 4 * s);
    // Sampled just inside each square's corner, clear of its centred letter.
    for (int row = 1; row <= image.height() / s; ++row) {
      for (int column = 1; column <= image.width() / s; ++column) {
        // The filled squares are rows 1 to 3 of column 4 plus row 1 of column 5. Column 4, row 2,
        // for example, is sampled at (93, 33).
        const bool filled = (column == 4 && row <= 3) || (column == 5 && row == 1);
        EXPECT_EQ(FromQColor(image.pixelColor((column - 1) * s + 3, (row - 1) * s + 3)), filled ? clNavy : clYellow)
            << "column " << column << ", row " << row;
      }
    }
    // The outlines are in the filled colour.
    EXPECT_EQ(FromQColor(image.pixelColor(s, s + 10)), clNavy);

    // A screen too small for whole squares still paints, with squares of one pixel.
    DefaultSquareSize = 0;
    testing_support::RecordingCanvas recorded;
    form.GridPadPaint(recorded);
    DefaultSquareSize = s;
    const auto squares = recorded.CallsOf(CanvasCall::Kind::Rectangle);
    // One rectangle more than (width + 1) × (height + 1) squares. With one-pixel squares the pad
    // holds one more square than it has pixels along each side.
    ASSERT_EQ(squares.size(), 1u + (image.width() + 1) * (image.height() + 1));
    // The corners (3,0) to (5,2) put this square at column 4 of row 1 when squares sit one pixel
    // apart. It is one of the filled squares, hence navy.
    EXPECT_EQ(QRect(QPoint(squares[4].Left, squares[4].Top), QPoint(squares[4].Right, squares[4].Bottom)),
              QRect(QPoint(3, 0), QPoint(5, 2)));
    EXPECT_EQ(squares[4].Brush.Color, clNavy);
    form.CancelBtn->click();
  });
}

// The right button picks the filled colour and the left button the letter colour, and each swatch
// follows. The middle button changes nothing.
TEST_F(Preferences, ColourGridButtonsSetTheLetterAndFilledColours) {
  Start();
  RunPreferences([](TXwdPrefForm& form) {
    form.PageControl1->setCurrentIndex(TXwdPrefForm::ViewPage);
    QTest::mouseClick(form.ColorGrid1, Qt::RightButton, {}, form.ColorGrid1->CellCentre(clTeal));
    QTest::mouseClick(form.ColorGrid1, Qt::LeftButton, {}, form.ColorGrid1->CellCentre(clAqua));
    EXPECT_EQ(form.FilledColor, clTeal);
    EXPECT_EQ(form.LetterColor, clAqua);
    EXPECT_EQ(FromQColor(form.FilledSwatch->palette().color(QPalette::Window)), clTeal);
    EXPECT_EQ(FromQColor(form.LetterSwatch->palette().color(QPalette::Window)), clAqua);
    // The middle button chooses nothing.
    QTest::mouseClick(form.ColorGrid1, Qt::MiddleButton, {}, form.ColorGrid1->CellCentre(clRed));
    EXPECT_EQ(form.FilledColor, clTeal);
    EXPECT_EQ(form.LetterColor, clAqua);
    form.SaveBtn->click();
  });
  // The letter colour is stored under BlankSqColor, the key that holds clWhite by default, while
  // the filled colour goes to FilledSqColor.
  EXPECT_EQ(XwdProcs->ReadSetting("FilledSqColor", ""), "clTeal");
  EXPECT_EQ(XwdProcs->ReadSetting("BlankSqColor", ""), "clAqua");
}

TEST_F(Preferences, FontButtonsOfferTheirFontAndTakeTheChoice) {
  Seed(kSeeded);
  Start();
  // Member pointers pair each font button with the form's FontChoice. The prefix names its keys,
  // with "" giving the grid font's plain FontName, FontSize, FontStyle and FontColor.
  struct Case {
    QPushButton* TXwdPrefForm::*button;
    FontChoice TXwdPrefForm::*font;
    const char* prefix;
  };
  const Case cases[] = {
      {&TXwdPrefForm::FontBtn, &TXwdPrefForm::GridFont, ""},
      {&TXwdPrefForm::SolveFontBtn, &TXwdPrefForm::SolveFont, "Solve"},
      {&TXwdPrefForm::DefsListBtn, &TXwdPrefForm::DefsFont, "Defs"},
      {&TXwdPrefForm::AutoFontBtn, &TXwdPrefForm::AutoFont, "Auto"},
      {&TXwdPrefForm::StatusBoxBtn, &TXwdPrefForm::StatusFont, "Status"},
  };
  // Unlike every seeded font in name, size, style and colour, so each saved field shows that the
  // choice was taken.
  const FontChoice chosen{"Liberation Mono", 16, fsBold | fsUnderline, clRed};
  for (const Case& c : cases) {
    const QString prefix = c.prefix;
    RunPreferences([&](TXwdPrefForm& form) {
      // Copied before the clicks, so the cancelled dialog can be checked against it.
      const FontChoice shown = form.*c.font;
      dialogs.ExpectFont(std::nullopt);
      (form.*c.button)->click();
      // The dialog is offered exactly what the store holds for that prefix, field by field.
      const FontChoice offered = dialogs.Log().back().Font;
      EXPECT_EQ(offered.Name, XwdProcs->ReadSetting(prefix + "FontName", "")) << c.prefix;
      EXPECT_EQ(offered.Size, XwdProcs->ReadSetting(prefix + "FontSize", 0)) << c.prefix;
      EXPECT_EQ(offered.Style, XwdProcs->ReadSetting(prefix + "FontStyle", -1)) << c.prefix;
      EXPECT_EQ(ColorToString(offered.Color), XwdProcs->ReadSetting(prefix + "FontColor", "").toStdString());
      EXPECT_EQ((form.*c.font).Name, shown.Name) << "a cancelled dialog changes nothing";

      // The second click takes the chosen font, and Save stores it under the same prefix.
      dialogs.ExpectFont(chosen);
      (form.*c.button)->click();
      form.SaveBtn->click();
    });
    EXPECT_EQ(XwdProcs->ReadSetting(prefix + "FontName", ""), "Liberation Mono") << c.prefix;
    EXPECT_EQ(XwdProcs->ReadSetting(prefix + "FontSize", 0), 16) << c.prefix;
    EXPECT_EQ(XwdProcs->ReadSetting(prefix + "FontStyle", 0), fsBold | fsUnderline) << c.prefix;
    EXPECT_EQ(XwdProcs->ReadSetting(prefix + "FontColor", ""), "clRed") << c.prefix;
  }
}

// The previews show the seeded fonts. "$00123456" in DefsFontColor arrives as the colour 0x123456.
TEST_F(Preferences, FontPreviewsShowTheirFonts) {
  Seed(kSeeded);
  Start();
  RunPreferences([](TXwdPrefForm& form) {
    EXPECT_EQ(form.SolvePreview->item(0)->text(), "Solve mode clues list");
    EXPECT_EQ(form.DefsPreview->item(0)->text(), "Definitions listing");
    EXPECT_EQ(form.AutoPreview->text(), "Autoclue puzzle definitions");
    EXPECT_EQ(form.AutoPreview->maxLength(), 60);
    EXPECT_EQ(form.StatusPreview->toPlainText(), "Status Box");
    EXPECT_EQ(form.SolvePreview->font().pointSize(), 9);
    EXPECT_TRUE(form.SolvePreview->font().italic());
    EXPECT_EQ(FromQColor(form.SolvePreview->palette().color(QPalette::Text)), clGreen);
    EXPECT_TRUE(form.DefsPreview->font().underline());
    EXPECT_EQ(FromQColor(form.DefsPreview->palette().color(QPalette::Text)), 0x123456);
    EXPECT_TRUE(form.AutoPreview->font().strikeOut());
    EXPECT_EQ(form.StatusPreview->font().pointSize(), 10);
    form.CancelBtn->click();
  });
}

// Each Browse gets its own title, and the program's filter is followed by the all-files pair.
TEST_F(Preferences, BrowseAsksForEveryProgramWithItsTitleAndAllFiles) {
  Start();
  struct Case {
    TXwdPrefForm::Tool tool;
    const char* title;
    const char* filter;
  };
  const Case cases[] = {
      {TXwdPrefForm::DictTool, "Link Dictionary", "Dictionary Files (*.EXE)|*.EXE"},
      {TXwdPrefForm::ThesTool, "Link Thesaurus", "Thesaurus Files (*.EXE)|*.EXE"},
      {TXwdPrefForm::HintTool, "Link Hintvault", "Quillmere Hintvault (*.EXE)|*.EXE"},
      {TXwdPrefForm::JottTool, "Link Text Editor", "Editor Files (*.EXE)|*.EXE"},
      {TXwdPrefForm::PostTool, "Link Postwick", "Quillmere Postwick (*.EXE)|*.EXE"},
  };
  RunPreferences([&](TXwdPrefForm& form) {
    for (const Case& c : cases) {
      // A path with spaces and the tool's index. For PostTool it becomes "/opt/my tools/program
      // 4", the path checked after Save.
      const QString program = QString("/opt/my tools/program %1").arg(int(c.tool));
      dialogs.ExpectOpen(program);
      form.BrowseBtns[c.tool]->click();
      const FileDialogRequest& asked = dialogs.Log().back().File;
      EXPECT_EQ(asked.Title, c.title);
      EXPECT_EQ(asked.Filter, QString(c.filter) + "|All files (*)|*");
      EXPECT_EQ(asked.FilterIndex, 2) << "all files are offered first";
      // A pattern such as "*.exe" in the name field would hide the programs again on Enter.
      EXPECT_EQ(asked.FileName, "");
      EXPECT_EQ(form.PathEdits[c.tool]->text(), program);
      // Cancelled, the path stays.
      dialogs.ExpectOpen(std::nullopt);
      form.BrowseBtns[c.tool]->click();
      EXPECT_EQ(form.PathEdits[c.tool]->text(), program);
    }
    form.SaveBtn->click();
  });
  EXPECT_EQ(XwdProcs->ReadSetting("PostPath", ""), "/opt/my tools/program 4");
  // The Tools menu item for the post tool reads the new path at once, with no restart.
  EXPECT_TRUE(XwdMainForm->ToolItems[5]->isEnabled()) << "the Tools item follows its new path";
}

// In the real dialog the name field starts empty: a pattern there would take the filter's place
// on Enter and hide the programs, which have no extension here.
TEST_F(Preferences, BrowseOpensTheRealDialogWithAnEmptyNameField) {
  // A script with no extension, which a *.EXE filter would hide.
  const QString program = TempPath("dictionary");
  WriteFile(program, "#!/bin/sh\n");
  Start();
  // The real dialogs are installed only inside the preferences window, so that window itself is
  // still answered by the stubs.
  QtDialogs real;
  // Holds the name field's text from the first tick that saw the dialog, before the driver typed
  // anything into it.
  std::optional<QString> nameField;
  bool timedOut = false;
  // The file is typed into the name field as a user would: selectFile leaves a field that has
  // the focus alone and selects the file in the list instead, which finds nothing while the
  // dialog's thread still reads the folder. The driver types it again on every tick until the
  // dialog has closed, and gives up after a bound instead of waiting for ever.
  const QDeadlineTimer deadline(std::chrono::seconds(30));
  QTimer driver;
  // Fires inside the modal loop of the real file dialog, every 50 ms.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    // Until the file dialog is up, the active modal widget is the preferences window. qobject_cast
    // then gives null and the tick does nothing.
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!nameField && field) nameField = field->text();
    // With no name field found, the dialog is rejected as well, so the click always returns and
    // the test ends.
    if (deadline.hasExpired() || !field) {
      timedOut = true;
      dialog->reject();
      return;
    }
    field->setText(program);
    // Queued, so accept runs from the event loop after the text is set. If the dialog does not
    // take the file, it stays open and the next tick types again.
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
  });
  RunPreferences([&](TXwdPrefForm& form) {
    InstallDialogs(&real);
    driver.start(50);
    form.BrowseBtns[TXwdPrefForm::DictTool]->click();
    // The click returns only once the dialog has closed, so the timer has no dialog left to drive.
    driver.stop();
    // The stubs come back before the assertions and the Cancel, so later dialogs meet the script
    // again.
    InstallDialogs(&dialogs);
    EXPECT_EQ(form.PathEdits[TXwdPrefForm::DictTool]->text(), program);
    form.CancelBtn->click();
  });
  ASSERT_TRUE(nameField.has_value()) << "no file dialog";
  EXPECT_EQ(*nameField, "");
  EXPECT_FALSE(timedOut) << "the dialog did not take the file";
}

// Everything after the last bar is replaced by the digit, and a byline with no bar gains "|digit".
// The result is held to 60 characters: 60 n's give 58 n's plus "|5", which is 60 in all.
TEST(PreferencesByline, TheLanguageDigitTakesThePlaceAfterTheLastBar) {
  struct Case {
    std::string byline;
    int language;
    std::string expected;
  };
  const Case cases[] = {
      {"Ann|0", 4, "Ann|4"},
      {"Ann|4", 4, "Ann|4"},
      {"A|B|5", 2, "A|B|2"},
      {"Ann|", 1, "Ann|1"},
      {"Ann|12", 3, "Ann|3"},
      {"Ann", 4, "Ann|4"},  // a byline from elsewhere keeps its name whole
      {"", 8, "|8"},
      {std::string(60, 'n'), 5, std::string(58, 'n') + "|5"},
      {std::string(59, 'n') + "|", 6, std::string(58, 'n') + "|6"},
  };
  for (const Case& c : cases) EXPECT_EQ(BylineWithLanguage(c.byline, c.language), c.expected) << c.byline;
}

TEST_F(Preferences, ChoosingALanguageRewritesTheOpenPuzzleAtOnce) {
  // The stored language, 5, differs from the puzzle's "|0". Opening the window must not rewrite
  // the byline with it.
  XwdProcs->WriteSetting("GridLanguage", 5);
  Present("Ann|0");
  ASSERT_EQ(PuzzleModified, 0);
  RunPreferences([](TXwdPrefForm& form) {
    // Showing the window with Swedish chosen leaves the puzzle alone.
    EXPECT_EQ(form.LangItemIndex(), 5);
    EXPECT_EQ(Puzzle.BylineText.Text(), "Ann|0");
    EXPECT_EQ(PuzzleModified, 0);
    // A click rewrites the byline and marks the puzzle modified at once, before Save or Cancel.
    form.LangGroup->button(4)->click();  // German
    EXPECT_EQ(Puzzle.BylineText.Text(), "Ann|4");
    EXPECT_EQ(PuzzleModified, 1);
    // Defaults setting English is no choice of the user's.
    form.PageControl1->setCurrentIndex(TXwdPrefForm::LanguagePage);
    form.DefaultsBtn->click();
    EXPECT_EQ(form.LangItemIndex(), 0);
    EXPECT_EQ(Puzzle.BylineText.Text(), "Ann|4");
    form.CancelBtn->click();
  });
  // The byline keeps German after Cancel, while the stored language stays 5 because nothing was
  // saved.
  EXPECT_EQ(Puzzle.BylineText.Text(), "Ann|4") << "the choice outlives Cancel";
  EXPECT_EQ(XwdProcs->ReadSetting("GridLanguage", 0), 5);

  // The language the puzzle already has changes nothing.
  PuzzleModified = 0;
  RunPreferences([](TXwdPrefForm& form) {
    form.LangGroup->button(4)->click();
    form.CancelBtn->click();
  });
  EXPECT_EQ(PuzzleModified, 0);
}

// With no puzzle, only the setting changes. The byline stays empty and the puzzle unmodified.
TEST_F(Preferences, ChoosingALanguageWithoutAPuzzleChangesNoByline) {
  Start();
  // EditMode 0 confirms that no puzzle is open.
  ASSERT_EQ(EditMode, 0);
  RunPreferences([](TXwdPrefForm& form) {
    form.LangGroup->button(2)->click();
    form.SaveBtn->click();
  });
  EXPECT_EQ(Puzzle.BylineText.Text(), "");
  EXPECT_EQ(PuzzleModified, 0);
  EXPECT_EQ(XwdProcs->ReadSetting("GridLanguage", 0), 2);
}

// Only a puzzle being constructed, with a file, takes the language at once: a solver's puzzle
// keeps its own, and a recycled one (no file, the mode still solve) has nothing to take it. The
// choice, even cancelled, leaves nothing to save, and leaving the program saves nothing.
class LanguageWhileSolving : public Preferences {
 protected:
  // Opened without "-C", so the puzzle is in solve mode. The file's bytes are kept so they can be
  // compared after leaving.
  void Solve() {
    SetGrid("AB CD");
    Puzzle.BylineText.Assign("Ann|0");
    path_ = TempPath("solve.xwd");
    XwdProcs->SavePuzzle(path_);
    saved_ = ReadFile(path_);
    Puzzle = TXwdPuzzle{};
    XwdMainForm->SetCommandLine({path_});
    XwdMainForm->Show();
    ASSERT_EQ(EditMode, emSolve);
  }

  // Close must return true with no dialog scripted. A prompt to save or an error about the file
  // would fail here.
  void ChooseGermanThenLeave() {
    RunPreferences([](TXwdPrefForm& form) {
      form.LangGroup->button(4)->click();
      form.CancelBtn->click();
    });
    EXPECT_EQ(Puzzle.BylineText.Text(), "Ann|0");
    EXPECT_EQ(PuzzleModified, 0);
    EXPECT_TRUE(XwdMainForm->Close());
  }

  QString path_;
  QByteArray saved_;
};

TEST_F(LanguageWhileSolving, TheSolversFileKeepsItsLanguage) {
  Solve();
  ChooseGermanThenLeave();
  EXPECT_EQ(ReadFile(path_), saved_);
}

TEST_F(LanguageWhileSolving, ARecycledPuzzleLetsTheProgramEnd) {
  Solve();
  // Entries equal to the solution complete the grid. Scoring, with its dialog answered mrAbort,
  // leaves a puzzle without a file name, as the assertion shows.
  for (int x = 1; x <= Puzzle.GridSize; ++x)
    for (int y = 1; y <= Puzzle.GridSize; ++y) Puzzle.Entries(x, y) = Puzzle.Solution(x, y);
  dialogs.ExpectModal([](TForm&) { return mrAbort; });
  XwdMainForm->ScorePuzzle1->trigger();
  ASSERT_TRUE(PuzzleFileName.isEmpty());
  // A message that the file "" cannot be written would be a dialog the script does not expect.
  ChooseGermanThenLeave();
}

TEST_F(Preferences, ADenserScreenGivesTheLongCaptionsASmallerFont) {
  FixedMetrics dense;
  dense.PixelsPerInch = 120;
  // Set before the main window and the preferences window are built, so their captions are sized
  // for 120 pixels per inch.
  SetFixedMetrics(dense);
  Start();
  RunPreferences([](TXwdPrefForm& form) {
    // round(8 x 96 / 120) = 6 points.
    for (QWidget* widget : std::initializer_list<QWidget*>{form.SaveAllChk, form.ViewChk, form.LeftLegendLbl,
                                                           form.RightLegendLbl})
      EXPECT_EQ(widget->font().pointSize(), 6);
    form.CancelBtn->click();
  });
}

// After OK the open windows show the new colours and fonts, and the main window the new level,
// tools and status font, without a restart.
TEST_F(Preferences, TheOpenWindowsTakeTheNewSettingsAfterOK) {
  // A presented puzzle gives the grid squares to sample. The clues and autoclue windows are open,
  // so they must take the fonts while showing.
  Present();
  CluesForm->Show();
  AutoclueForm->Show();
  const FontChoice clues{"Liberation Mono", 15, fsBold, clMaroon};
  const FontChoice autoclue{"Liberation Sans", 13, fsItalic, clGreen};
  const FontChoice status{"Liberation Serif", 9, 0, clPurple};
  RunPreferences([&](TXwdPrefForm& form) {
    form.SoundChk->click();
    form.PathEdits[TXwdPrefForm::HintTool]->setText("/opt/Hintvault.exe");
    QTest::mouseClick(form.ColorGrid1, Qt::LeftButton, {}, form.ColorGrid1->CellCentre(clYellow));
    for (const auto& [button, font] : {std::pair{form.SolveFontBtn, clues}, {form.AutoFontBtn, autoclue},
                                       {form.StatusBoxBtn, status}}) {
      dialogs.ExpectFont(font);
      button->click();
    }
    form.SaveBtn->click();
  });

  // From the default level 1, the click on the sounds box gives level 0.
  EXPECT_EQ(SoundLevel, 0);
  // The Hintvault path typed above enables its Tools menu item.
  EXPECT_TRUE(XwdMainForm->ToolItems[3]->isEnabled());
  // The middle of an empty letter square of the grid, one without a number.
  const QImage& grid = XwdGridForm->BackBuffer();
  // The centre of the square at zero-based column 7, row 7, for example (225, 225) with 30-pixel
  // squares. It must show the letter colour picked with the left button.
  EXPECT_EQ(FromQColor(grid.pixelColor(SquareSize * 7 + SquareSize / 2, SquareSize * 7 + SquareSize / 2)), clYellow);
  const auto shows = [](QWidget* widget, const FontChoice& font) {
    EXPECT_EQ(widget->font().pointSize(), font.Size);
    EXPECT_EQ(FontStyleOf(widget->font()), font.Style);
    EXPECT_EQ(widget->font().family(), font.Name);
    EXPECT_EQ(FromQColor(widget->palette().color(QPalette::Text)), font.Color);
  };
  shows(CluesForm->ClueList, clues);
  shows(AutoclueForm->DefEdit, autoclue);
  shows(XwdMainForm->DataMemo, status);
}

}  // namespace
