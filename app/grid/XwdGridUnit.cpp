/*
 * Runs the puzzle grid window: it reads its colours, font, letter set and place from the settings
 * when shown, sizes itself to the grid at SquareSize, and draws squares into its back buffer
 * through Canvas(). Mouse presses either design the grid (emSquares) or select a word, and keys
 * then write letters into that word. The selection is shared state: CursorPos holds a client pixel
 * of the current square and Direction its orientation, and every drawing and key step reads both.
 * Pixels map to cells through CellOf and back through CornerOf at the present Square(), so the
 * square size must not change under a live selection.
 */
#include "app/grid/XwdGridUnit.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QtMath>
#include <string>
#include <utility>

#include "app/clues/XwdAutoUnit.h"
#include "app/grid/GridCursor.h"
#include "app/grid/GridDesign.h"
#include "app/grid/GridLayout.h"
#include "app/grid/XwdClueUnit.h"
#include "app/main/XwdMainUnit.h"
#include "app/puzzle/WordGeometry.h"
#include "app/puzzle/WindowSettings.h"
#include "app/puzzle/XwdProcsUnit.h"
#include "platform/gui/AnsiText.h"
#include "platform/gui/QtCanvas.h"
#include "platform/gui/ScreenCursors.h"
#include "platform/gui/SystemMetrics.h"

using namespace platform::gui;

// Filled by BuildLetterSet; FormKeyPress checks each typed character against it through
// AcceptGridKey.
TLetterSet LetterSet;
TXwdGridForm* XwdGridForm = nullptr;

namespace {

// Sets a flag for the life of a scope and then restores it.
class TFlagScope {
 public:
  // The flag's own value is saved, not false, so a nested scope (FormResize's snap around
  // SetGridBounds' own scope) leaves it true on exit.
  explicit TFlagScope(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~TFlagScope() { flag_ = saved_; }
  // Not copyable, so the saved value is written back exactly once.
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

TXwdGridForm::TXwdGridForm() {
  // A tool window with a caption only; StrongFocus lets the window take the key events that enter
  // letters.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFocusPolicy(Qt::StrongFocus);
  UseBackBuffer();
  // The back buffer is reached through the lambda on each use rather than held once, and update()
  // is the canvas's way to ask for a repaint.
  backBufferCanvas_ = std::make_unique<QtCanvas>([this]() -> QImage& { return BackBuffer(); }, ScreenPixelsPerInch(),
                                                 [this] { update(); });
}

TXwdGridForm::~TXwdGridForm() = default;

// A canvas set by SetCanvas takes precedence; without one everything goes to the back buffer.
Canvas& TXwdGridForm::Canvas() { return canvas_ ? *canvas_ : *backBufferCanvas_; }

void TXwdGridForm::SetCanvas(platform::gui::Canvas* canvas) {
  platform::gui::Canvas& next = canvas ? *canvas : *backBufferCanvas_;
  // The state is copied before the switch, so the pen, brush and font in force carry over to the
  // new canvas in either direction.
  next.CopyState(Canvas());
  canvas_ = canvas;
}

// ---- Life cycle and settings ---------------------------------------------------------------

void TXwdGridForm::FormCreate() {
  // Registered here so that LoadGridPrefs can pick it when UseCursors is 1.
  RegisterCursorResource(crPencil, QStringLiteral("PENCIL"), QPoint(0, 31));
  SymmetryOn = 1;
  SwapButtons = 0;
}

// Runs on every show: preferences and letter set are read again, and Cheated and the selection
// start afresh.
void TXwdGridForm::FormShow() {
  LoadGridPrefs();
  BuildLetterSet();
  Cheated = 0;
  RestoreGridBounds();
  QString caption = Caption();
  // The last four characters are dropped and the rest upper-cased; a caption of four or fewer
  // characters becomes empty.
  caption.chop(4);
  SetCaption(caption.toUpper());
  Direction = 0;
}

// The window closes only while AllowChildClose is nonzero; otherwise the close is refused.
void TXwdGridForm::FormCloseQuery(bool& CanClose) { CanClose = AllowChildClose != 0; }

void TXwdGridForm::LoadGridPrefs() {
  // Only the value 1 selects the pencil; any other value gives the default cursor.
  setCursor(XwdProcs->ReadSetting("UseCursors", 0) == 1 ? ScreenCursor(crPencil) : ScreenCursor(crDefault));
  FilledColor = XwdProcs->ReadColorSetting("FilledSqColor", "clBlack");
  BlankColor = XwdProcs->ReadColorSetting("BlankSqColor", "clWhite");
  // Set on whichever canvas is current; SetCanvas copies it onward.
  TCanvasFont& font = Canvas().Font;
  font.Color = XwdProcs->ReadColorSetting("FontColor", "clBlack");
  font.Name = XwdProcs->ReadSetting("FontName", "Arial");
  font.Style = XwdProcs->ReadSetting("FontStyle", 0);
  ApplyFontSize();
}

void TXwdGridForm::ApplyFontSize() {
  // The stored size (11 by default) is scaled by SquareSize against DefaultSquareSize, so it is
  // called again whenever the squares change.
  Canvas().Font.SetSize(ScaledFontSize(XwdProcs->ReadSetting("FontSize", 11), SquareSize, DefaultSquareSize));
}

void TXwdGridForm::BuildLetterSet() {
  int language = 0;
  if (EditMode == emSolve) {
    // A puzzle file names its language by one digit; a digit with no language reads as English.
    language = XwdProcs->GetGridLanguage();
    if (language < 0 || language >= GridLanguageCount) language = 0;
  } else {
    // Outside solving, the stored setting is passed on as read, without the range check above.
    language = XwdProcs->ReadSetting("GridLanguage", 0);
  }
  LanguageSetFor(language, LetterSet);
}

void TXwdGridForm::RestoreGridBounds() {
  // SquareSize must be set first: SetGridBounds sizes the window from it.
  SquareSize = UsableSquareSize(XwdProcs->ReadSetting("ScreenSquare", DefaultSquareSize));
  // Only the corner is used; the size follows from the squares. A grid larger than the one
  // the place was kept for moves up and left until it fits on the screen.
  const TBounds stored = ReadBoundsSetting("ScreenBoundsGrid", {2, 2, 0, 0});
  SetGridBounds(stored.Left, stored.Top, ScreenFit::Whole);
  // Kept so that KeepCommandsInSight acts only on a window that ended up somewhere other than the
  // corner asked for.
  placeAsked_ = QPoint(stored.Left, stored.Top);
  KeepCommandsInSight();
}

void TXwdGridForm::SetGridBounds(int left, int top, ScreenFit fit) {
  const int n = GridSide(Puzzle);
  const int caption = GetSystemMetrics(SM_CYSMCAPTION);
  const QMargins margins = FrameMargins();
  const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
  {
    // A minimum larger than the window resizes it; that is no resize by the user.
    TFlagScope quiet(snapping_);
    // The setting takes the client size, while GridWindowWidth and GridWindowHeight give the outer
    // size, so the frame is subtracted.
    setMinimumSize(QSize(GridWindowWidth(n, MinSquareSize), GridWindowHeight(n, MinSquareSize, caption)) - frame);
  }
  const QSize outer(GridWindowWidth(n, SquareSize), GridWindowHeight(n, SquareSize, caption));
  // Set before SetBounds so that a resize it raises sees the window's own size and leaves
  // SquareSize alone.
  ownSize_ = outer - frame;
  SetBounds(left, top, outer.width(), outer.height(), fit);
  // Replaced by the size actually given, which the fit may have changed.
  ownSize_ = size();
}

QRect TXwdGridForm::FittedBounds(const QRect& wanted, ScreenFit fit, int titleHeight) const {
  const QRect fitted = TForm::FittedBounds(wanted, fit, titleHeight);
  // A window the fit did not move, or one with no visible main window, keeps the fitted place as
  // it is.
  if (fitted == wanted || XwdMainForm == nullptr || !XwdMainForm->Visible()) return fitted;
  return KeepClearOf(fitted, XwdMainForm->CommandBounds(), MetricsScreen());
}

void TXwdGridForm::FormFramed() {
  TForm::FormFramed();
  KeepCommandsInSight();
}

void TXwdGridForm::KeepCommandsInSight() {
  // Nothing happens for a hidden window or for one standing exactly where it was asked to be.
  if (!isVisible() || XwdMainForm == nullptr || !XwdMainForm->Visible() || QPoint(Left(), Top()) == placeAsked_) return;
  // Only an overlap with the main window's command area raises it.
  if (QRect(Left(), Top(), Width(), Height()).intersects(XwdMainForm->CommandBounds())) XwdMainForm->raise();
}

void TXwdGridForm::FormResize() {
  // The snap below resizes the window once more; that resize must not snap again, or a grid
  // of fewer than 10 squares would widen its squares on every round.
  if (snapping_) return;
  const int n = GridSide(Puzzle);
  // No grid, no resize work.
  if (n < 1) return;
  // The highlight is removed while SquareSize still holds the old value, because CursorPos is in
  // pixels and maps to its cell only at the square size it was taken with.
  EndSelection();
  // Only a size the user gave changes the squares; the size this window set itself (before
  // the window manager added its frame) keeps them.
  if (size() != ownSize_) SquareSize = SquareSizeForWidth(Width(), n);
  {
    TFlagScope snap(snapping_);
    SetGridBounds(Left(), Top(), ScreenFit::Reachable);
  }
  ApplyFontSize();
  Repaint();
}

// ---- Drawing -------------------------------------------------------------------------------

int TXwdGridForm::Square() const { return UsableSquareSize(SquareSize); }

// Black squares are read from the solution, so they also count while solving.
bool TXwdGridForm::IsBlack(int x, int y) const { return Puzzle.Solution(x, y) == BlackSquare; }

// A window that appears is painted afresh, whatever its back buffer held before.
void TXwdGridForm::showEvent(QShowEvent* event) {
  TForm::showEvent(event);
  // Redrawn in full so the back buffer matches the grid shown.
  Repaint();
  // The window manager puts a window it shows on top, and once more when it activates it.
  raiseMainOnActivate_ = true;
}

bool TXwdGridForm::event(QEvent* event) {
  const bool handled = TForm::event(event);
  // std::exchange clears the flag, so only the first activation after each show raises the main
  // window.
  if (event->type() == QEvent::WindowActivate && std::exchange(raiseMainOnActivate_, false)) KeepCommandsInSight();
  return handled;
}

void TXwdGridForm::DrawCell(int X, int Y, TColor Colour, bool ShowSolution) {
  const int s = Square();
  // Pixel to cell; the caller may pass any pixel of the square.
  const int x = CellOf(X, s), y = CellOf(Y, s);
  // A pixel outside the grid draws nothing.
  if (!IsGridCell(Puzzle, x, y)) return;
  std::uint8_t ch = 0;
  if (EditMode == emSolve && !ShowSolution) {
    ch = Puzzle.Entries(x, y);
  } else {
    ch = Puzzle.Solution(x, y);
    // The placeholder is shown as '?' while designing or when the solution is shown.
    if (ch == PlaceholderLetter) ch = '?';
  }

  platform::gui::Canvas& canvas = Canvas();
  canvas.Pen.Color = FilledColor;
  // Black squares are always filled with FilledColor, whatever Colour is asked for.
  canvas.Brush.Color = IsBlack(x, y) ? FilledColor : Colour;
  canvas.Brush.Style = BrushStyle::Solid;
  // One pixel past the square, so neighbouring squares share a border line.
  canvas.Rectangle(X, Y, X + s + 1, Y + s + 1);

  // Empty and black squares get no letter.
  if (ch != EmptySquare && ch != BlackSquare) {
    const QString text = FromAnsi(std::string(1, static_cast<char>(ch)));
    canvas.Brush.Style = BrushStyle::Clear;
    // The letter is centred in the square with a clear brush, so the fill shows behind it.
    canvas.TextOut(X + (s - canvas.TextWidth(text)) / 2, Y + (s - canvas.TextHeight(text)) / 2, text);
    canvas.Brush.Style = BrushStyle::Solid;
  }

  if (XwdMainForm->GuidelinesShown()) {
    // For a side of 15 this gives 8, the centre column and row of the 1-based grid; for an even
    // side of 14 it also gives 8, just right of and below the middle.
    const int middle = Puzzle.GridSize / 2 + 1;
    canvas.Pen.Style = PenStyle::Dot;
    canvas.Pen.Color = clRed;
    // Mask mode combines the red dots with the fill already drawn.
    canvas.Pen.Mode = PenMode::Mask;
    if (x == middle) {
      canvas.MoveTo(X + s / 2, Y);
      canvas.LineTo(X + s / 2, Y + s + 1);
    }
    if (y == middle) {
      canvas.MoveTo(X, Y + s / 2);
      canvas.LineTo(X + s + 1, Y + s / 2);
    }
    // Restored so that the next Rectangle draws a solid border in FilledColor.
    canvas.Pen.Style = PenStyle::Solid;
    canvas.Pen.Color = FilledColor;
    canvas.Pen.Mode = PenMode::Copy;
  }
}

void TXwdGridForm::HighlightWord(int X, int Y, TColor Colour) {
  // RemoveHighlight itself is not drawn; the squares go back to BlankColor.
  const TColor colour = Colour == RemoveHighlight ? BlankColor : Colour;
  const int s = Square();
  int x = CellOf(X, s), y = CellOf(Y, s);
  // The first cell is drawn even when it is black; the word ends at a black square or the edge.
  if (IsGridCell(Puzzle, x, y)) {
    do {
      DrawCell(CornerOf(x, s), CornerOf(y, s), colour);
      // Direction must be set: with 0 the walk would go down.
      if (Direction == DirAcross)
        ++x;
      else
        ++y;
    } while (IsGridCell(Puzzle, x, y) && !IsBlack(x, y));
  }
  // Only removal clears Direction; a highlight leaves the selection as it was.
  if (Colour == RemoveHighlight) Direction = 0;
  // The brush is left at BlankColor for later drawing.
  Canvas().Brush.Color = BlankColor;
}

void TXwdGridForm::EndSelection() {
  if (Direction == 0) return;
  // CursorPos holds a pixel of the current square, which HighlightWord maps back to its cell.
  const TGridPoint cursor = UnpackCursor(CursorPos);
  HighlightWord(cursor.X, cursor.Y, RemoveHighlight);
}

void TXwdGridForm::FormPaint() {
  // The whole buffer is cleared first, then every cell is drawn blank.
  BackBuffer().fill(ToQColor(clWhite));
  const int s = Square();
  const int n = GridSide(Puzzle);
  for (int y = 1; y <= n; ++y)
    for (int x = 1; x <= n; ++x) DrawCell(CornerOf(x, s), CornerOf(y, s), BlankColor);
  Canvas().Brush.Color = BlankColor;
  // The current word is drawn last, on top of the blank squares.
  if (Direction != 0) {
    const TGridPoint cursor = UnpackCursor(CursorPos);
    HighlightWord(cursor.X, cursor.Y, HighlightColor);
  }
}

// ---- Mouse ---------------------------------------------------------------------------------

void TXwdGridForm::mousePressEvent(QMouseEvent* event) {
  // The fractional position is floored to whole client pixels.
  const QPointF at = event->position();
  Guard([&] {
    FormMouseDown(MouseButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), qFloor(at.x()),
                  qFloor(at.y()));
  });
}

void TXwdGridForm::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  Guard([&] { FormMouseMove(ShiftStateOf(event->modifiers(), event->buttons()), qFloor(at.x()), qFloor(at.y())); });
}

void TXwdGridForm::FormMouseDown(TMouseButton Button, TShiftState, int X, int Y) {
  // Any button other than the left one counts as the right one, the middle button included.
  const bool right = Button != TMouseButton::mbLeft;
  if (EditMode == emSquares)
    ToggleSquare(X, Y, right);
  else
    SelectWordAt(X, Y, right);
}

void TXwdGridForm::FormMouseMove(TShiftState Shift, int X, int Y) {
  // Dragging designs squares only while exactly one of the two buttons is held and no key modifier
  // is down.
  if (EditMode != emSquares || (Shift != ssLeft && Shift != ssRight)) return;
  ToggleSquare(X, Y, Shift == ssRight);
}

void TXwdGridForm::ToggleSquare(int X, int Y, bool Right) {
  const int s = Square();
  // Each cell SetSquare changed is redrawn, its mirrored cell included while symmetry is on.
  for (const TGridCell& cell : SetSquare(Puzzle, CellOf(X, s), CellOf(Y, s), Right, SymmetryOn != 0))
    DrawCell(CornerOf(cell.X, s), CornerOf(cell.Y, s), BlankColor);
  PuzzleModified = 1;
}

void TXwdGridForm::SelectWordAt(int X, int Y, bool Right) {
  const int s = Square();
  int x = CellOf(X, s), y = CellOf(Y, s);
  // The old highlight is removed before a new word is chosen.
  EndSelection();
  if (EditMode == emSolve) XwdMainForm->ClearClueStatus();

  // A click outside the grid or on a black square ends the selection without choosing a word.
  if (!IsGridCell(Puzzle, x, y) || IsBlack(x, y)) {
    if (EditMode == emSolve) {
      CluesForm->SetItemIndex(-1);
    } else if (AutoclueForm->Visible()) {
      // In front and active, so the keyboard is back in the clue.
      AutoclueForm->raise();
      AutoclueForm->activateWindow();
    }
    Direction = 0;
    return;
  }

  // The clicked pixel itself is stored, not the square's corner.
  CursorPos = PackCursor(X, Y);
  // The right button selects down unless the buttons are swapped: a right click with SwapButtons
  // set selects across.
  const bool down = Right != (SwapButtons != 0);
  Direction = down ? DirDown : DirAcross;
  HighlightWord(X, Y, HighlightColor);

  // The auto-clue search is reset to its start before it looks for the selected word.
  if (AutoclueForm->Visible()) {
    AutoclueForm->CurX = 0;
    AutoclueForm->CurY = 1;
    AutoclueForm->CurDir = 'd';
    AutoclueForm->WordCount = 0;
    AutoclueForm->ClueNumber = 0;
    AutoclueForm->FindNextWord(AutoclueForm->GetSelectedGridWord());
  }

  if (EditMode == emSolve) {
    // Walks back to the first square of the word, where its link and number are kept.
    if (Direction == DirAcross)
      while (x > 1 && !IsBlack(x - 1, y)) --x;
    else
      while (y > 1 && !IsBlack(x, y - 1)) --y;
    // The clue list holds one line per word in word order, so the line is the word's
    // ordinal, which the clue slot of its link need not equal once the grid was edited.
    const TWordIdxPair& links = Puzzle.WordIdx(x, y);
    const std::uint16_t slot = Direction == DirAcross ? links.Across : links.Down;
    int line = -1;
    // A slot of 0 means no word starts there, and the line stays -1, which clears the list
    // selection.
    if (slot != 0)
      for (const TWordRef& word : NumberWords(Puzzle))
        if (word.X == x && word.Y == y && word.Dir == Direction) line = word.Ordinal - 1;
    CluesForm->SetItemIndex(line);
    if (line >= 0) XwdMainForm->ShowCurrentClue();
  }
}

// ---- Keys ----------------------------------------------------------------------------------

void TXwdGridForm::keyPressEvent(QKeyEvent* event) {
  Guard([&] {
    // A key with no virtual-key code skips FormKeyDown; one event can still run both handlers.
    if (std::uint16_t key = VirtualKeyOf(*event))
      FormKeyDown(key, ShiftStateOf(event->modifiers(), QGuiApplication::mouseButtons()));
    if (const auto typed = KeyChar(*event)) {
      // Copied because FormKeyPress takes its key by reference.
      std::uint8_t key = *typed;
      FormKeyPress(key);
    }
  });
}

void TXwdGridForm::FormKeyPress(std::uint8_t& Key) {
  // Keys do nothing while designing squares or with no word selected.
  if (EditMode == emSquares || Direction == 0) return;
  if (const auto accepted = AcceptGridKey(Key, LetterSet)) EnterChar(*accepted);
}

void TXwdGridForm::FormKeyDown(std::uint16_t& Key, TShiftState) {
  if (EditMode == emSquares || Direction == 0) return;
  int dx = 0, dy = 0;
  switch (Key) {
    case VK_LEFT: dx = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_UP: dy = -1; break;
    case VK_DOWN: dy = 1; break;
    // Delete writes a space, which empties the square and moves on.
    case VK_DELETE: EnterChar(' '); return;
    default: return;
  }
  // A selection whose square has turned black is ended instead of moved.
  if (!CursorOnLetterSquare()) {
    EndStaleSelection();
    return;
  }
  // Left and right select the across word there, up and down the down word, through the
  // mouse rule, so that swapped buttons swap them too.
  if (const auto target = ArrowTarget(Puzzle, Square(), UnpackCursor(CursorPos), dx, dy)) {
    // Left and right send a left press (across), up and down a right press (down), both passing
    // through the swap rule.
    const bool left = dx != 0;
    FormMouseDown(left ? TMouseButton::mbLeft : TMouseButton::mbRight, left ? ssLeft : ssRight, target->X, target->Y);
  }
}

bool TXwdGridForm::CursorOnLetterSquare() const {
  const int s = Square();
  const TGridPoint cursor = UnpackCursor(CursorPos);
  const int x = CellOf(cursor.X, s), y = CellOf(cursor.Y, s);
  return IsGridCell(Puzzle, x, y) && !IsBlack(x, y);
}

void TXwdGridForm::EndStaleSelection() {
  EndSelection();
  AfterEntryAdvance();
}

std::uint8_t TXwdGridForm::PresentKey(int x, int y) const {
  if (EditMode == emSolve) {
    const std::uint8_t entry = Puzzle.Entries(x, y);
    // An empty square reads as a space, which EnterChar stores back as EmptySquare.
    return entry == EmptySquare ? ' ' : entry;
  }
  const std::uint8_t letter = Puzzle.Solution(x, y);
  return letter == EmptySquare ? ' ' : letter == PlaceholderLetter ? '?' : letter;
}

void TXwdGridForm::EnterChar(std::uint8_t Key) {
  if (!CursorOnLetterSquare()) {
    EndStaleSelection();
    return;
  }
  const int s = Square();
  const TGridPoint cursor = UnpackCursor(CursorPos);
  // The corner is derived from the cell, so drawing always starts at the square's top-left pixel.
  TEntryCell cell{CellOf(cursor.X, s), CellOf(cursor.Y, s), 0, 0};
  cell.CornerX = CornerOf(cell.X, s);
  cell.CornerY = CornerOf(cell.Y, s);
  TColor colour = BlankColor;
  const bool solving = EditMode == emSolve;

  switch (Key) {
    // Backspace (8) steps back and draws the square it lands on highlighted, since it stays in the
    // word.
    case 8:
      StepBack(cell, Key);
      colour = HighlightColor;
      break;
    // Enter (13) rewrites the square's present content and only moves on.
    case 13: Key = PresentKey(cell.X, cell.Y); break;
    // '+' reveals the answer and sets Cheated while solving; while designing it writes the
    // placeholder.
    case '+':
      if (solving) {
        Key = Puzzle.Solution(cell.X, cell.Y);
        Cheated = 1;
      } else {
        Key = '?';
      }
      break;
    default: break;
  }

  // A space is stored as EmptySquare; while designing, '?' is stored as the placeholder.
  if (solving)
    Puzzle.Entries(cell.X, cell.Y) = Key == ' ' ? EmptySquare : Key;
  else
    Puzzle.Solution(cell.X, cell.Y) = Key == ' ' ? EmptySquare : Key == '?' ? PlaceholderLetter : Key;

  DrawCell(cell.CornerX, cell.CornerY, colour);
  PuzzleModified = 1;

  const bool across = Direction == DirAcross;
  // Across, with the cursor in column 15 of 15, the next cell (16) lies outside the grid, so the
  // selection ends instead of moving.
  const int nextX = across ? cell.X + 1 : cell.X, nextY = across ? cell.Y : cell.Y + 1;
  if (IsGridCell(Puzzle, nextX, nextY) && !IsBlack(nextX, nextY))
    CursorPos = across ? MoveCursor(CursorPos, s, 0) : MoveCursor(CursorPos, 0, s);
  else
    AfterEntryAdvance();
}

void TXwdGridForm::StepBack(TEntryCell& cell, std::uint8_t& Key) {
  const int s = Square();
  const bool across = Direction == DirAcross;
  if (across && cell.X > 1 && !IsBlack(cell.X - 1, cell.Y)) {
    --cell.X;
    cell.CornerX -= s;
    CursorPos = MoveCursor(CursorPos, -s, 0);
  } else if (!across && cell.Y >= 2 && !IsBlack(cell.X, cell.Y - 1)) {
    --cell.Y;
    cell.CornerY -= s;
    CursorPos = MoveCursor(CursorPos, 0, -s);
  }
  // Written back unchanged: Backspace moves without erasing.
  Key = PresentKey(cell.X, cell.Y);
  // One square more, which the advance after the store takes back (in 16 bits also from
  // column or row 1).
  CursorPos = across ? MoveCursor(CursorPos, -s, 0) : MoveCursor(CursorPos, 0, -s);
}

// Only the selection state is cleared; squares already drawn keep their colour.
void TXwdGridForm::AfterEntryAdvance() {
  Direction = 0;
  if (EditMode == emSolve) {
    CluesForm->SetItemIndex(-1);
    XwdMainForm->ClearClueStatus();
  }
}
