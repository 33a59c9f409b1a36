/*
 * Moves a window's outer bounds, never resizing them, to keep to a screen rectangle. FitToScreen
 * either pushes the whole rectangle on or keeps only a grip of it reachable, KeepClearOf shifts it
 * sideways off a rectangle it must not cover, and MetricsScreen gives the screen the system
 * metrics report.
 */
#include "platform/gui/ScreenFit.h"

#include <algorithm>

#include "platform/gui/SystemMetrics.h"

namespace platform::gui {

QRect FitToScreen(const QRect& outer, const QRect& screen, int titleHeight, ScreenFit fit) {
  QRect fitted = outer;
  if (fit == ScreenFit::Whole) {
    // Right and bottom first, so a window larger than the screen keeps its top-left corner on it.
    if (fitted.right() > screen.right()) fitted.moveRight(screen.right());
    if (fitted.bottom() > screen.bottom()) fitted.moveBottom(screen.bottom());
    if (fitted.left() < screen.left()) fitted.moveLeft(screen.left());
    if (fitted.top() < screen.top()) fitted.moveTop(screen.top());
    return fitted;
  }
  // The part that must stay on the screen, at least 1 pixel: a 300-wide window on a screen from 0,
  // 1024 wide, gets third 100, leftmost -200 and rightmost 924, so 100 pixels always show.
  const int third = std::max(1, outer.width() / 3);
  const int leftmost = screen.left() - (outer.width() - third);
  const int rightmost = screen.left() + screen.width() - third;
  fitted.moveLeft(std::clamp(fitted.left(), leftmost, rightmost));
  // The title bar's top row may go no lower than one title height above the screen's bottom; the
  // max keeps clamp's bounds ordered when the title is taller than the screen.
  const int lowest = screen.top() + screen.height() - std::max(1, titleHeight);
  fitted.moveTop(std::clamp(fitted.top(), screen.top(), std::max(screen.top(), lowest)));
  return fitted;
}

QRect KeepClearOf(const QRect& outer, const QRect& clear, const QRect& screen) {
  if (!outer.intersects(clear)) return outer;
  const QRect left = outer.translated(clear.left() - 1 - outer.right(), 0);
  const QRect right = outer.translated(clear.right() + 1 - outer.left(), 0);
  const bool leftFits = screen.contains(left), rightFits = screen.contains(right);
  // On a tie in distance the left side wins.
  if (leftFits && (!rightFits || outer.left() - left.left() <= right.left() - outer.left())) return left;
  return rightFits ? right : outer;
}

QRect MetricsScreen() { return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace platform::gui
